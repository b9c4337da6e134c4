// The thread setting and the band runner: the count's rules and its start
// from PIXOPS_THREADS, every item done exactly once whatever the thread
// count, no job on more threads than the count set, small jobs kept on the
// caller's thread, a band's exception brought back to its caller, nested
// jobs, and several callers sharing the pool.
//
// Then every operation that splits its rows over the pool: at 2, 3 and 8
// threads it gives the bytes of the one-thread run, at every depth, on odd
// sizes, also while other callers share the pool. The band threshold is
// lowered so that even these small images are cut into bands of a few rows,
// which puts band edges everywhere a filter window, a turned row or a merge
// offset can reach.
#include "paths_internal.h"
#include "parallel_internal.h"
#include "resize_engine_internal.h"

#include "pixops/pixops.h"
#include "pixops/resize_engine.h"

#include "support/test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace pixops;
using pixops::detail::every_band;
using pixops::detail::for_each_band;
using pixops::detail::kMinBandWork;

namespace {

// Restores the thread count a test changed.
class ThreadCount {
 public:
  // The old count is read in the initializer, before the body changes it. The setting is shared by
  // the whole process, so leaving it changed would affect later tests.
  explicit ThreadCount(unsigned count) : saved_(threads()) { set_threads(count); }
  ~ThreadCount() { set_threads(saved_); }

 private:
  unsigned saved_;
};

// How many times each of `count` items was visited by a job of `item_work`
// bytes an item.
std::vector<int> visits(size_t count, size_t item_work, size_t bands_per_thread = 1) {
  // Bands on different threads add to these counters, and being atomic they lose no increment. An
  // item handed out twice reads 2 and a skipped one reads 0.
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
  // Zero asks for one thread per core. hardware_concurrency() may itself return 0 when the number
  // is unknown, and the count then has to be 1, not 0.
  EXPECT_EQ(threads(), cores == 0 ? 1u : cores);
  set_threads(3);
  EXPECT_EQ(threads(), 3u);
  set_threads(100000);
  // The count is cut to 256, not refused, so a request that is too large still takes effect.
  EXPECT_EQ(threads(), 256u);
}

namespace {

// setenv, or on Windows its equivalent (where an empty value unsets).
void set_environment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

}  // namespace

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
          set_environment("PIXOPS_THREADS", c.value);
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
        // Each item carries a full band's minimum work, so jobs really are split. The counts
        // include 0 and numbers below the thread count, where some threads get nothing.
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
  // Plain variables are enough here because the whole job is expected to run as one band on this
  // thread, which is what the test checks.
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
    // Each band writes only the slots of its own items, so these need no atomics, unlike the band
    // counter that the bands share.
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

namespace {

// The distinct threads that ran bands of one job of slow bands, as many as
// the thread count allows.
size_t threads_running_bands() {
  std::mutex mutex;
  std::set<std::thread::id> ran;
  for_each_band(
      256, kMinBandWork,
      [&](size_t, size_t) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          ran.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      16);
  return ran.size();
}

}  // namespace

// The pool only grows, but a job takes no more threads than the count set
// when it starts, whatever ran before.
TEST(ThreadPool, AJobRunsOnAtMostTheThreadsSet) {
  size_t most = 0;
  for (unsigned n : {8u, 2u, 4u, 1u, 3u, 8u, 2u, 5u}) {
    ThreadCount restore(n);
    const size_t used = threads_running_bands();
    EXPECT_LE(used, n) << "after set_threads(" << n << ")";
    EXPECT_GE(used, 1u);
    most = std::max(most, used);
  }
  // Slow bands leave the workers time to join: the pool did take part.
  EXPECT_GT(most, 1u);
}

TEST(ThreadPool, ABandsExceptionReachesItsCallerAfterTheOtherBands) {
  ThreadCount restore(4);
  std::atomic<int> finished{0};
  // Four items of minimum work on four threads make four bands of one item each, and the band
  // starting at 2 throws. The others sleep first, so they are likely still running when it does.
  // That finished is 3 afterwards shows the call waited for them, which it must, because the bands
  // use this function's locals by reference.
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

// every_band is false when one band fails, and the other bands still run, on
// one thread and on several.
TEST(ThreadPool, EveryBandTellsWhetherAllBandsMadeTheirItems) {
  for (unsigned n : {1u, 4u}) {
    ThreadCount restore(n);
    for (size_t failing : {size_t{4}, size_t{2}}) {
      std::vector<std::atomic<int>> seen(4);
      const bool made = every_band(4, kMinBandWork, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) ++seen[i];
        return !(first <= failing && failing < end);
      });
      EXPECT_EQ(made, failing == 4) << n << " threads, band " << failing << " failing";
      EXPECT_EQ(std::vector<int>(seen.begin(), seen.end()), std::vector<int>(4, 1));
    }
  }
}

