// The keyboard's report interval, estimated from microsecond time stamps of
// its key events. A USB keyboard is polled at a fixed interval (1000 µs at
// 1000 Hz, 8000 µs at 125 Hz), so the gap between two of its events is a whole
// number of intervals plus a little jitter. The estimate is the largest
// interval that explains at least 80 % of the gaps (a longer one explains
// only some multiples, a shorter one every gap), refined by least squares.
#ifndef TASTOMAT_KEY_TIMING_H
#define TASTOMAT_KEY_TIMING_H

#include <cstdint>
#include <vector>

struct TimingBin {
  int offset_us;   // lower edge of the bin: a gap this far from its multiple
  unsigned count;
};

struct KeyboardTiming {
  bool known = false;        // false: too few gaps, or none fits a steady interval
  double interval_us = 0;    // the report interval
  double jitter_us = 0;      // root mean square of the gaps' distance to their multiple
  unsigned samples = 0;      // gaps the estimate used
  int bin_us = 0;            // width of the histogram's bins
  std::vector<TimingBin> histogram;  // non-empty bins of that distance, ascending
};

// Gaps between consecutive time stamps below 50 µs (one report's changes)
// or above 250 ms (a pause) say nothing of the interval and are left out; at
// least 16 others are needed. Intervals from 100 µs to 20 ms are found.
KeyboardTiming estimate_keyboard_timing(const std::vector<int64_t>& times_us);

// The rate that interval gives, in Hz: a USB rate (125, 250, ... 8000 Hz) when
// it is within 1 % of one, which clock drift explains, else rounded to the
// nearest integer; 0 when the timing is unknown.
int rate_hz(const KeyboardTiming& timing);

#endif
