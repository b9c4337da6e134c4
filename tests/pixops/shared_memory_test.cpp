// Inputs that share memory or ask for more than they can use: merges whose
// source lies over the target's own buffer, engine passes whose destination
// is their source, a caller's kernel of huge but finite support, and copying
// merges given a first image they cannot use. Overlapping inputs must give
// the bytes of separate copies at every thread count.
#include "parallel_internal.h"
#include "pixops/pixops.h"
#include "pixops/resize_engine.h"

#include "support/test_images.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace pixops;
using namespace test_images;

namespace {

// Runs `body` at 1, 2, 3 and 8 threads, with bands of a few rows.
void at_every_thread_count(const std::function<void(unsigned)>& body) {
  const unsigned saved = threads();
  detail::set_min_band_work(1);
  for (unsigned n : {1u, 2u, 3u, 8u}) {
    set_threads(n);
    body(n);
  }
  detail::set_min_band_work(0);
  set_threads(saved);
}

// An image over bytes someone else owns.
std::unique_ptr<Fl_RGB_Image> view(unsigned char* bytes, int w, int h, int d) {
  return std::unique_ptr<Fl_RGB_Image>(new Fl_RGB_Image(bytes, w, h, d, 0));
}

using InPlaceMerge = bool (*)(Fl_RGB_Image*, const Fl_RGB_Image*, int, int, float);

// A source that is the target's own buffer (seen at an offset, or as a
// smaller image starting some rows in) merges as a copy of it would.
TEST(SharedMemory, AMergeWhoseSourceOverlapsItsTargetReadsTheSourceAsItWas) {
  struct Case {
    const char* name;
    InPlaceMerge merge;
    float amount;
  };
  const Case merges[] = {{"merge_in_place", merge_in_place, 0.7f},
                         {"merge_subtract_in_place", merge_subtract_in_place, 0.6f}};
  const int w = 37, h = 41;
  for (const Case& m : merges) {
    for (int depth = 1; depth <= 4; ++depth) {
      for (const int skip_rows : {0, 3}) {
        SCOPED_TRACE(std::string(m.name) + " depth " + std::to_string(depth) + " skip " + std::to_string(skip_rows));
        const Bytes start = bytes_of(make_pattern(w, h, depth, 5).get());
        // Expected: the source is a separate copy of the same bytes.
        Bytes expected = start;
        Bytes source_copy(start.begin() + skip_rows * w * depth, start.end());
        auto target = view(expected.data(), w, h, depth);
        auto source = view(source_copy.data(), w, h - skip_rows, depth);
        ASSERT_TRUE(m.merge(target.get(), source.get(), 2, 5, m.amount));
        at_every_thread_count([&](unsigned n) {
          Bytes shared = start;
          auto t = view(shared.data(), w, h, depth);
          auto s = view(shared.data() + skip_rows * w * depth, w, h - skip_rows, depth);
          ASSERT_TRUE(m.merge(t.get(), s.get(), 2, 5, m.amount));
          EXPECT_TRUE(shared == expected) << n << " threads";
        });
      }
    }
  }
}

// A pass whose destination is its own source (or starts inside it) gives the
// bytes of a pass into a separate buffer.
TEST(SharedMemory, APassIntoItsOwnSourceReadsTheSourceAsItWas) {
  BilinearFilter bilinear;
  Lanczos3Filter lanczos;
  for (GenericFilter* filter : {static_cast<GenericFilter*>(&bilinear), static_cast<GenericFilter*>(&lanczos)}) {
    ResizeEngine engine(filter);
    const unsigned rows = 29, width = 33, depth = 3, narrower = 21;
    const Bytes start = bytes_of(make_pattern(int(width), int(rows), int(depth), 8).get());
    Bytes across(rows * narrower * depth), down(narrower * width * depth);
    engine.horizontal_pass(start.data(), rows, width, depth, across.data(), narrower);
    engine.vertical_pass(start.data(), width, rows, depth, down.data(), narrower);
    at_every_thread_count([&](unsigned n) {
      Bytes shared = start;
      engine.horizontal_pass(shared.data(), rows, width, depth, shared.data(), narrower);
      EXPECT_TRUE(Bytes(shared.begin(), shared.begin() + long(across.size())) == across) << n << " threads";
      shared = start;
      engine.vertical_pass(shared.data(), width, rows, depth, shared.data(), narrower);
      EXPECT_TRUE(Bytes(shared.begin(), shared.begin() + long(down.size())) == down) << n << " threads";
    });
  }
}

// A kernel whose support is wider than the source weighs no more than one
// as wide as the source: the same bytes. Beyond the documented table size it
// is refused at once, where its table would have taken gigabytes.
class WideKernel : public GenericFilter {
 public:
  explicit WideKernel(double support) : GenericFilter(support) {}
  double evaluate(double x) const override { return std::fabs(x) < width ? 1.0 / (1.0 + std::fabs(x)) : 0.0; }
};

TEST(SharedMemory, AKernelOfHugeSupportIsBoundedByTheSource) {
  const ImagePtr row = make_pattern(300, 2, 3, 4);
  WideKernel huge(1e9), source_wide(300.0);
  ResizeEngine huge_engine(&huge), wide_engine(&source_wide);
  ImagePtr expected(wide_engine.resize(row.get(), 299, 2));
  ImagePtr got(huge_engine.resize(row.get(), 299, 2));
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(same_image(expected.get(), got.get()));

  // 29999 windows of 30000 weights: far above the 2^25 weights allowed.
  const ImagePtr long_row = make_pattern(30000, 1, 3, 4);
  EXPECT_EQ(huge_engine.resize(long_row.get(), 29999, 1), nullptr);
  Bytes out(29999 * 3, 7);
  huge_engine.horizontal_pass(bytes_of(long_row.get()).data(), 1, 30000, 3, out.data(), 29999);
  EXPECT_TRUE(out == Bytes(29999 * 3, 7)) << "a refused pass wrote";
}

// First (or base) images a copying merge cannot use are refused before its
// canvas of their size is made.
TEST(SharedMemory, ACopyingMergeRefusesAnUnusableFirstImage) {
  unsigned char pixels[8 * 8 * 4] = {};
  const ImagePtr good = make_pattern(4, 4, 3, 2);
  std::vector<std::unique_ptr<Fl_RGB_Image>> unusable;
  unusable.emplace_back(new Fl_RGB_Image(static_cast<const unsigned char*>(nullptr), 40000, 40000, 4, 0));
  unusable.emplace_back(new Fl_RGB_Image(pixels, 4, 4, 0, 0));
  unusable.emplace_back(new Fl_RGB_Image(pixels, 2, 2, 5, 0));
  unusable.emplace_back(new Fl_RGB_Image(pixels, 3, 3, 3, 12));  // padded rows
#if FL_API_VERSION >= 10400
  unusable.emplace_back(new Fl_RGB_Image(pixels, 2, 2, 3, 0));
  unusable.back()->scale(40000, 40000, 0, 1);  // drawn far larger than its pixels
#endif
  for (const auto& image : unusable) {
    SCOPED_TRACE(std::to_string(image->w()) + "x" + std::to_string(image->h()) + "x" + std::to_string(image->d()));
    EXPECT_EQ(merge(image.get(), good.get(), nullptr), nullptr);
    EXPECT_EQ(merge_subtract(image.get(), good.get(), 0, 0, 1.0f), nullptr);
  }
}

}  // namespace
