// The resampling engine: kernel constants, weight tables, the worked rows in
// both pass directions, invariants over kernels and sizes, single-channel mode
// and the order of the passes.
#include "pixops/resize_engine.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "image_core_internal.h"
#include "resize_engine_internal.h"
#include "support/test_images.h"

using namespace pixops;
using namespace test_images;

namespace {

using KernelMaker = std::function<std::unique_ptr<GenericFilter>()>;

// Holds a maker rather than a filter, so each call to make() yields a fresh object owned by the
// caller and no state passes from one test to another.
struct NamedKernel {
  const char* name;
  KernelMaker make;
};

// The order matters: the width test pairs these entries by index with its own array of five
// widths. An entry inserted or moved here needs the same change there.
const NamedKernel kKernels[] = {
    {"box", [] { return std::unique_ptr<GenericFilter>(new BoxFilter); }},
    {"bilinear", [] { return std::unique_ptr<GenericFilter>(new BilinearFilter); }},
    {"bspline", [] { return std::unique_ptr<GenericFilter>(new BSplineFilter); }},
    {"bicubic", [] { return std::unique_ptr<GenericFilter>(new BicubicFilter); }},
    {"lanczos3", [] { return std::unique_ptr<GenericFilter>(new Lanczos3Filter); }},
};

// Throws on an unknown name, so a misspelt kernel in a case table fails its test instead of
// running with another kernel. The returned reference points into the static table and stays
// valid.
const NamedKernel& kernel_named(const std::string& name) {
  for (const NamedKernel& k : kKernels) {
    if (name == k.name) return k;
  }
  throw std::invalid_argument(name);
}

// The engine is given a raw pointer, so the filter is declared first and outlives it. The result
// goes straight into an ImagePtr, which is empty when the engine refuses the request.
ImagePtr resized(const std::string& kernel, const Fl_RGB_Image* source, unsigned width,
                 unsigned height) {
  std::unique_ptr<GenericFilter> filter = kernel_named(kernel).make();
  ResizeEngine engine(filter.get());
  return ImagePtr(engine.resize(source, width, height));
}

}  // namespace

TEST(ResizeKernels, WidthsAndBicubicCoefficientsAreExact) {
  const double widths[] = {0.5, 1.0, 2.0, 2.0, 3.0};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(kKernels[i].make()->width, widths[i]) << kKernels[i].name;

  BicubicFilter cubic;
  // These are exact comparisons with no tolerance: regrouping the arithmetic behind a constant can
  // change its last bit, and that fails here.
  EXPECT_EQ(cubic.p0, 0.8888888888888888);
  EXPECT_EQ(cubic.p2, -2.0);
  EXPECT_EQ(cubic.p3, 1.1666666666666665);
  EXPECT_EQ(cubic.q0, 1.7777777777777777);
  EXPECT_EQ(cubic.q1, -3.333333333333333);
  EXPECT_EQ(cubic.q2, 2.0);
  EXPECT_EQ(cubic.q3, -0.3888888888888889);
}

