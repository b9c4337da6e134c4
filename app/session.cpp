// The test session's bookkeeping; see session.h for what it keeps.
#include "session.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Turns a stream of key events into per-key results. Feeding an event sorts it into press, repeat
// or release, and held_ decides which downs are fresh. A release leaves its time for the next
// press of the same code, which yields a gap, and a press leaves its time for the release, which
// yields a hold. Gaps of any length are kept, so the chatter list can be rebuilt from them when
// the threshold changes.
Session::Session(std::vector<int> picture, double chatter_ms, uint32_t start_time)
    : picture_(std::move(picture)), chatter_us_(std::llround(chatter_ms * 1000)), start_(start_time),
      skipped_(picture_.size(), false) {
  reset(start_time);
}

void Session::reset(uint32_t start_time, int64_t start_us) {
  start_ = start_time;
  start_us_ = start_us;
  stamps_us_.clear();
  tested_.assign(picture_.size(), false);
  chattered_.assign(picture_.size(), false);
  max_held_keys_ = held_;
  presses_.clear();
  last_release_.clear();
  // A key held across the reset loses its press time, so its release adds no hold, yet that
  // release still starts a gap for the next press.
  pressed_at_.clear();
  longest_hold_us_.clear();
  gaps_.clear();
  chatter_.clear();
  off_picture_.clear();
}

namespace {

// The time from `from` to `to` in microseconds, on the finer clock where both
// have it.
int64_t elapsed_us(uint32_t from_ms, int64_t from_us, uint32_t to_ms, int64_t to_us) {
  // Zero marks a missing stamp, so one missing end sends the whole span to milliseconds; the two
  // clocks are not mixed.
  if (from_us != 0 && to_us != 0) return to_us - from_us;
  // The difference wraps in 32 bits before it is widened: from 4294967290 to 10 is 16 ms, giving
  // 16000.
  return int64_t{static_cast<uint32_t>(to_ms - from_ms)} * 1000;
}

int64_t gap_in_us(const ChatterRecord& gap) { return gap.microseconds ? gap.gap_us : int64_t{gap.gap_ms} * 1000; }

}  // namespace

void Session::set_chatter_ms(double chatter_ms) {
  chatter_us_ = std::llround(chatter_ms * 1000);
  classify_chatter();
}

void Session::classify_chatter() {
  chatter_.clear();
  // The flags are cleared as well, since a lower threshold can take chatter back from a key.
  chattered_.assign(picture_.size(), false);
  for (const ChatterRecord& gap : gaps_) count_if_chatter(gap);
}

void Session::count_if_chatter(const ChatterRecord& gap) {
  // A gap equal to the threshold is not chatter: at 5 ms, 4999 us counts and 5000 us does not.
  if (gap_in_us(gap) >= chatter_us_) return;
  chatter_.push_back(gap);
  const int index = picture_index(gap.evdev);
  if (index >= 0) chattered_[static_cast<size_t>(index)] = true;
}

KeyStats Session::stats(int evdev) const {
  KeyStats stats;
  const auto presses = presses_.find(evdev);
  if (presses != presses_.end()) stats.presses = presses->second;
  for (const ChatterRecord& c : chatter_) stats.chatter += c.evdev == evdev ? 1 : 0;
  for (const ChatterRecord& gap : gaps_) {
    // has_gap must be tested first, because smallest_gap_us starts at 0 and no gap could be below
    // that.
    if (gap.evdev != evdev || (stats.has_gap && gap_in_us(gap) >= stats.smallest_gap_us)) continue;
    stats.has_gap = true;
    stats.smallest_gap_us = gap_in_us(gap);
  }
  const auto hold = longest_hold_us_.find(evdev);
  if (hold != longest_hold_us_.end()) stats.longest_hold_us = hold->second;
  return stats;
}

size_t Session::tested_count() const {
  size_t count = 0;
  for (size_t i = 0; i < picture_.size(); ++i) count += tested_[i] && counts(i);
  return count;
}

size_t Session::counted_count() const {
  size_t count = 0;
  for (size_t i = 0; i < picture_.size(); ++i) count += counts(i);
  return count;
}

