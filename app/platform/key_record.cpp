// The record of held keys; see key_record.h.
#include "platform/key_record.h"

#include <algorithm>
#include <cstddef>

namespace platform {

bool KeyRecord::take(KeyEvent* event, bool focused) {
  // The code indexes keys_, so this check has to come before the lookup.
  if (event->evdev <= 0 || event->evdev >= kCodeLimit) return false;
  if (leader_ && event->source != *leader_) return false;
  Held& key = keys_[static_cast<size_t>(event->evdev)];
  if (event->kind == KeyEventKind::up) {
    // An up counts only after a recorded down, which drops the release of a key pressed while
    // another window had the focus.
    if (!key.down) return false;
    key.down = false;
    return true;
  }
  // Ups are handled before this test, so a held key can still be released after the focus is lost.
  if (!focused) return false;
  if (key.down) {
    // The stored event stays the first down, so down_time does not move with repeats.
    event->kind = KeyEventKind::repeat;
    return true;
  }
  key.down = true;
  key.event = *event;
  return true;
}

bool KeyRecord::held(int evdev) const {
  return evdev > 0 && evdev < kCodeLimit && keys_[static_cast<size_t>(evdev)].down;
}

bool KeyRecord::any_held() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const Held& key) { return key.down; });
}

uint32_t KeyRecord::down_time(int evdev) const {
  return held(evdev) ? keys_[static_cast<size_t>(evdev)].event.time : 0;
}

std::vector<KeyEvent> KeyRecord::lead(std::optional<KeySource> source, uint32_t time) {
  leader_ = source;
  // Without a source the test is false for every key, so nothing is released.
  return release_where(time, [&](const KeyEvent& down) { return source && down.source != *source; });
}

std::vector<KeyEvent> KeyRecord::release_where(uint32_t time,
                                               const std::function<bool(const KeyEvent& down)>& gone) {
  std::vector<KeyEvent> ups;
  for (Held& key : keys_) {
    if (!key.down || !gone(key.event)) continue;
    // Once cleared, the key's real up is refused by take, so the listener does not get a second
    // one.
    key.down = false;
    KeyEvent up = key.event;
    up.kind = KeyEventKind::up;
    up.time = time;
    up.time_us = 0;
    ups.push_back(up);
  }
  return ups;
}

}  // namespace platform