TEST(ThreadPool, AJobInsideABandRunsThere) {
  ThreadCount restore(4);
  std::vector<std::atomic<int>> seen(16 * 16);
  // One counter per pair of outer and inner index, 256 in all. The outer bands may already occupy
  // the pool, so an inner job that waited for free pool threads could hang. The value of row is
  // copied into the inner job.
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
    // Item counts and bands per thread differ between callers and rounds, so jobs of different
    // shapes overlap, and a band given to the wrong job would upset the visit counts. Failures are
    // added up here and checked after the join.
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

// ---- every threaded operation ----------------------------------------------------

namespace {

using namespace test_images;

// An operation's whole output as bytes (empty where it refuses the input).
using Operation = std::function<Bytes(const Fl_RGB_Image&)>;

// The name appears in failure messages; run may be called any number of times and from several
// threads.
struct Case {
  const char* name;
  Operation run;
};

Bytes result_bytes(Fl_RGB_Image* image) {
  // The image is owned from here on, so it is freed once its bytes are copied. A null result
  // becomes an empty vector, which means a refusal has to be the same for each thread count.
  ImagePtr owned(image);
  return owned ? bytes_of(owned.get()) : Bytes();
}

// A copy of the input changed by an in-place operation.
Operation in_place(std::function<bool(Fl_RGB_Image*)> change) {
  return [change](const Fl_RGB_Image& image) {
    // The operation gets its own copy, so the input stays unchanged and can serve the next thread
    // count or another case.
    ImagePtr copy = make_image(image.w(), image.h(), image.d(), bytes_of(&image));
    if (!change(copy.get())) return Bytes();
    return bytes_of(copy.get());
  };
}

// A raw buffer of `size` bytes made by make(&buffer); empty when it fails.
Bytes buffer_bytes(size_t size, const std::function<bool(unsigned char**)>& make) {
  unsigned char* buffer = nullptr;
  if (!make(&buffer)) return Bytes();
  // The buffer is taken over only after make() succeeded, and is freed as an array once the bytes
  // have been copied out.
  std::unique_ptr<unsigned char[]> owned(buffer);
  return Bytes(buffer, buffer + size);
}

size_t pixel_count(const Fl_RGB_Image& image) { return size_t(image.w()) * image.h(); }

// `side` scaled by percent, at least 1.
unsigned scaled(int side, unsigned percent) {
  // The division drops the fraction: 19 at 31 percent is 589 / 100 = 5. At 100 percent the side is
  // unchanged, which gives the cases that resize one axis only. The lower limit of 1 keeps small
  // sides from vanishing.
  const unsigned v = static_cast<unsigned>(side) * percent / 100;
  return v == 0 ? 1 : v;
}

Operation rescaled(unsigned width_percent, unsigned height_percent, unsigned filter) {
  return [=](const Fl_RGB_Image& image) {
    return result_bytes(rescale(&image, scaled(image.w(), width_percent),
                                scaled(image.h(), height_percent), filter));
  };
}

template <class Kernel>
Operation resized_on_path(unsigned width_percent, unsigned height_percent,
                          detail::Path path, bool grey = false) {
  return [=](const Fl_RGB_Image& image) {
    // Kernel and engine are made anew in each call, so callers running at the same time share no
    // state. The engine gets the kernel's address, so the kernel has to be declared first and
    // outlive it.
    Kernel kernel;
    ResizeEngine engine(&kernel);
    engine.set_single_channel(grey, 1);
    return result_bytes(detail::resize_on_path(engine, path, &image,
                                               scaled(image.w(), width_percent),
                                               scaled(image.h(), height_percent)));
  };
}

// One pass of the engine's public interface straight into a buffer.
Operation engine_pass(bool horizontal, unsigned percent) {
  return [=](const Fl_RGB_Image& image) {
    Lanczos3Filter kernel;
    ResizeEngine engine(&kernel);
    const unsigned w = image.w(), h = image.h(), d = image.d();
    // One pass changes one side only, and the output buffer is sized for that. Both passes take
    // the side that stays the same first, so the horizontal one gets h before w and the vertical
    // one w before h.
    const unsigned ow = horizontal ? scaled(w, percent) : w;
    const unsigned oh = horizontal ? h : scaled(h, percent);
    Bytes out(size_t(ow) * oh * d);
    const auto* in = reinterpret_cast<const uint8_t*>(image.data()[0]);
    if (horizontal) {
      engine.horizontal_pass(in, h, w, d, out.data(), ow);
    } else {
      engine.vertical_pass(in, w, h, d, out.data(), oh);
    }
    return out;
  };
}

Operation convolved(const char* preset) {
  return [preset](const Fl_RGB_Image& image) {
    // The preset belongs to this call and is released after the convolution, when the result has
    // already been copied into out.
    ConvolutionKernel* kernel = kernel_preset(preset);
    Bytes out = result_bytes(convolve(&image, kernel));
    release_kernel(&kernel);
    return out;
  };
}

// A second, smaller picture to merge in.
ImagePtr overlay(int depth) { return make_pattern(23, 17, depth, 7); }

const unsigned char* ramp_table() {
  // The static table is filled once, and the language makes that first use safe when several
  // callers arrive together. The pointer stays valid until the program ends. There are 256
  // entries, one for each byte value.
  static const Bytes table = pattern_bytes(256, 3);
  return table.data();
}

// Entries keep no results between runs, and their order matters: the test with several callers
// picks cases by index. An operation that splits its rows over the pool should get an entry here.
std::vector<Case> all_cases() {
  using detail::Path;
  return {
      {"rescale box down", rescaled(47, 31, box)},
      {"rescale bilinear up", rescaled(170, 230, bilinear)},
      {"rescale bicubic wider, shorter", rescaled(140, 70, bicubic)},
      {"rescale lanczos3 narrower, taller", rescaled(60, 135, lanczos3)},
      {"rescale bspline width only", rescaled(77, 100, bspline)},
      {"rescale lanczos3 height only", rescaled(100, 160, lanczos3)},
      {"resize scalar down", resized_on_path<Lanczos3Filter>(45, 55, Path::scalar)},
      {"resize scalar up", resized_on_path<BicubicFilter>(150, 210, Path::scalar)},
      {"resize grey down",
       resized_on_path<Lanczos3Filter>(45, 55, detail::active_path(), true)},
      {"resize grey up",
       resized_on_path<BSplineFilter>(180, 120, detail::active_path(), true)},
      {"horizontal pass", engine_pass(true, 65)},
      {"vertical pass", engine_pass(false, 140)},
      {"resample_blur", [](const Fl_RGB_Image& i) { return result_bytes(resample_blur(&i, 3)); }},
      {"resample_blur_in_place",
       in_place([](Fl_RGB_Image* i) { return resample_blur_in_place(i, 4); })},
      {"convolve blur", convolved("blur")},
      {"convolve blurmore", convolved("blurmore")},
      {"convolve sharpenmore", convolved("sharpenmore")},
      {"neighbourhood_difference",
       [](const Fl_RGB_Image& i) { return result_bytes(neighbourhood_difference(&i, 11, 5)); }},
      {"neighbourhood_difference_in_place",
       in_place([](Fl_RGB_Image* i) { return neighbourhood_difference_in_place(i, 6, 4); })},
      {"build_neighbourhood",
       [](const Fl_RGB_Image& i) {
         // The buffer size has to match what the operation allocates, here one byte per channel.
         // Alpha maps below use one byte per pixel and the widened image four.
         return buffer_bytes(pixel_count(i) * i.d(), [&i](unsigned char** out) {
           return build_neighbourhood(out, reinterpret_cast<const unsigned char*>(i.data()[0]),
                                      i.w(), i.h(), i.d(), 7);
         });
       }},
      {"rotate 30", [](const Fl_RGB_Image& i) { return result_bytes(rotate(&i, 30.0f)); }},
      {"rotate -123.4", [](const Fl_RGB_Image& i) { return result_bytes(rotate(&i, -123.4f)); }},
      {"apply_lut",
       [](const Fl_RGB_Image& i) { return result_bytes(apply_lut(&i, ramp_table())); }},
      {"apply_lut_in_place",
       in_place([](Fl_RGB_Image* i) { return apply_lut_in_place(i, ramp_table()); })},
      {"apply_gamma", [](const Fl_RGB_Image& i) { return result_bytes(apply_gamma(&i, 1.7)); }},
      {"adjust_contrast_in_place",
       in_place([](Fl_RGB_Image* i) { return adjust_contrast_in_place(i, 35.0); })},
      {"invert", [](const Fl_RGB_Image& i) { return result_bytes(invert(&i)); }},
      {"invert_in_place", in_place(invert_in_place)},
      {"flip_vertical", [](const Fl_RGB_Image& i) { return result_bytes(flip_vertical(&i)); }},
      {"flip_vertical_in_place", in_place(flip_vertical_in_place)},
      {"flip_horizontal", [](const Fl_RGB_Image& i) { return result_bytes(flip_horizontal(&i)); }},
      {"flip_horizontal_in_place", in_place(flip_horizontal_in_place)},
      {"rotate_90", [](const Fl_RGB_Image& i) { return result_bytes(rotate_90(&i)); }},
      {"rotate_180", [](const Fl_RGB_Image& i) { return result_bytes(rotate_180(&i)); }},
      {"rotate_270", [](const Fl_RGB_Image& i) { return result_bytes(rotate_270(&i)); }},
      {"alpha_map_from_image",
       [](const Fl_RGB_Image& i) {
         return buffer_bytes(pixel_count(i), [&i](unsigned char** out) {
           return alpha_map_from_image(out, &i, 0.7f) != 0;
         });
       }},
      {"apply_alpha_factor",
       [](const Fl_RGB_Image& i) { return result_bytes(apply_alpha_factor(&i, 0.6f)); }},
      {"apply_alpha_map",
       [](const Fl_RGB_Image& i) {
         // One map byte per pixel; the map is a local and lives until the result has been copied.
         const Bytes map = pattern_bytes(pixel_count(i), 5);
         return result_bytes(apply_alpha_map(&i, map.data(), static_cast<uint32_t>(map.size())));
       }},
      {"apply_alpha_factor_in_place",
       in_place([](Fl_RGB_Image* i) { return apply_alpha_factor_in_place(i, 0.45f); })},
      {"expand_depth",
       [](const Fl_RGB_Image& i) {
         return buffer_bytes(pixel_count(i) * 4, [&i](unsigned char** out) {
           // A source of depth 3 is refused here, so for that depth the test compares two empty
           // results.
           return expand_depth(out, i.w(), i.h(), 4,
                               reinterpret_cast<const unsigned char*>(i.data()[0]), i.d());
         });
       }},
      {"merge expanded",
       [](const Fl_RGB_Image& i) {
         const ImagePtr top = overlay(i.d());
         // The first image goes to (3, -2) and the second to (-5, 9), with both faded and the
         // result allowed to grow, so the band edges meet offsets of both signs.
         const MergeOptions options{3, -2, -5, 9, 0.8f, 0.55f, 1};
         return result_bytes(merge(&i, top.get(), &options));
       }},
      {"merge_in_place", in_place([](Fl_RGB_Image* i) {
         const ImagePtr top = overlay(4);
         // The overlay is 23 wide and starts at column 5, so on the 19-wide picture its right part
         // is clipped as well.
         return merge_in_place(i, top.get(), 5, 3, 0.7f);
       })},
      {"merge_subtract",
       [](const Fl_RGB_Image& i) {
         const ImagePtr top = overlay(i.d());
         return result_bytes(merge_subtract(&i, top.get(), -4, 6, 0.9f));
       }},
      {"merge_subtract_in_place", in_place([](Fl_RGB_Image* i) {
         const ImagePtr top = overlay(3);
         return merge_subtract_in_place(i, top.get(), 11, -3, 1.3f);
       })},
  };
}

struct Size {
  int width, height;
};

}  // namespace

TEST(ThreadedOps, EveryThreadCountGivesTheOneThreadBytes) {
  const unsigned saved = threads();
  // At the normal threshold such small images could stay in one band, and the thread count would
  // then make no difference to test.
  detail::set_min_band_work(1);
  // None of these sides divides evenly by 2, 3 or 8, so the rows do not split into equal shares.
  // The smallest, 19, is still above the 18 that neighbourhood_difference needs, so that operation
  // does real work on each picture.
  const Size sizes[] = {{61, 37}, {19, 203}, {203, 19}};
  for (const Case& c : all_cases()) {
    for (const Size& size : sizes) {
      for (int depth = 1; depth <= 4; ++depth) {
        const ImagePtr image = make_pattern(size.width, size.height, depth, 11);
        // The count has to be set back to 1 here, because the loop below leaves it at 8 for the
        // next depth.
        set_threads(1);
        const Bytes expected = c.run(*image);
        for (unsigned n : {2u, 3u, 8u}) {
          set_threads(n);
          // Comparing with == inside EXPECT_TRUE keeps the failure message to the case, size and
          // thread count instead of printing the buffers.
          EXPECT_TRUE(c.run(*image) == expected)
              << c.name << ", " << size.width << "x" << size.height << "x" << depth << ", " << n
              << " threads";
        }
      }
    }
  }
  set_threads(saved);
  detail::set_min_band_work(0);
}

TEST(ThreadedOps, SeveralCallersAtOnceGetTheirOwnBytes) {
  const unsigned saved = threads();
  detail::set_min_band_work(1);
  const std::vector<Case> cases = all_cases();
  // Every fifth operation, each caller on its own picture.
  std::vector<ImagePtr> images;
  std::vector<std::vector<Bytes>> expected;
  set_threads(1);
  for (int caller = 0; caller < 4; ++caller) {
    // Each caller's picture differs in size, depth and pattern, from 47x29 with one channel to
    // 50x35 with four, so bytes that end up with the wrong caller do not match.
    images.push_back(make_pattern(47 + caller, 29 + 2 * caller, 1 + caller, 20 + caller));
    expected.emplace_back();
    // Caller 0 runs cases 0, 5, 10 and so on, caller 1 runs 1, 6, 11. No case goes to two callers,
    // so different operations overlap in the pool.
    for (size_t k = caller; k < cases.size(); k += 5)
      expected.back().push_back(cases[k].run(*images.back()));
  }
  set_threads(3);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> callers;
  for (int caller = 0; caller < 4; ++caller) {
    callers.emplace_back([&, caller] {
      size_t i = 0;
      // The index i must advance together with k, since the expected results were stored in this
      // same order.
      for (size_t k = caller; k < cases.size(); k += 5, ++i) {
        if (cases[k].run(*images[caller]) != expected[caller][i]) ++mismatches;
      }
    });
  }
  // The settings below may change only after the join, as running jobs still depend on them.
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(mismatches, 0);
  set_threads(saved);
  detail::set_min_band_work(0);
}

namespace {

// A bilinear kernel that runs out of memory on its `fail_at`-th evaluation.
class FailingFilter : public BilinearFilter {
 public:
  explicit FailingFilter(int fail_at) : fail_at_(fail_at) {}
  double evaluate(double x) const override {
    if (++calls_ == fail_at_) throw std::bad_alloc();
    return BilinearFilter::evaluate(x);
  }

 private:
  int fail_at_;
  mutable std::atomic<int> calls_{0};
};

}  // namespace

// A resize whose tasks wait for each other ends with null when one of them
// fails, at every thread count, instead of leaving the others waiting.
TEST(ThreadedOps, AFailingTaskEndsTheResizeWithNull) {
  const unsigned saved = threads();
  detail::set_min_band_work(1);
  const ImagePtr image = make_pattern(203, 190, 3, 5);
  for (unsigned n : {1u, 2u, 8u}) {
    set_threads(n);
    for (int fail_at : {1, 150, 400}) {
      FailingFilter filter(fail_at);
      ResizeEngine engine(&filter);
      EXPECT_EQ(engine.resize(image.get(), 90, 70), nullptr)
          << n << " threads, evaluation " << fail_at;
    }
  }
  set_threads(saved);
  detail::set_min_band_work(0);
}

// Each smoothed fill touches only the pixels its polygon reaches, so fills
// of disjoint strips of one image may run at once, and give the bytes of
// running them one after another.
TEST(ThreadedOps, SmoothFillsOfDisjointStripsOfOneImageRunAtOnce) {
  const unsigned saved = threads();
  set_threads(2);
  detail::set_min_band_work(1);
  const int strips = 4, strip_width = 60;
  auto triangle = [](int strip) {
    const int left = strip * strip_width + 10;
    return std::vector<Point>{{left, 8}, {left + 38, 14}, {left + 12, 50}};
  };
  const ImagePtr image = make_pattern(strips * strip_width, 64, 4, 9);
  const ImagePtr expected = make_image(image->w(), image->h(), 4, bytes_of(image.get()));
  for (int strip = 0; strip < strips; ++strip)
    fill_polygon_smooth(expected.get(), triangle(strip).data(), 3, 0x40a0e0c0u);
  std::vector<std::thread> fills;
  for (int strip = 0; strip < strips; ++strip)
    fills.emplace_back([&, strip] { fill_polygon_smooth(image.get(), triangle(strip).data(), 3, 0x40a0e0c0u); });
  for (std::thread& fill : fills) fill.join();
  EXPECT_TRUE(bytes_of(image.get()) == bytes_of(expected.get()));
  set_threads(saved);
  detail::set_min_band_work(0);
}