void Session::skip(size_t index, bool skipped) {
  if (index < skipped_.size()) skipped_[index] = skipped;
}

int Session::picture_index(int evdev) const {
  const auto it = std::find(picture_.begin(), picture_.end(), evdev);
  return it == picture_.end() ? -1 : static_cast<int>(it - picture_.begin());
}

bool Session::is_held(int evdev) const {
  return std::find(held_.begin(), held_.end(), evdev) != held_.end();
}

int64_t Session::relative_us(const platform::KeyEvent& event) const {
  return event.time_us != 0 ? event.time_us - start_us_ : relative(event.time) * 1000;
}

void Session::keep_stamp(const platform::KeyEvent& event) {
  if (event.time_us == 0) return;
  // A full list of 20001 drops its oldest 10000 at once, so the costly shift to the front happens
  // rarely and at least 10001 recent stamps remain.
  if (stamps_us_.size() == kMaxStamps) stamps_us_.erase(stamps_us_.begin(), stamps_us_.begin() + kMaxStamps / 2);
  stamps_us_.push_back(event.time_us);
}

SessionStep Session::feed(const platform::KeyEvent& event) {
  if (event.evdev <= 0) return SessionStep::ignored;
  // Noted before the event is sorted, so even a release that is then ignored records its code.
  if (picture_index(event.evdev) < 0) off_picture_.insert(event.evdev);
  switch (event.kind) {
    case platform::KeyEventKind::down:
      return is_held(event.evdev) ? SessionStep::repeat : press(event);
    case platform::KeyEventKind::up:
      return release(event);
    case platform::KeyEventKind::repeat:
      // The down was not seen, so the key is only held: no press is counted and, with no press
      // time, its release gives no hold.
      if (!is_held(event.evdev)) hold(event.evdev);
      break;
  }
  return SessionStep::repeat;
}

void Session::hold(int evdev) {
  held_.push_back(evdev);
  // Strictly greater, so a later set of equal size does not replace the first one.
  if (held_.size() > max_held_keys_.size()) max_held_keys_ = held_;
}

SessionStep Session::press(const platform::KeyEvent& event) {
  ++presses_[event.evdev];
  const int index = picture_index(event.evdev);
  if (index >= 0) tested_[static_cast<size_t>(index)] = true;

  const auto released = last_release_.find(event.evdev);
  if (released != last_release_.end()) {
    const Release& release = released->second;
    // The unsigned difference stays right across a wrap of the millisecond clock.
    ChatterRecord gap{event.evdev, event.time - release.time, relative(event.time)};
    if (event.time_us != 0 && release.time_us != 0) {
      gap.microseconds = true;
      gap.gap_us = event.time_us - release.time_us;
      gap.t_us = relative_us(event);
      // Cut down for display only: a gap of 4700 us shows as 4 ms but is still judged as 4700, so
      // it passes a 4.5 ms threshold.
      gap.gap_ms = static_cast<uint32_t>(gap.gap_us / 1000);
      gap.t_ms = gap.t_us / 1000;
    }
    gaps_.push_back(gap);
    count_if_chatter(gap);
  }

  pressed_at_[event.evdev] = {event.time, event.time_us};
  keep_stamp(event);
  hold(event.evdev);
  return SessionStep::press;
}

SessionStep Session::release(const platform::KeyEvent& event) {
  const auto it = std::find(held_.begin(), held_.end(), event.evdev);
  if (it == held_.end()) return SessionStep::ignored;
  held_.erase(it);
  last_release_[event.evdev] = {event.time, event.time_us};
  const auto pressed = pressed_at_.find(event.evdev);
  if (pressed != pressed_at_.end()) {
    // A first hold creates the entry as 0, which the maximum below then replaces.
    int64_t& longest = longest_hold_us_[event.evdev];
    longest = std::max(longest, elapsed_us(pressed->second.time, pressed->second.time_us, event.time, event.time_us));
    pressed_at_.erase(pressed);
  }
  keep_stamp(event);
  return SessionStep::release;
}
