// The record of held keys as pure logic, shared by both sides of the platform
// layer: each side keeps one, feeds it every key event of every source with
// whether a window of ours has the keyboard focus, and passes on what it
// counts (platform.h, feed_key_event, has the rules).
#ifndef TASTOMAT_KEY_RECORD_H
#define TASTOMAT_KEY_RECORD_H

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class KeyRecord {
 public:
  // Every evdev code is below this (the kernel's KEY_CNT).
  static constexpr int kCodeLimit = 0x300;

  // Takes one event; true when it counts, with *event's kind as the record
  // sees it (a down of a held key is a repeat).
  bool take(KeyEvent* event, bool focused);

  bool held(int evdev) const;
  bool any_held() const;
  // The time stamp of the down that the key is held since (0 when not held).
  uint32_t down_time(int evdev) const;

  // Only events of `source` count from now on (null: every source). Returns
  // the ups of the keys held from other sources, which the record forgets.
  std::vector<KeyEvent> lead(std::optional<KeySource> source, uint32_t time);
  std::optional<KeySource> leader() const { return leader_; }

  // Forgets the held keys for which `gone` is true and returns their ups at
  // `time`, in the order of their codes.
  std::vector<KeyEvent> release_where(uint32_t time, const std::function<bool(const KeyEvent& down)>& gone);

 private:
  struct Held {
    bool down = false;
    KeyEvent event{};  // the event that put it down
  };
  std::array<Held, kCodeLimit> keys_{};
  std::optional<KeySource> leader_;
};

}  // namespace platform

#endif
