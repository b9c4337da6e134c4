// The report interval estimate; see key_timing.h for the method.
#include "key_timing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kSameReportUs = 50;
constexpr int64_t kPauseUs = 250000;
constexpr size_t kMinGaps = 16;
constexpr double kMinIntervalUs = 100, kMaxIntervalUs = 20000;
constexpr double kStep = 1.002;        // between the candidate intervals tried
constexpr double kTolerance = 0.15;    // of the interval, for a gap to fit
constexpr double kFitShare = 0.8;
constexpr double kNeighbourhood = 1.05;  // below the first fitting interval, searched for a better fit
constexpr double kMaxMultiple = 64;    // gaps further out blur small errors in the interval
constexpr size_t kMaxGaps = 20000;     // the latest ones, to bound the work

std::vector<double> usable_gaps(std::vector<int64_t> times) {
  std::sort(times.begin(), times.end());
  std::vector<double> gaps;
  for (size_t i = 1; i < times.size(); ++i) {
    // Differences of sorted int64 values can exceed int64 only far beyond a pause.
    const uint64_t gap = static_cast<uint64_t>(times[i]) - static_cast<uint64_t>(times[i - 1]);
    if (gap >= kSameReportUs && gap <= kPauseUs) gaps.push_back(static_cast<double>(gap));
  }
  if (gaps.size() > kMaxGaps) gaps.erase(gaps.begin(), gaps.end() - kMaxGaps);
  return gaps;
}

double distance_to_multiple(double gap, double interval) {
  return gap - std::round(gap / interval) * interval;
}

// Share of the gaps within kMaxMultiple intervals that the interval explains;
// 0 when too few gaps are that close.
double fit(const std::vector<double>& gaps, double interval) {
  size_t considered = 0, fitting = 0;
  for (const double gap : gaps) {
    if (gap > kMaxMultiple * interval) continue;
    ++considered;
    if (std::fabs(distance_to_multiple(gap, interval)) <= kTolerance * interval) ++fitting;
  }
  return considered < kMinGaps ? 0 : static_cast<double>(fitting) / static_cast<double>(considered);
}

// The largest interval explaining kFitShare of the gaps, then the best fit
// just below it: slightly too long an interval still explains most gaps by
// taking k - 1 for the longest.
double rough_interval(const std::vector<double>& gaps) {
  double interval = kMaxIntervalUs;
  while (interval >= kMinIntervalUs && fit(gaps, interval) < kFitShare) interval /= kStep;
  if (interval < kMinIntervalUs) return 0;
  double best = interval, best_fit = fit(gaps, interval);
  for (double candidate = interval / kStep; candidate >= interval / kNeighbourhood; candidate /= kStep) {
    const double share = fit(gaps, candidate);
    if (share > best_fit) best = candidate, best_fit = share;
  }
  return best;
}

// Least squares of gap = k * interval over the fitting gaps, with each k taken
// from the previous estimate, until the estimate settles.
double refined_interval(const std::vector<double>& gaps, double interval) {
  for (int round = 0; round < 8; ++round) {
    double kd = 0, kk = 0;
    for (const double gap : gaps) {
      if (gap > kMaxMultiple * interval) continue;
      if (std::fabs(distance_to_multiple(gap, interval)) > kTolerance * interval) continue;
      const double k = std::round(gap / interval);
      kd += k * gap;
      kk += k * k;
    }
    const double next = kd / kk;
    if (next == interval) break;
    interval = next;
  }
  return interval;
}

void fill_spread(const std::vector<double>& gaps, KeyboardTiming* timing) {
  const double interval = timing->interval_us;
  timing->bin_us = std::max(1, static_cast<int>(std::lround(interval / 20)));
  std::vector<unsigned> counts;
  const int first_bin = static_cast<int>(std::floor(-kTolerance * interval / timing->bin_us));
  double squares = 0;
  unsigned used = 0;
  for (const double gap : gaps) {
    if (gap > kMaxMultiple * interval) continue;
    const double distance = distance_to_multiple(gap, interval);
    if (std::fabs(distance) > kTolerance * interval) continue;
    squares += distance * distance;
    ++used;
    const size_t bin = static_cast<size_t>(static_cast<int>(std::floor(distance / timing->bin_us)) - first_bin);
    if (bin >= counts.size()) counts.resize(bin + 1, 0);
    ++counts[bin];
  }
  timing->samples = used;
  timing->jitter_us = used ? std::sqrt(squares / used) : 0;
  for (size_t bin = 0; bin < counts.size(); ++bin)
    if (counts[bin] != 0)
      timing->histogram.push_back({(static_cast<int>(bin) + first_bin) * timing->bin_us, counts[bin]});
}

}  // namespace

KeyboardTiming estimate_keyboard_timing(const std::vector<int64_t>& times_us) {
  KeyboardTiming timing;
  const std::vector<double> gaps = usable_gaps(times_us);
  if (gaps.size() < kMinGaps) return timing;
  const double rough = rough_interval(gaps);
  if (rough == 0) return timing;
  timing.interval_us = refined_interval(gaps, rough);
  timing.known = true;
  fill_spread(gaps, &timing);
  return timing;
}

int rate_hz(const KeyboardTiming& timing) {
  if (!timing.known) return 0;
  const double rate = 1e6 / timing.interval_us;
  for (const int usb : {125, 250, 500, 1000, 2000, 4000, 8000})
    if (std::fabs(rate - usb) <= 0.01 * usb) return usb;
  return static_cast<int>(std::lround(rate));
}
