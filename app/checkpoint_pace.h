// When a running session's report is written to disk again: once the session
// has changed since the last write and at least an interval has passed since
// that write, so the file on disk is never much more than the interval behind
// and an idle session writes nothing. Times are milliseconds on one clock,
// which may wrap.
#ifndef TASTOMAT_CHECKPOINT_PACE_H
#define TASTOMAT_CHECKPOINT_PACE_H

#include <cstdint>

class CheckpointPace {
 public:
  explicit CheckpointPace(uint32_t interval_ms) : interval_ms_(interval_ms) {}

  // The session changed: its report differs from the last one written.
  void changed() { changed_ = true; }

  // Whether a write is due at `now_ms`.
  bool due(uint32_t now_ms) const;

  // A write was tried at `now_ms`. A failed one leaves the changes due again
  // one interval later.
  void tried(uint32_t now_ms, bool written);

 private:
  uint32_t interval_ms_;
  bool changed_ = false;
  bool tried_once_ = false;
  uint32_t last_try_ms_ = 0;
};

#endif
