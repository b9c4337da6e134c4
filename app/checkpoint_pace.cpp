// The pace of a session's report checkpoints.
#include "checkpoint_pace.h"

bool CheckpointPace::due(uint32_t now_ms) const {
  return changed_ && (!tried_once_ || now_ms - last_try_ms_ >= interval_ms_);
}

void CheckpointPace::tried(uint32_t now_ms, bool written) {
  tried_once_ = true;
  last_try_ms_ = now_ms;
  if (written) changed_ = false;
}
