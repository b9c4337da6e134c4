// The report interval estimate on synthetic event streams: keyboards polled at
// 125, 500, 1000 and 8000 Hz, with jitter, pauses, several keys in one report
// and too little or irregular data.
#include "key_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Stream {
  double interval_us;
  double jitter_us;   // standard deviation of each stamp's offset
  int events;
  unsigned seed;
};

// Typing: gaps of 1 to 150 intervals, now and then two keys in one report and
// a pause of a second.
std::vector<int64_t> typed(const Stream& s) {
  std::mt19937 random(s.seed);
  // Up to 150 reports, or 200 ms.
  std::uniform_int_distribution<int> reports(1, std::min(150, static_cast<int>(200000 / s.interval_us)));
  std::normal_distribution<double> jitter(0, s.jitter_us);
  std::vector<int64_t> times;
  int64_t poll = 1000000;
  for (int i = 0; i < s.events; ++i) {
    poll += static_cast<int64_t>(reports(random) * s.interval_us);
    if (i % 37 == 0) poll += 1000000;
    const int64_t stamp = poll + static_cast<int64_t>(std::lround(jitter(random)));
    times.push_back(stamp);
    if (i % 11 == 0) times.push_back(stamp);  // a second key in the same report
  }
  return times;
}

TEST(KeyTiming, FindsThePollingIntervalOfTypedStreams) {
  const Stream streams[] = {
      {8000, 30, 300, 1}, {2000, 20, 300, 2}, {1000, 15, 400, 3},
      {1000, 0, 100, 4},  {125, 5, 600, 5},   {8000, 300, 300, 6},
      {7500, 20, 300, 10},  // no USB rate: 133 Hz
  };
  for (const Stream& s : streams) {
    SCOPED_TRACE(testing::Message() << s.interval_us << " us, jitter " << s.jitter_us);
    const KeyboardTiming timing = estimate_keyboard_timing(typed(s));
    ASSERT_TRUE(timing.known);
    EXPECT_NEAR(timing.interval_us, s.interval_us, s.interval_us * 0.005);
    EXPECT_EQ(rate_hz(timing), static_cast<int>(std::lround(1e6 / s.interval_us)));
    EXPECT_NEAR(timing.jitter_us, s.jitter_us * std::sqrt(2.0), s.jitter_us * 0.5 + 2);
    unsigned histogram_total = 0;
    for (const TimingBin& bin : timing.histogram) histogram_total += bin.count;
    EXPECT_EQ(histogram_total, timing.samples);
    EXPECT_GE(timing.samples, static_cast<unsigned>(s.events / 4));
  }
}

TEST(KeyTiming, UnknownWithoutEnoughSteadyGaps) {
  EXPECT_FALSE(estimate_keyboard_timing({}).known);
  EXPECT_FALSE(estimate_keyboard_timing(typed({1000, 10, 10, 7})).known);
  // Every stamp in one report, or a second apart: no usable gap.
  EXPECT_FALSE(estimate_keyboard_timing(std::vector<int64_t>(100, 5)).known);
  std::vector<int64_t> pauses;
  for (int i = 0; i < 100; ++i) pauses.push_back(i * 1000000LL);
  EXPECT_FALSE(estimate_keyboard_timing(pauses).known);
  // Gaps of no steady grid (a keyboard that is not polled).
  std::mt19937 random(8);
  std::uniform_int_distribution<int64_t> gap(50, 200000);
  std::vector<int64_t> irregular{0};
  for (int i = 0; i < 500; ++i) irregular.push_back(irregular.back() + gap(random));
  const KeyboardTiming timing = estimate_keyboard_timing(irregular);
  EXPECT_FALSE(timing.known) << timing.interval_us;
  EXPECT_EQ(rate_hz(timing), 0);
}

TEST(KeyTiming, StampsInAnyOrderAndAtTheEndsOfTheRange) {
  std::vector<int64_t> times = typed({1000, 10, 200, 9});
  std::reverse(times.begin(), times.end());
  for (int64_t& t : times) t += INT64_MAX - 400000000;
  EXPECT_EQ(rate_hz(estimate_keyboard_timing(times)), 1000);
  times.push_back(INT64_MIN);
  EXPECT_EQ(rate_hz(estimate_keyboard_timing(times)), 1000);
}

}  // namespace
