// Win32 keyboard messages decoded into physical keys, as pure functions of the
// message fields (no system calls), so that they can be checked on their own.
//
// A key is told by its set-1 scan code and extended bit (lParam bits 16-23 and
// 24), never by the virtual-key code, which changes with Num Lock and Shift
// and is the same for both Enters.
#ifndef TASTOMAT_WIN32_KEY_MESSAGES_H
#define TASTOMAT_WIN32_KEY_MESSAGES_H

#include "platform/platform.h"

#include <cstdint>

namespace platform {

// The fields of a queued message (MSG) that keyboard messages use.
struct KeyMessage {
  unsigned message;
  uintptr_t wparam;  // virtual-key code
  intptr_t lparam;   // repeat count, scan code, extended bit, previous state
  uint32_t time;     // GetMessageTime
};

// WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_SYSKEYUP become a KeyEvent: a
// down whose key was already down is a repeat; evdev is 0 for a scan code
// without a physical key here (such as the keyboard's fake Shifts, E0 2A).
// Pause, which arrives with VK_PAUSE and a scan code shared with Num Lock, is
// KEY_PAUSE with the native code 0xE11D45 of its make sequence. False, with
// *event untouched, for any other message.
bool decode_key_message(const KeyMessage& message, KeyEvent* event);

// The fields of a key as the low-level keyboard hook (WH_KEYBOARD_LL) sees it
// (KBDLLHOOKSTRUCT), with the message it comes as.
struct LowLevelKey {
  unsigned message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
  unsigned vk;       // virtual-key code
  unsigned scan;     // scan code; above 0xFF for keys Windows makes up itself
  unsigned flags;    // LLKHF_ bits: 0x01 extended
  uint32_t time;     // on the clock of GetMessageTime
  bool was_down;     // the key was down before (GetAsyncKeyState in the hook)
};

// A key of the low-level hook as a KeyEvent of KeySource::raw, decoded as
// its key message would be (a down of a key that was down is a repeat).
// False, with *event untouched, for other messages and for the left Ctrl that
// Windows makes up in front of AltGr (scan code 0x21D).
bool decode_low_level_key(const LowLevelKey& key, KeyEvent* event);

// The scan code of the key with this evdev code, | 0xE000 when it is an
// extended one (as KeyEvent::native); 0 for a code no scan code here gives.
// Pause, which has no scan code of its own, gives 0.
unsigned scan_code_of(int evdev);

// True for a key message of the left Ctrl (a non-extended VK_CONTROL), which
// may be the one that Windows sends in front of AltGr.
bool may_be_altgr_control(const KeyMessage& message);

// True when `control` is the left Ctrl that Windows sends in front of AltGr:
// a left Ctrl key message followed, with the same time stamp, by the extended
// VK_MENU (right Alt) message of the same direction.
bool is_altgr_control(const KeyMessage& control, const KeyMessage& next);

}  // namespace platform

#endif
