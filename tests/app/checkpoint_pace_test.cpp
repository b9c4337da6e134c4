// The pace of the report's checkpoints, stepped through on a given clock.
#include "checkpoint_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

enum class Act { change, look, write_ok, write_fails };

struct Step {
  Act act;
  uint32_t now_ms;
  bool due;  // what due(now_ms) says after the act
};

void run(uint32_t interval_ms, const std::vector<Step>& steps) {
  CheckpointPace pace(interval_ms);
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.act == Act::change) pace.changed();
    if (step.act == Act::write_ok || step.act == Act::write_fails) pace.tried(step.now_ms, step.act == Act::write_ok);
    EXPECT_EQ(pace.due(step.now_ms), step.due) << "step " << i << " at " << step.now_ms << " ms";
  }
}

// Nothing is due until the session changes; the first change is due at once,
// later ones a whole interval after the last write, however many there are.
TEST(CheckpointPace, DueAfterAChangeAndNoSoonerThanAnIntervalAfterTheLastWrite) {
  run(1000, {
                {Act::look, 0, false},
                {Act::look, 5000, false},
                {Act::change, 5000, true},
                {Act::write_ok, 5000, false},
                {Act::look, 7000, false},  // nothing changed since
                {Act::change, 7000, true},
                {Act::write_ok, 7000, false},
                {Act::change, 7100, false},
                {Act::change, 7900, false},
                {Act::look, 7999, false},
                {Act::look, 8000, true},
                {Act::write_ok, 8000, false},
            });
}

// A failed write keeps its changes, due again one interval later.
TEST(CheckpointPace, AFailedWriteIsTriedAgainAfterAnInterval) {
  run(1000, {
                {Act::change, 100, true},
                {Act::write_fails, 100, false},
                {Act::look, 1099, false},
                {Act::look, 1100, true},
                {Act::write_ok, 1100, false},
                {Act::look, 9000, false},
            });
}

// The millisecond clock wraps after about 49 days.
TEST(CheckpointPace, TheIntervalSpansTheClocksWrap) {
  run(1000, {
                {Act::change, 0xFFFFFF00u, true},
                {Act::write_ok, 0xFFFFFF00u, false},
                {Act::change, 0xFFFFFFF0u, false},
                {Act::look, 100, false},
                {Act::look, 744, true},
            });
}

}  // namespace
