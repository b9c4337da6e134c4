// A test session as pure logic. Fed with physical key transitions, it keeps
// which keys of the picture have been tested, the fresh presses of every key,
// the most keys held at once and which they were, the presses that came too
// soon after the same key's release (chatter), and the keys seen that the
// picture lacks. Auto-repeat is neither a press nor chatter; a second down of
// a key already held is auto-repeat. Times are the window system's
// milliseconds, or a source's microseconds where its events carry them (an
// input device read directly); chatter is judged on the finer clock where
// both a release and the next press have it. Times are reported relative to
// the session's start.
#ifndef TASTOMAT_SESSION_H
#define TASTOMAT_SESSION_H

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct ChatterRecord {
  int evdev;
  uint32_t gap_ms;  // since the key's previous release
  int64_t t_ms;     // of the press, relative to the session's start
  bool microseconds = false;  // both events had microsecond stamps
  int64_t gap_us = 0;         // the same two on that clock, when they had
  int64_t t_us = 0;
};

// What the session knows of one key. Gaps and holds are in microseconds,
// from the events' microsecond stamps where both ends have one, else from
// their milliseconds.
struct KeyStats {
  unsigned presses = 0;
  unsigned chatter = 0;
  bool has_gap = false;          // the key was released and pressed again
  int64_t smallest_gap_us = 0;   // from a release to the next press
  int64_t longest_hold_us = 0;   // of the presses released so far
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
  // order. A fresh press less than `chatter_ms` (to the microsecond) after
  // the key's release is chatter. `start_time` is the window-system time the
  // session starts at.
  Session(std::vector<int> picture, double chatter_ms, uint32_t start_time);

  SessionStep feed(const platform::KeyEvent& event);

  // Starts over at `start_time`: nothing is tested, counted or seen any more.
  // Keys held now stay held (they are physically down) and form the most
  // held so far.
  // `start_us` is the same moment on the clock of microsecond stamps.
  void reset(uint32_t start_time, int64_t start_us = 0);

  // A window-system time relative to the start; earlier times are negative.
  int64_t relative(uint32_t time) const { return static_cast<int32_t>(time - start_); }
  // An event's time relative to the start in microseconds: from its own
  // microsecond stamp when it has one, else from its milliseconds.
  int64_t relative_us(const platform::KeyEvent& event) const;

  double chatter_ms() const { return static_cast<double>(chatter_us_) / 1000; }
  // A new threshold, applied to every press so far as well.
  void set_chatter_ms(double chatter_ms);
  const std::vector<int>& picture() const { return picture_; }
  bool tested(size_t index) const { return tested_[index]; }
  bool chattered(size_t index) const { return chattered_[index]; }
  // Tested keys that count: of a code and not skipped.
  size_t tested_count() const;

  // Keys the board lacks are skipped: counted out, whether pressed or not.
  // Keys of no code (0) are never counted. Starting over keeps the skips.
  void skip(size_t index, bool skipped);
  bool skipped(size_t index) const { return skipped_[index]; }
  // The keys that count: "tested N/M" has M of them.
  size_t counted_count() const;
  bool counts(size_t index) const { return picture_[index] > 0 && !skipped_[index]; }

  // The picture's name for the report: a preset's name or a file's path.
  const std::string& layout_name() const { return layout_name_; }
  void layout_name(const std::string& name) { layout_name_ = name; }

  // Held keys in the order they went down.
  const std::vector<int>& held() const { return held_; }
  size_t max_held() const { return max_held_keys_.size(); }
  // The keys held when the most were first held, in the order they went down.
  const std::vector<int>& max_held_keys() const { return max_held_keys_; }

  // Fresh presses of every key pressed at least once, by input event code.
  const std::map<int, unsigned>& presses() const { return presses_; }
  const std::vector<ChatterRecord>& chatter() const { return chatter_; }
  KeyStats stats(int evdev) const;
  // Codes of the keys seen that the picture lacks, ascending.
  const std::set<int>& off_picture() const { return off_picture_; }
  // Microsecond stamps of the latest downs and ups that had one (at most
  // kMaxStamps), for the keyboard's timing.
  const std::vector<int64_t>& stamps_us() const { return stamps_us_; }
  static constexpr size_t kMaxStamps = 20001;

 private:
  // Index of the key in the picture, or -1.
  int picture_index(int evdev) const;
  SessionStep press(const platform::KeyEvent& event);
  SessionStep release(const platform::KeyEvent& event);
  bool is_held(int evdev) const;
  void hold(int evdev);

  struct Release {
    uint32_t time;
    int64_t time_us;  // 0 without a microsecond stamp
  };
  void keep_stamp(const platform::KeyEvent& event);
  void classify_chatter();
  void count_if_chatter(const ChatterRecord& gap);

  std::vector<int> picture_;
  int64_t chatter_us_;
  uint32_t start_;
  int64_t start_us_ = 0;
  std::vector<bool> tested_;
  std::vector<bool> chattered_;
  std::vector<bool> skipped_;
  std::string layout_name_;
  std::vector<int> held_;
  std::vector<int> max_held_keys_;
  std::map<int, unsigned> presses_;
  std::map<int, Release> last_release_;  // code -> its latest release
  std::map<int, Release> pressed_at_;    // code -> its fresh press, while held
  std::map<int, int64_t> longest_hold_us_;
  std::vector<ChatterRecord> gaps_;      // every press after a release of the same key
  std::vector<ChatterRecord> chatter_;   // the gaps shorter than the threshold
  std::set<int> off_picture_;
  std::vector<int64_t> stamps_us_;
};

#endif
