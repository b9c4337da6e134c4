// The key listener and the window system's clock on Windows. Keyboard
// messages are decoded by scan code (key_messages.h); the left Ctrl that
// Windows sends in front of AltGr and keys without an evdev code are not
// keys here. A release is passed on only for a key passed on as down, and a
// down of a key already down is a repeat.
#include "platform/platform.h"
#include "platform/win32/key_messages.h"

#include <FL/Fl.H>
#include <windows.h>

#include <set>

namespace platform {
namespace {

KeyListener listener = nullptr;
void* listener_data = nullptr;
std::set<int> keys_down;  // evdev codes

KeyMessage message_of(const MSG& msg) {
  return {msg.message, static_cast<uintptr_t>(msg.wParam), static_cast<intptr_t>(msg.lParam),
          static_cast<uint32_t>(msg.time)};
}

bool is_altgr_prefix(const MSG& msg) {
  MSG next;
  if (!PeekMessageW(&next, msg.hwnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) return false;
  return is_altgr_control(message_of(msg), message_of(next));
}

// The event as the listener gets it; false when it passes nothing on.
bool tracked(KeyEvent* event) {
  if (event->kind == KeyEventKind::up) return keys_down.erase(event->evdev) != 0;
  if (!keys_down.insert(event->evdev).second) event->kind = KeyEventKind::repeat;
  return true;
}

int follow_key_messages(void* native_event, void*) {
  const MSG* msg = static_cast<const MSG*>(native_event);
  KeyEvent event{};
  if (listener == nullptr || !decode_key_message(message_of(*msg), &event)) return 0;
  if (event.evdev == 0 || is_altgr_prefix(*msg) || !tracked(&event)) return 0;
  listener(event, listener_data);
  return 0;  // FLTK handles every message as usual
}

}  // namespace

void set_key_listener(KeyListener new_listener, void* data) {
  static bool installed = false;
  if (!installed) Fl::add_system_handler(follow_key_messages, nullptr);
  installed = true;
  listener = new_listener;
  listener_data = data;
}

// GetMessageTime counts on the clock of GetTickCount.
uint32_t event_time_now() { return GetTickCount(); }

bool check_display(std::string*) { return true; }

}  // namespace platform
