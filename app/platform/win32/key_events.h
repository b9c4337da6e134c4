// The Win32 side's one road of keyboard messages: a thread message hook
// (WH_GETMESSAGE) sees every keyboard message this thread takes from its
// queue, decodes it by scan code (key_messages.h) and hands the physical key
// event to the record of held keys (keys.cpp) and to the key listener
// (key_listener.cpp). AltGr's left Ctrl and keys without an evdev code are
// left out.
//
// A hook, not FLTK's system-event handler: FLTK's key handling looks for the
// key's character message with a range of messages that also takes a
// following WM_SYSKEYDOWN or WM_SYSKEYUP out of the queue (Alt, F10, keys with
// Alt held, typed quickly), and such a message never reaches that handler.
#ifndef TASTOMAT_WIN32_KEY_EVENTS_H
#define TASTOMAT_WIN32_KEY_EVENTS_H

#include "platform/platform.h"

namespace platform {

// Installs the hook on the calling (GUI) thread; later calls do nothing.
void follow_keyboard();

// Receives each event after the record of held keys has taken it.
void pass_to_listener(const KeyEvent& event);

// Passes an up at `time` for every key the listener holds down, once the
// record of held keys has forgotten them (their key-ups went elsewhere).
void pass_releases_of_held_keys(uint32_t time);

}  // namespace platform

#endif
