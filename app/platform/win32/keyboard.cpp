// The Windows side's key sources and focus, feeding the one record of held
// keys (key_stream.cpp), and the window system's clock.
//
// Key messages: a thread message hook (WH_GETMESSAGE) sees every keyboard
// message this thread takes from its queue and decodes it by scan code
// (key_messages.h). A hook, not FLTK's system-event handler: FLTK's key
// handling looks for the key's character message with a range of messages
// that also takes a following WM_SYSKEYDOWN or WM_SYSKEYUP out of the queue
// (Alt, F10, keys with Alt held, typed quickly), and such a message never
// reaches that handler. AltGr comes as a left Ctrl and the right Alt queued
// together with one time stamp; the left Ctrl is told by the message behind
// it and left out.
//
// Focus: key-ups go to whichever window has the focus, so once the focus
// goes from our windows (WM_KILLFOCUS for a window that is not ours, seen by
// a hook on the messages sent to this thread) the record's held keys come
// up, on the clock of the messages (X11 brings its keys up on focus-in
// instead).
//
// Fl::event_state() already is the state after the event: FLTK reads
// GetKeyState while it handles the key message.
#include "platform/key_stream.h"
#include "platform/platform.h"
#include "platform/win32/key_messages.h"

#include <FL/Fl.H>
#include <windows.h>

namespace platform {
namespace {

KeyMessage key_message_of(const MSG& message) {
  return {message.message, static_cast<uintptr_t>(message.wParam), static_cast<intptr_t>(message.lParam),
          static_cast<uint32_t>(message.time)};
}

// Windows queues AltGr's two messages together, so the right Alt is already
// there behind the left Ctrl.
bool is_altgr_control_in_queue(const KeyMessage& message) {
  if (!may_be_altgr_control(message)) return false;
  MSG next{};
  return PeekMessageW(&next, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
         is_altgr_control(message, key_message_of(next));
}

void take(const MSG& native_message) {
  const KeyMessage message = key_message_of(native_message);
  KeyEvent event{};
  if (!decode_key_message(message, &event) || is_altgr_control_in_queue(message)) return;
  feed_key_event(event);
}

// Called for every message taken from the queue (and for peeks that leave it
// there, which are seen again when it is taken).
LRESULT CALLBACK follow_taken_messages(int code, WPARAM removal, LPARAM message) {
  if (code == HC_ACTION && removal == PM_REMOVE) take(*reinterpret_cast<const MSG*>(message));
  return CallNextHookEx(nullptr, code, removal, message);
}

bool is_ours(HWND window) {
  return window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

// Called for every message sent to a window of this thread: once the focus
// goes to a window that is not ours, the held keys come up.
LRESULT CALLBACK follow_sent_messages(int code, WPARAM sent_by_us, LPARAM message) {
  const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(message);
  if (code == HC_ACTION && sent->message == WM_KILLFOCUS && !is_ours(reinterpret_cast<HWND>(sent->wParam)))
    pass_releases(key_record().release_where(event_time_now(), [](const KeyEvent&) { return true; }));
  return CallNextHookEx(nullptr, code, sent_by_us, message);
}

}  // namespace

bool keyboard_focused() { return GetFocus() != nullptr; }

void start_key_tracking(const KeyTracking&) {
  static bool started = false;
  if (started) return;
  started = true;
  SetWindowsHookExW(WH_GETMESSAGE, follow_taken_messages, nullptr, GetCurrentThreadId());
  SetWindowsHookExW(WH_CALLWNDPROC, follow_sent_messages, nullptr, GetCurrentThreadId());
}

KeySource key_stream_source() { return key_record().leader().value_or(KeySource::core); }

// GetMessageTime counts on the clock of GetTickCount.
uint32_t event_time_now() { return GetTickCount(); }

int event_state() { return Fl::event_state(); }

}  // namespace platform
