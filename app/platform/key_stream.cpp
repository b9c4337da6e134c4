// The record of held keys of the running program and its listener; the rules
// are in platform.h (feed_key_event). Both sides feed it; each side tells it
// whether our window has the focus.
#include "platform/key_stream.h"

namespace platform {
namespace {

KeyListener listener = nullptr;
void* listener_data = nullptr;

void pass_on(const KeyEvent& event) {
  if (listener != nullptr) listener(event, listener_data);
}

}  // namespace

KeyRecord& key_record() {
  static KeyRecord record;
  return record;
}

void pass_releases(const std::vector<KeyEvent>& ups) {
  for (const KeyEvent& up : ups) pass_on(up);
}

void feed_key_event(const KeyEvent& event) {
  KeyEvent counted = event;
  if (key_record().take(&counted, keyboard_focused())) pass_on(counted);
}

void lead_key_stream(KeySource source) { pass_releases(key_record().lead(source, event_time_now())); }

void set_key_listener(KeyListener new_listener, void* data) {
  listener = new_listener;
  listener_data = data;
}

bool key_held(int evdev) { return key_record().held(evdev); }

}  // namespace platform
