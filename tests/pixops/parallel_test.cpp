// The thread setting and the band runner: the count's rules and its start
// from PIXOPS_THREADS, every item done exactly once whatever the thread
// count, small jobs kept on the caller's thread, a band's exception brought
// back to its caller, nested jobs, and several callers sharing the pool.
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace pixops;
using pixops::detail::for_each_band;
using pixops::detail::kMinBandWork;

namespace {

// Restores the thread count a test changed.
class ThreadCount {
 public:
  explicit ThreadCount(unsigned count) : saved_(threads()) { set_threads(count); }
  ~ThreadCount() { set_threads(saved_); }

 private:
  unsigned saved_;
};

// How many times each of `count` items was visited by a job of `item_work`
// bytes an item.
std::vector<int> visits(size_t count, size_t item_work, size_t bands_per_thread = 1) {
  std::vector<std::atomic<int>> seen(count);
  for_each_band(
      count, item_work,
      [&seen](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) ++seen[i];
      },
      bands_per_thread);
  return std::vector<int>(seen.begin(), seen.end());
}

}  // namespace

TEST(ThreadPool, CountRules) {
  ThreadCount restore(1);
  EXPECT_EQ(threads(), 1u);
  set_threads(0);
  const unsigned cores = std::thread::hardware_concurrency();
  EXPECT_EQ(threads(), cores == 0 ? 1u : cores);
  set_threads(3);
  EXPECT_EQ(threads(), 3u);
  set_threads(100000);
  EXPECT_EQ(threads(), 256u);
}

TEST(ThreadPool, StartsFromTheEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const unsigned cores = std::thread::hardware_concurrency();
  const struct {
    const char* value;
    unsigned threads;
  } cases[] = {{"3", 3},    {"1", 1},    {"", 1},         {"four", 1},
               {"2x", 1},   {"999", 256}, {"0", cores == 0 ? 1 : cores}};
  // Each case runs in a fresh process, where the variable is read at first use.
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          setenv("PIXOPS_THREADS", c.value, 1);
          std::exit(threads() == c.threads ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "PIXOPS_THREADS=" << c.value;
  }
}

TEST(ThreadPool, EveryItemOnceForEveryThreadCount) {
  for (unsigned n : {1u, 2u, 3u, 8u, 0u}) {
    ThreadCount restore(n);
    for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{1001}}) {
      for (size_t bands_per_thread : {1, 4}) {
        const std::vector<int> seen = visits(count, kMinBandWork, bands_per_thread);
        EXPECT_EQ(seen, std::vector<int>(count, 1))
            << n << " threads, " << count << " items, " << bands_per_thread << " bands a thread";
      }
    }
  }
}

TEST(ThreadPool, SmallJobsStayOnTheCallersThread) {
  ThreadCount restore(8);
  const std::thread::id caller = std::this_thread::get_id();
  int bands = 0;
  bool elsewhere = false;
  // Just under two bands' worth of work in all.
  for_each_band(1000, (2 * kMinBandWork - 1) / 1000, [&](size_t first, size_t end) {
    ++bands;
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(end, 1000u);
  });
  EXPECT_EQ(bands, 1);
  EXPECT_FALSE(elsewhere);
}

TEST(ThreadPool, BandsAreContiguousAndNeverBelowTheMinimumWork) {
  const struct {
    unsigned threads;
    size_t count, item_work, bands_per_thread, bands;
  } cases[] = {
      {3, 30, kMinBandWork, 1, 3},        // one a thread
      {3, 30, kMinBandWork, 4, 12},       // finer
      {8, 30, kMinBandWork / 10 + 1, 4, 3},  // three bands' worth of work in all
      {8, 5, kMinBandWork, 4, 5},         // no more bands than items
  };
  for (const auto& c : cases) {
    ThreadCount restore(c.threads);
    std::atomic<size_t> bands{0};
    std::vector<size_t> first_of(c.count, c.count);
    for_each_band(
        c.count, c.item_work,
        [&](size_t first, size_t end) {
          ++bands;
          for (size_t i = first; i < end; ++i) first_of[i] = first;
        },
        c.bands_per_thread);
    EXPECT_EQ(bands, c.bands) << c.threads << " threads, " << c.count << " items";
    // Each item's band starts at an item whose band starts there: contiguous runs.
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(first_of[first_of[i]], first_of[i]) << i;
  }
}

TEST(ThreadPool, ABandsExceptionReachesItsCallerAfterTheOtherBands) {
  ThreadCount restore(4);
  std::atomic<int> finished{0};
  EXPECT_THROW(for_each_band(4, kMinBandWork,
                             [&](size_t first, size_t) {
                               if (first == 2) throw std::runtime_error("band failed");
                               std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               ++finished;
                             }),
               std::runtime_error);
  EXPECT_EQ(finished, 3);
  // The pool still works afterwards.
  EXPECT_EQ(visits(100, kMinBandWork), std::vector<int>(100, 1));
}

TEST(ThreadPool, AJobInsideABandRunsThere) {
  ThreadCount restore(4);
  std::vector<std::atomic<int>> seen(16 * 16);
  for_each_band(16, kMinBandWork, [&](size_t first, size_t end) {
    for (size_t row = first; row < end; ++row) {
      for_each_band(16, kMinBandWork, [&, row](size_t a, size_t b) {
        for (size_t i = a; i < b; ++i) ++seen[row * 16 + i];
      });
    }
  });
  for (const auto& s : seen) EXPECT_EQ(s, 1);
}

TEST(ThreadPool, SeveralCallersAtOnce) {
  ThreadCount restore(3);
  std::vector<std::thread> callers;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&failures, t] {
      for (int round = 0; round < 50; ++round) {
        const size_t count = 50 + 13 * t + round;
        if (visits(count, kMinBandWork, 1 + round % 3) != std::vector<int>(count, 1)) ++failures;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(failures, 0);
}
