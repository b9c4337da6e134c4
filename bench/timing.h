// Timing for the benchmarks that run every contender in turn, round after
// round, so that clock changes and background load hit them alike, and that
// report the median of each.
#ifndef BENCH_TIMING_H
#define BENCH_TIMING_H

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace timing {

using Run = std::function<void()>;

// Milliseconds one call of run takes.
inline double milliseconds(const Run& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Milliseconds a call, from as many calls as fill at least `at_least` ms:
// for runs too short to time one by one.
inline double milliseconds_per_call(const Run& run, double at_least) {
  const auto start = std::chrono::steady_clock::now();
  for (long calls = 1;; ++calls) {
    run();
    const double spent =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    if (spent >= at_least) return spent / static_cast<double>(calls);
  }
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  if (n == 0) return 0.0;
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace timing

#endif
