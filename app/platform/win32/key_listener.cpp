// The key listener and the window system's clock on Windows. The listener
// gets the events of key_events.h; a release is passed on only for a key
// passed on as down, and a down of a key already down is a repeat.
#include "platform/platform.h"
#include "platform/win32/key_events.h"

#include <windows.h>

#include <set>

namespace platform {
namespace {

KeyListener listener = nullptr;
void* listener_data = nullptr;
std::set<int> keys_down;  // evdev codes

// The event as the listener gets it; false when it passes nothing on.
bool tracked(KeyEvent* event) {
  if (event->kind == KeyEventKind::up) return keys_down.erase(event->evdev) != 0;
  if (!keys_down.insert(event->evdev).second) event->kind = KeyEventKind::repeat;
  return true;
}

}  // namespace

void pass_to_listener(const KeyEvent& event) {
  KeyEvent passed = event;
  if (listener != nullptr && tracked(&passed)) listener(passed, listener_data);
}

void set_key_listener(KeyListener new_listener, void* data) {
  follow_keyboard();
  listener = new_listener;
  listener_data = data;
}

// GetMessageTime counts on the clock of GetTickCount.
uint32_t event_time_now() { return GetTickCount(); }

bool check_display(std::string*) { return true; }

}  // namespace platform