TEST(ResizeKernels, ValuesAtChosenDistances) {
  struct Case {
    const char* kernel;
    double x;
    double value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The cases sit on the edges of each kernel's support. Box includes its edge, so 0.5 gives 1.0
  // and 0.5000001 gives 0.0, while bilinear has already fallen to 0.0 at distance 1.0. NaN
  // compares false with everything, so a range check has to be written so that NaN ends up at 0.0.
  const Case cases[] = {
      {"box", 0.5, 1.0},
      {"box", -0.5, 1.0},
      {"box", 0.5000001, 0.0},
      {"bilinear", 0.25, 0.75},
      {"bilinear", -1.0, 0.0},
      {"bilinear", 0.0, 1.0},
      {"bspline", 0.0, 4.0 * 0.16666666666666666},
      {"bspline", 1.0, 0.16666666666666666},
      {"bspline", 2.0, 0.0},
      {"bicubic", 0.0, 0.8888888888888888},
      {"bicubic", 2.0, 0.0},
      {"lanczos3", 0.0, 1.0},
      {"lanczos3", 3.0, 0.0},
      {"lanczos3", -3.5, 0.0},
      {"lanczos3", nan, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kernel_named(c.kernel).make()->evaluate(c.x), c.value) << c.kernel << " " << c.x;
  }
  // Lanczos evaluated as written: sinc(a) times sinc(a / 3), each sin(t) / t.
  const double pi = 3.141592653589793;
  const double a = 1.25;
  // The grouping is part of the expectation, since pi * (a / 3.0) and (pi * a) / 3.0 may differ in
  // the last bit. For 1.25 the factors are about -0.180 and 0.738, giving about -0.133. The kernel
  // is asked for -1.25, so the sign handling is covered too.
  const double expected =
      (std::sin(pi * a) / (pi * a)) * (std::sin(pi * (a / 3.0)) / (pi * (a / 3.0)));
  EXPECT_EQ(Lanczos3Filter().evaluate(-a), expected);
  for (const NamedKernel& k : kKernels) {
    for (double x : {0.3, 0.75, 1.4, 2.6}) {
      EXPECT_EQ(k.make()->evaluate(x), k.make()->evaluate(-x)) << k.name << " is even at " << x;
    }
  }
}

TEST(ResampleWeights, BilinearThreeToSix) {
  BilinearFilter bilinear;
  // The destination length comes before the source length: six windows over three samples.
  ResampleWeights weights(&bilinear, 6, 3);
  EXPECT_EQ(weights.line_length, 6u);
  EXPECT_EQ(weights.window_size, 3u);
  // Window 0 covers sources 0..1 with 0.75 and 0.0: renormalised to 1.0 and
  // its trailing zero dropped.
  EXPECT_EQ(weights.left(0), 0);
  // Both bounds are inclusive, so left 0 and right 0 mean one tap, not an empty window.
  EXPECT_EQ(weights.right(0), 0);
  EXPECT_EQ(weights.weight(0, 0), 1.0);
  EXPECT_EQ(weights.weight(0, 1), 0.0);
  // Window 1 sums to exactly 1.0: neither rescaled nor shortened.
  EXPECT_EQ(weights.left(1), 0);
  EXPECT_EQ(weights.right(1), 2);
  // Output 1 is centred at (1 + 0.5) * 3 / 6 - 0.5 = 0.25 in source coordinates. Sources 0, 1 and
  // 2 are 0.25, 0.75 and 1.75 away, which gives 0.75, 0.25 and 0.0.
  EXPECT_EQ(weights.weight(1, 0), 0.75);
  EXPECT_EQ(weights.weight(1, 1), 0.25);
  EXPECT_EQ(weights.weight(1, 2), 0.0);
  // Outside the table.
  EXPECT_EQ(weights.weight(6, 0), 0.0);
  // Index 3 equals window_size and is the first tap past the end; the accessor answers 0.0 for it,
  // as it does for a window index equal to line_length.
  EXPECT_EQ(weights.weight(1, 3), 0.0);
}

TEST(ResampleWeights, WindowsStayInsideTheSourceForEveryKernelAndSize) {
  const unsigned lengths[] = {1, 2, 3, 5, 7, 16, 33, 100};
  for (const NamedKernel& k : kKernels) {
    std::unique_ptr<GenericFilter> filter = k.make();
    for (unsigned source : lengths) {
      for (unsigned destination : lengths) {
        ResampleWeights weights(filter.get(), destination, source);
        ASSERT_EQ(weights.line_length, destination);
        for (unsigned i = 0; i < destination; ++i) {
          const int left = weights.left(i), right = weights.right(i);
          ASSERT_LE(0, left) << k.name << " " << source << "->" << destination << " @" << i;
          ASSERT_LE(left, right);
          ASSERT_LE(right, static_cast<int>(source) - 1);
          // The tap count is right - left + 1 because both ends are inclusive. The earlier check
          // that left does not exceed right keeps the cast to unsigned from wrapping.
          ASSERT_LE(static_cast<unsigned>(right - left + 1), weights.window_size);
        }
      }
    }
  }
}

namespace {

// Bilinear, counting its evaluations.
class CountingFilter : public BilinearFilter {
 public:
  double evaluate(double x) const override {
    ++calls;
    return BilinearFilter::evaluate(x);
  }
  // Mutable because evaluate() is const in the base class, yet has to count.
  mutable int calls = 0;
};

}  // namespace

// A table reuses the weights of a recent window with the same kernel
// arguments; every window still equals, bit for bit, the window filled on
// its own, for whole factors, cycles of several windows and sizes without a
// short cycle.
TEST(ResampleWeights, RecalledWindowsEqualWindowsFilledOnTheirOwn) {
  // Pairs are source, then destination. 3840 to 1920 is 2:1, 1920 to 1280 is 3:2 and repeats after
  // two windows, 1920 to 1080 is 16:9 and repeats after nine, and 960 to 3840 repeats after four.
  // The last three pairs have no common factor, so their positions do not repeat within the table.
  const std::pair<unsigned, unsigned> sizes[] = {
      {3840, 1920}, {1920, 1280}, {1920, 1080}, {960, 3840}, {203, 90}, {7, 3}, {5, 17}};
  for (const NamedKernel& k : kKernels) {
    std::unique_ptr<GenericFilter> filter = k.make();
    for (auto [source, destination] : sizes) {
      ResampleWeights table(filter.get(), destination, source);
      detail::WindowPlan plan;
      ASSERT_TRUE(detail::plan_windows(filter.get(), destination, source, &plan));
      std::vector<double> weights(plan.size);
      for (unsigned i = 0; i < destination; ++i) {
        // Clearing the buffer keeps weights of the previous window out of the slots that the
        // comparison below reads.
        std::fill(weights.begin(), weights.end(), 0.0);
        ResampleWindow alone{weights.data(), 0, 0};
        detail::fill_window(plan, i, &alone);
        ASSERT_EQ(table.left(i), alone.left) << k.name << " " << source << "->" << destination;
        ASSERT_EQ(table.right(i), alone.right) << k.name << " " << source << "->" << destination;
        // Compares all plan.size slots, including those past the right bound, and compares bits:
        // unlike ==, memcmp tells 0.0 from -0.0.
        ASSERT_EQ(std::memcmp(table.windows[i].weights, weights.data(),
                              plan.size * sizeof(double)),
                  0)
            << k.name << " " << source << "->" << destination << " @" << i;
      }
    }
  }
  // Halving evaluates the kernel for the few windows near the ends only.
  CountingFilter counting;
  ResampleWeights halved(&counting, 1920, 3840);
  // Even one evaluation per window would take 1920 calls, so a count below 100 is possible only if
  // most windows reuse earlier weights.
  EXPECT_LT(counting.calls, 100);
}

TEST(ResampleWeights, EmptySidesGiveAnEmptyTable) {
  BilinearFilter bilinear;
  for (auto sizes : {std::pair<unsigned, unsigned>{0, 5}, {5, 0}, {0, 0}}) {
    ResampleWeights weights(&bilinear, sizes.first, sizes.second);
    // With destination 5 and source 0 the length is still 0, not 5, so a loop over line_length
    // never reaches a window without sources.
    EXPECT_EQ(weights.line_length, 0u);
    EXPECT_EQ(weights.weight(0, 0), 0.0);
  }
}

// Each row is resized as a 1-pixel-high image (horizontal pass) and as a
// 1-pixel-wide image (vertical pass); both must give the same bytes.
TEST(ResizeEngine, WorkedRowsInBothDirections) {
  struct Case {
    const char* kernel;
    Bytes in;
    Bytes out;
  };
  // A hard edge exposes negative weights: lanczos3 ripples through 7 and 0 before it and 248 after
  // it, while bspline climbs steadily. The step is symmetric, so mirrored outputs add up to 255,
  // as in 54 + 201.
  const Bytes step = {0, 0, 0, 255, 255, 255};
  // Box from four to two averages pairs, and (10 + 11) / 2 = 10.5 is stored as 11, so halves round
  // up here. In the bilinear row, output 1 is 0.75 * 0 + 0.25 * 100 = 25 and output 3 is 0.75 *
  // 100 + 0.25 * 200 = 125.
  const Case cases[] = {
      {"box", {10, 20, 30}, {10, 10, 20, 20, 30, 30}},
      {"box", {10, 11, 20, 40}, {11, 30}},
      {"bilinear", {0, 100, 200}, {0, 25, 75, 125, 175, 200}},
      {"bicubic", step, {0, 0, 0, 0, 0, 62, 193, 255, 255, 255, 255, 255}},
      {"lanczos3", step, {0, 2, 7, 0, 0, 54, 201, 255, 255, 248, 253, 255}},
      {"bspline", step, {0, 0, 0, 1, 18, 81, 174, 237, 254, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.in.size());
    const unsigned m = static_cast<unsigned>(c.out.size());
    ImagePtr row = make_image(n, 1, 1, c.in);
    ImagePtr column = make_image(1, n, 1, c.in);
    ImagePtr wide = resized(c.kernel, row.get(), m, 1);
    ImagePtr tall = resized(c.kernel, column.get(), 1, m);
    ASSERT_TRUE(wide && tall) << c.kernel;
    EXPECT_EQ(bytes_of(wide.get()), c.out) << c.kernel << " horizontal";
    EXPECT_EQ(bytes_of(tall.get()), c.out) << c.kernel << " vertical";
  }
}

TEST(ResizeEngine, UniformImagesStayUniformForEveryKernelAndSize) {
  const unsigned sizes[] = {1, 2, 3, 7, 16, 45};
  for (const NamedKernel& k : kKernels) {
    for (int depth = 1; depth <= 4; ++depth) {
      // Holds only if each window's weights sum to 1 closely enough for rounding to hide the
      // error: a sum of 1.01 would turn 201 into 203. The 9x14 source makes the sizes below shrink
      // and enlarge both sides.
      ImagePtr source = make_image(9, 14, depth, Bytes(byte_size(9, 14, depth), 201));
      for (unsigned w : sizes) {
        for (unsigned h : sizes) {
          ImagePtr out = resized(k.name, source.get(), w, h);
          ASSERT_TRUE(out);
          ASSERT_EQ(out->d(), depth);
          ASSERT_EQ(bytes_of(out.get()), Bytes(w * h * depth, 201))
              << k.name << " d" << depth << " " << w << "x" << h;
        }
      }
    }
  }
}

TEST(ResizeEngine, OnePixelSourcesFillEveryPixel) {
  // Four different channel values, so a swapped or repeated channel shows. With one source sample,
  // each window has to end up with its whole weight on that sample.
  ImagePtr source = make_image(1, 1, 4, {7, 99, 180, 42});
  for (const NamedKernel& k : kKernels) {
    for (auto size : {std::pair<unsigned, unsigned>{1, 5}, {6, 1}, {13, 4}}) {
      ImagePtr out = resized(k.name, source.get(), size.first, size.second);
      ASSERT_TRUE(out);
      for (size_t p = 0; p < size.first * size.second; ++p) {
        const uint8_t* px = pixops::detail::pixels(out.get()) + p * 4;
        ASSERT_EQ(Bytes(px, px + 4), (Bytes{7, 99, 180, 42})) << k.name << " pixel " << p;
      }
    }
  }
}

TEST(ResizeEngine, SameSizeGivesAnEqualCopyWithItsOwnBuffer) {
  ImagePtr source = make_pattern(5, 3, 3, 1);
  // Taken before the resize, because the source is destroyed before the last comparison.
  const Bytes before = bytes_of(source.get());
  ImagePtr copy = resized("lanczos3", source.get(), 5, 3);
  EXPECT_TRUE(is_owned_result(copy.get(), source.get()));
  EXPECT_TRUE(image_is(copy.get(), 5, 3, 3, before));
  source.reset();
  EXPECT_EQ(bytes_of(copy.get()), before) << "the copy outlives its source";
}

TEST(ResizeEngine, RefusesNullEmptyAndZeroSizes) {
  ImagePtr source = make_pattern(4, 4, 3, 2);
  // Fl_RGB_Image refers to the caller's array without copying or owning it, so the arrays must
  // outlive the images built on them.
  unsigned char pixel[3] = {1, 2, 3};
  Fl_RGB_Image empty_width(pixel, 0, 1, 3, 0);
  Fl_RGB_Image empty_height(pixel, 1, 0, 3, 0);
  // A depth the model has no layout for would leave the result unwritten.
  unsigned char wide[5] = {1, 2, 3, 4, 5};
  Fl_RGB_Image depth_five(wide, 1, 1, 5, 0);
  EXPECT_FALSE(resized("bilinear", nullptr, 2, 2));
  EXPECT_FALSE(resized("bilinear", &empty_width, 2, 2));
  EXPECT_FALSE(resized("bilinear", &empty_height, 2, 2));
  EXPECT_FALSE(resized("bilinear", source.get(), 0, 2));
  EXPECT_FALSE(resized("bilinear", source.get(), 2, 0));
  EXPECT_FALSE(resized("bilinear", source.get(), 0, 0));
  EXPECT_FALSE(resized("bilinear", &depth_five, 2, 2));
}

TEST(ResizeEngine, PassesWriteNothingForOtherDepthsOrEmptySides) {
  BicubicFilter cubic;
  ResizeEngine engine(&cubic);
  const Bytes source(64, 90);
  for (unsigned depth : {0u, 5u}) {
    // The buffers would hold even the depth 5 case (40 source bytes, 30 output bytes), so a pass
    // that wrongly ran would show up as changed markers. The source is filled with 90, which
    // differs from 0xA5.
    Bytes out(64, 0xA5);
    engine.horizontal_pass(source.data(), 2, 4, depth, out.data(), 3);
    engine.vertical_pass(source.data(), 2, 4, depth, out.data(), 3);
    EXPECT_EQ(out, Bytes(64, 0xA5)) << depth;
  }
  // All four calls share this buffer, so a write by any of them breaks the final comparison.
  Bytes out(64, 0xA5);
  engine.horizontal_pass(source.data(), 2, 0, 3, out.data(), 3);
  engine.horizontal_pass(source.data(), 2, 4, 3, out.data(), 0);
  engine.vertical_pass(source.data(), 2, 0, 3, out.data(), 3);
  engine.vertical_pass(source.data(), 0, 4, 3, out.data(), 3);
  EXPECT_EQ(out, Bytes(64, 0xA5));
}

TEST(ResizeEngine, ColourIsFilteredWithoutAlphaWeighting) {
  // A transparent red pixel next to an opaque black one: the red bleeds.
  ImagePtr source = make_image(2, 1, 4, {255, 0, 0, 0, 0, 0, 0, 255});
  ImagePtr out = resized("bilinear", source.get(), 4, 1);
  ASSERT_TRUE(out);
  // Output 1 takes 0.75 of the red pixel and 0.25 of the black one: red is 191.25, stored as 191,
  // and alpha is 63.75, stored as 64. Output 2 mirrors these weights.
  EXPECT_EQ(bytes_of(out.get()), (Bytes{255, 0, 0, 0, 191, 0, 0, 64, 64, 0, 0, 191, 0, 0, 0, 255}));
}

TEST(ResizeEngine, SingleChannelSelectorMapping) {
  BilinearFilter bilinear;
  ResizeEngine engine(&bilinear);
  EXPECT_FALSE(engine.single_channel());
  EXPECT_EQ(engine.channel(), 0);
  // Selectors 1 to 3 map to themselves and the other values tried fall back to 0. Switching the
  // mode off also gives channel 0, whatever selector comes with it.
  const struct {
    bool on;
    uint8_t selector;
    int channel;
  } cases[] = {
      {true, 1, 1}, {true, 2, 2},   {true, 3, 3},  {true, 0, 0},
      {true, 4, 0}, {true, 255, 0}, {false, 2, 0},
  };
  for (const auto& c : cases) {
    engine.set_single_channel(c.on, c.selector);
    EXPECT_EQ(engine.single_channel(), c.on);
    EXPECT_EQ(engine.channel(), c.channel) << int(c.selector);
  }
}

// Grey mode on depths 3 and 4: the colour bytes are the resized selected
// channel, alpha is resized on its own. Depths 1 and 2 are already grey and
// depth 3 has no channel 3: those are resized ordinarily.
TEST(ResizeEngine, SingleChannelMode) {
  Lanczos3Filter lanczos;
  ResizeEngine engine(&lanczos);
  struct Case {
    int depth;
    uint8_t selector;
    bool grey;
  };
  // Selector 3 is valid for the engine but needs a fourth channel, so the same setting is grey at
  // depth 4 and ordinary at depth 3.
  const Case cases[] = {
      {3, 0, true}, {3, 1, true}, {3, 2, true},  {3, 3, false},
      {4, 1, true}, {4, 3, true}, {1, 1, false}, {2, 1, false},
  };
  // From the 7x9 source these widen while shortening, narrow while lengthening, and keep the
  // height so that one direction alone changes.
  const std::pair<unsigned, unsigned> sizes[] = {{13, 5}, {3, 17}, {6, 9}};
  for (const Case& c : cases) {
    ImagePtr source = make_pattern(7, 9, c.depth, 30 + c.depth);
    for (auto size : sizes) {
      // The mode persists in the engine, which is shared by all cases, so it has to be switched
      // off again before each plain result.
      engine.set_single_channel(false, 0);
      ImagePtr plain(engine.resize(source.get(), size.first, size.second));
      engine.set_single_channel(true, c.selector);
      ImagePtr grey(engine.resize(source.get(), size.first, size.second));
      ASSERT_TRUE(plain && grey);
      const Bytes p = bytes_of(plain.get()), g = bytes_of(grey.get());
      if (!c.grey) {
        EXPECT_EQ(g, p) << "depth " << c.depth << " selector " << int(c.selector);
        continue;
      }
      for (size_t px = 0; px < p.size(); px += c.depth) {
        // Equality is exact because each channel is filtered and rounded independently in both
        // passes. At depth 4 with selector 3, the colour bytes become the resized alpha.
        for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(g[px + ch], p[px + engine.channel()]) << px;
        if (c.depth == 4) {
          ASSERT_EQ(g[px + 3], p[px + 3]) << px;
        }
      }
    }
  }
}

// Each pass stores bytes, so the order of the passes shows in the result:
// widening runs the vertical pass first, narrowing the horizontal pass first.
TEST(ResizeEngine, PassOrderShowsInTheBytes) {
  BicubicFilter cubic;
  ResizeEngine engine(&cubic);
  ImagePtr source = make_pattern(10, 10, 3, 77);
  const uint8_t* in = pixops::detail::pixels(source.get());
  // The intermediate image keeps the source width of 10 and already has the new height, so the
  // horizontal pass then runs over h lines.
  auto vertical_first = [&](unsigned w, unsigned h) {
    Bytes columns(10 * h * 3), out(w * h * 3);
    engine.vertical_pass(in, 10, 10, 3, columns.data(), h);
    engine.horizontal_pass(columns.data(), h, 10, 3, out.data(), w);
    return out;
  };
  auto horizontal_first = [&](unsigned w, unsigned h) {
    Bytes rows(w * 10 * 3), out(w * h * 3);
    engine.horizontal_pass(in, 10, 10, 3, rows.data(), w);
    engine.vertical_pass(rows.data(), w, 10, 3, out.data(), h);
    return out;
  };
  // The width alone decides the order, as 23x4 and 4x17 show. For 23x17 the intermediate is 10x17
  // rather than 23x10; for 4x17 it is 4x10 rather than 10x17.
  const struct {
    unsigned w, h;
    bool vertical_first;
  } cases[] = {
      {23, 17, true},
      {23, 4, true},
      {4, 17, false},
      {4, 3, false},
  };
  for (const auto& c : cases) {
    ImagePtr out(engine.resize(source.get(), c.w, c.h));
    ASSERT_TRUE(out);
    const Bytes expected = c.vertical_first ? vertical_first(c.w, c.h) : horizontal_first(c.w, c.h);
    const Bytes other = c.vertical_first ? horizontal_first(c.w, c.h) : vertical_first(c.w, c.h);
    ASSERT_NE(expected, other) << "the fixture must tell the orders apart";
    EXPECT_EQ(bytes_of(out.get()), expected) << c.w << "x" << c.h;
  }
}
