// The test session's bookkeeping; see session.h for what it keeps.
#include "session.h"

#include <algorithm>
#include <utility>

// Turns key transitions into the session's records. The feed step sorts each event by kind and by
// whether its key is in the held list, then the press and release steps update that list and the
// tallies. Releases leave their time behind for the chatter check of the next press. The
// constructor relies on the reset to size the per-key flags to the picture.
Session::Session(std::vector<int> picture, uint32_t chatter_ms, uint32_t start_time)
    : picture_(std::move(picture)), chatter_ms_(chatter_ms), start_(start_time) {
  reset(start_time);
}

void Session::reset(uint32_t start_time) {
  start_ = start_time;
  tested_.assign(picture_.size(), false);
  chattered_.assign(picture_.size(), false);
  max_held_keys_ = held_;
  presses_.clear();
  // Without old release times, a key's first press after a reset cannot count as chatter.
  last_release_.clear();
  chatter_.clear();
  off_picture_.clear();
}

size_t Session::tested_count() const {
  return static_cast<size_t>(std::count(tested_.begin(), tested_.end(), true));
}

int Session::picture_index(int evdev) const {
  const auto it = std::find(picture_.begin(), picture_.end(), evdev);
  return it == picture_.end() ? -1 : static_cast<int>(it - picture_.begin());
}

bool Session::is_held(int evdev) const {
  return std::find(held_.begin(), held_.end(), evdev) != held_.end();
}

SessionStep Session::feed(const platform::KeyEvent& event) {
  if (event.evdev <= 0) return SessionStep::ignored;
  // Runs before the event is sorted, so even a release that ends up ignored records its key here.
  if (picture_index(event.evdev) < 0) off_picture_.insert(event.evdev);
  switch (event.kind) {
    case platform::KeyEventKind::down:
      return is_held(event.evdev) ? SessionStep::repeat : press(event);
    case platform::KeyEventKind::up:
      return release(event);
    case platform::KeyEventKind::repeat:
      if (!is_held(event.evdev)) hold(event.evdev);
      break;
  }
  return SessionStep::repeat;
}

void Session::hold(int evdev) {
  held_.push_back(evdev);
  if (held_.size() > max_held_keys_.size()) max_held_keys_ = held_;
}

SessionStep Session::press(const platform::KeyEvent& event) {
  ++presses_[event.evdev];
  const int index = picture_index(event.evdev);
  if (index >= 0) tested_[static_cast<size_t>(index)] = true;

  const auto released = last_release_.find(event.evdev);
  if (released != last_release_.end()) {
    // Unsigned subtraction survives the clock's wrap: a release at 0xFFFFFFF0 and a press at 0x10
    // give a gap of 32 ms.
    const uint32_t gap = event.time - released->second;
    if (gap < chatter_ms_) {
      chatter_.push_back({event.evdev, gap, relative(event.time)});
      if (index >= 0) chattered_[static_cast<size_t>(index)] = true;
    }
  }

  hold(event.evdev);
  return SessionStep::press;
}

SessionStep Session::release(const platform::KeyEvent& event) {
  const auto it = std::find(held_.begin(), held_.end(), event.evdev);
  if (it == held_.end()) return SessionStep::ignored;
  // Erasing in place keeps the remaining keys in the order they went down.
  held_.erase(it);
  last_release_[event.evdev] = event.time;
  return SessionStep::release;
}
