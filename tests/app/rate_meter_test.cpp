// The rate meters driven by an injected tick.
#include "rate_meter.h"

#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Feeds a list of ticks to one meter object and compares both read-out texts after every
// observation. Each run starts with a fresh meter and fresh boxes, so state carries over only
// within a list, and a read-out keeps its last text until its window reports again.
struct Step {
  uint32_t tick;
  const char* per_second;  // read-out texts after this observation
  const char* per_minute;
};

void run(const std::vector<Step>& steps) {
  Fl_Box per_second(0, 0, 10, 10, "---");
  Fl_Box per_minute(0, 0, 10, 10, "---");
  RateMeters meters;
  for (const Step& step : steps) {
    meters.observe(step.tick, &per_second, &per_minute);
    EXPECT_EQ(std::string(per_second.label()), step.per_second) << "at tick " << step.tick;
    EXPECT_EQ(std::string(per_minute.label()), step.per_minute) << "at tick " << step.tick;
  }
}

}  // namespace

TEST(RateMeters, FirstObservationOnlyOpensTheWindows) {
  run({{5000, "---", "---"}, {5999, "---", "---"}});
}

TEST(RateMeters, ReportsAfterOneAndTenSeconds) {
  // The observation that closes a window counts in that window, not in the next. At 15000 the
  // per-second window holds one observation over 9000 ms, and the per-minute window four over
  // 10000 ms, scaled to 24.
  run({
      {5000, "---", "---"},
      {5500, "---", "---"},
      {6000, "3.000 IO / sec.", "---"},  // three observations over 1000 ms
      {15000, "0.111 IO / sec.", "24.000 IO / min."},
      {15999, "0.111 IO / sec.", "24.000 IO / min."},
      {17234, "0.895 IO / sec.", "24.000 IO / min."},  // 2 over 2234 ms
  });
}

TEST(RateMeters, TwoTapsAHundredSecondsApart) {
  run({{1000, "---", "---"}, {101000, "0.020 IO / sec.", "1.200 IO / min."}});
}

TEST(RateMeters, WindowsSpanTheTickWrap) {
  // Lies 256 ms before the 32-bit wrap, so elapsed time comes out right only by unsigned
  // subtraction.
  const uint32_t start = 0xFFFFFF00u;
  run({
      {start, "---", "---"},
      {start + 999u, "---", "---"},  // wrapped to a small tick, 999 ms later
      {start + 1000u, "3.000 IO / sec.", "---"},
      {start + 9999u, "0.111 IO / sec.", "---"},
      {start + 10000u, "0.111 IO / sec.", "30.000 IO / min."},  // 5 over 10000 ms
  });
}
