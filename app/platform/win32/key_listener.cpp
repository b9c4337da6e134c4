// The key listener and the window system's clock on Windows. The listener
// gets the events of key_events.h; a release is passed on only for a key
// passed on as down, and a down of a key already down is a repeat. Keys
// forgotten on focus loss come up in the order of their evdev codes.
#include "platform/platform.h"
#include "platform/win32/key_events.h"

#include <windows.h>

#include <map>

namespace platform {
namespace {

KeyListener listener = nullptr;
void* listener_data = nullptr;
std::map<int, unsigned> keys_down;  // evdev code to native code

// The event as the listener gets it; false when it passes nothing on.
bool tracked(KeyEvent* event) {
  if (event->kind == KeyEventKind::up) return keys_down.erase(event->evdev) != 0;
  if (!keys_down.emplace(event->evdev, event->native).second) event->kind = KeyEventKind::repeat;
  return true;
}

}  // namespace

void pass_to_listener(const KeyEvent& event) {
  KeyEvent passed = event;
  if (listener != nullptr && tracked(&passed)) listener(passed, listener_data);
}

void pass_releases_of_held_keys(uint32_t time) {
  if (listener != nullptr)
    for (const auto& key : keys_down) listener(KeyEvent{KeyEventKind::up, key.first, key.second, time}, listener_data);
  keys_down.clear();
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
