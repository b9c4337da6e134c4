// A test session as pure logic. Fed with physical key transitions, it keeps
// which keys of the picture have been tested, the fresh presses of every key,
// the most keys held at once and which they were, the presses that came too
// soon after the same key's release (chatter), and the keys seen that the
// picture lacks. Auto-repeat is neither a press nor chatter; a second down of
// a key already held is auto-repeat. Times are the window system's and are
// reported relative to the session's start.
#ifndef TASTOMAT_SESSION_H
#define TASTOMAT_SESSION_H

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

struct ChatterRecord {
  int evdev;
  uint32_t gap_ms;  // since the key's previous release
  int64_t t_ms;     // of the press, relative to the session's start
};

// What one event was to the session.
enum class SessionStep {
  press,    // a fresh press
  repeat,   // auto-repeat (of a key not seen down it holds the key, but is no press)
  release,  // a held key went up
  ignored,  // a key without a code, or the release of one never seen down
};

class Session {
 public:
  // `picture`: the input event code of every key of the picture, in table
  // order. A fresh press less than `chatter_ms` after the key's release is
  // chatter. `start_time` is the window-system time the session starts at.
  Session(std::vector<int> picture, uint32_t chatter_ms, uint32_t start_time);

  SessionStep feed(const platform::KeyEvent& event);

  // Starts over at `start_time`: nothing is tested, counted or seen any more.
  // Keys held now stay held (they are physically down) and form the most
  // held so far.
  void reset(uint32_t start_time);

  // A window-system time relative to the start; earlier times are negative.
  int64_t relative(uint32_t time) const { return static_cast<int32_t>(time - start_); }

  uint32_t chatter_ms() const { return chatter_ms_; }
  const std::vector<int>& picture() const { return picture_; }
  bool tested(size_t index) const { return tested_[index]; }
  bool chattered(size_t index) const { return chattered_[index]; }
  size_t tested_count() const;

  // Held keys in the order they went down.
  const std::vector<int>& held() const { return held_; }
  size_t max_held() const { return max_held_keys_.size(); }
  // The keys held when the most were first held, in the order they went down.
  const std::vector<int>& max_held_keys() const { return max_held_keys_; }

  // Fresh presses of every key pressed at least once, by input event code.
  const std::map<int, unsigned>& presses() const { return presses_; }
  const std::vector<ChatterRecord>& chatter() const { return chatter_; }
  // Codes of the keys seen that the picture lacks, ascending.
  const std::set<int>& off_picture() const { return off_picture_; }

 private:
  // Index of the key in the picture, or -1.
  int picture_index(int evdev) const;
  SessionStep press(const platform::KeyEvent& event);
  SessionStep release(const platform::KeyEvent& event);
  bool is_held(int evdev) const;
  void hold(int evdev);

  std::vector<int> picture_;
  uint32_t chatter_ms_;
  uint32_t start_;
  std::vector<bool> tested_;
  std::vector<bool> chattered_;
  std::vector<int> held_;
  std::vector<int> max_held_keys_;
  std::map<int, unsigned> presses_;
  std::map<int, uint32_t> last_release_;  // code -> time of its latest release
  std::vector<ChatterRecord> chatter_;
  std::set<int> off_picture_;
};

#endif
