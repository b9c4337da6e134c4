// Physical keys and event state on Windows.
//
// Fl::event_key asks GetKeyState of a virtual-key code, and those codes change
// with Num Lock and Shift (keypad 0 is VK_INSERT with Num Lock off) and are
// the same for both Enters. Here a record of held keys by evdev code follows
// the keyboard messages, decoded by scan code (key_events.h).
//
// AltGr comes as a left Ctrl and the right Alt queued together with one time
// stamp; the left Ctrl is told by the message behind it and left out.
//
// Key-ups go to whichever window has the focus, so the record is emptied once
// this program has lost it, and the key listener gets the releases then, on
// the clock of the messages (X11 brings its keys up on focus-in instead).
//
// Fl::event_state() already is the state after the event: FLTK reads
// GetKeyState while it handles the key message.
#include "platform/physical_keys.h"
#include "platform/platform.h"
#include "platform/win32/key_events.h"
#include "platform/win32/key_messages.h"

#include <FL/Fl.H>
#include <windows.h>

#include <bitset>

namespace platform {
namespace {

constexpr size_t kEvdevLimit = 256;  // every evdev code the decoder gives is below this
std::bitset<kEvdevLimit> held_keys;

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
  if (!decode_key_message(message, &event) || event.evdev <= 0 || static_cast<size_t>(event.evdev) >= kEvdevLimit)
    return;
  if (is_altgr_control_in_queue(message)) return;
  held_keys[static_cast<size_t>(event.evdev)] = event.kind != KeyEventKind::up;
  pass_to_listener(event);
}

// Called for every message taken from the queue (and for peeks that leave it
// there, which are seen again when it is taken).
LRESULT CALLBACK follow_taken_messages(int code, WPARAM removal, LPARAM message) {
  if (code == HC_ACTION && removal == PM_REMOVE) take(*reinterpret_cast<const MSG*>(message));
  return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

void follow_keyboard() {
  static HHOOK hook = nullptr;
  if (hook == nullptr) hook = SetWindowsHookExW(WH_GETMESSAGE, follow_taken_messages, nullptr, GetCurrentThreadId());
}

void start_key_tracking() { follow_keyboard(); }

bool key_held(int code) {
  if (held_keys.none()) return false;
  if (GetFocus() == nullptr) {
    held_keys.reset();
    pass_releases_of_held_keys(event_time_now());
    return false;
  }
  const int evdev = evdev_code(code);
  return evdev > 0 && held_keys[static_cast<size_t>(evdev)];
}

int event_state() { return Fl::event_state(); }

}  // namespace platform
