// Over-merge and subtract-merge on buffers and images, expand_depth and the
// grey fold-back paths.
#include "paths_internal.h"
#include "merge_internal.h"
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace pixops;
using namespace test_images;

namespace {

// NaN compares false with everything, so a limit written with comparisons can send it either way.
// The tables below fix the answer: it acts as 1 for an over-merge opacity, but as 0 for a subtract
// factor.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(MergeOver, OpaqueSourceReplacesExactly) {
  // Every byte value 0..255 occurs in the pattern, so each one must survive
  // the trip through fractions.
  for (unsigned depth : {3u, 4u}) {
    ImagePtr source = make_pattern(64, 16, 3, 7);
    Bytes canvas = pattern_bytes(64 * 16 * depth, 3);
    ASSERT_TRUE(merge_over_buffer(canvas.data(), 64, 16, depth, source.get(), 0, 0, 1.0f));
    const Bytes src = bytes_of(source.get());
    for (size_t i = 0; i < 64 * 16; ++i) {
      for (size_t n = 0; n < 3; ++n) ASSERT_EQ(canvas[i * depth + n], src[i * 3 + n]) << i;
      if (depth == 4) {
        // The source has three channels and so counts as opaque: the canvas alpha must end at 255
        // whatever the pattern held there.
        ASSERT_EQ(canvas[i * 4 + 3], 255) << i;
      }
    }
  }
}

TEST(MergeOver, PlacementIsClippedToBothRectangles) {
  // An opaque source replaces what it covers, so the expected canvas is a
  // plain copy of the clipped rectangle.
  const int sw = 8, sh = 5, cw = 10, ch = 7;
  ImagePtr source = make_pattern(sw, sh, 3, 11);
  const Bytes src = bytes_of(source.get());
  struct Case { int x, y; };
  // The offsets cover partial overlap, one shared pixel and none. At (-7, -4) only source pixel
  // (7, 4) lands, on canvas pixel (0, 0); at (-8, -5) the source ends just short of the canvas.
  // The INT_MIN and INT_MAX rows catch offset arithmetic that overflows int.
  const Case cases[] = {{0, 0},   {-5, 0},   {-20, 0},     {7, -3},     {9, 6},
                        {10, 0},  {0, 7},    {-8, -5},     {-7, -4},    {3, 2},
                        {INT_MIN, 0}, {INT_MAX, 0}, {0, INT_MIN}, {0, INT_MAX}};
  for (const Case& c : cases) {
    const Bytes before = pattern_bytes(cw * ch * 3, 5);
    Bytes canvas = before;
    ASSERT_TRUE(merge_over_buffer(canvas.data(), cw, ch, 3, source.get(), c.x, c.y, 1.0f));
    Bytes expected = before;
    for (int py = 0; py < ch; ++py) {
      for (int px = 0; px < cw; ++px) {
        // Widened before subtracting, because px - INT_MIN does not fit an int and signed overflow
        // is undefined.
        const long long sx = static_cast<long long>(px) - c.x;
        const long long sy = static_cast<long long>(py) - c.y;
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
        for (int n = 0; n < 3; ++n)
          expected[(py * cw + px) * 3 + n] = src[(sy * sw + sx) * 3 + n];
      }
    }
    // The whole canvas is compared, so a write outside the clipped rectangle fails as surely as a
    // wrong pixel inside it.
    EXPECT_EQ(canvas, expected) << "at " << c.x << "," << c.y;
  }
}

// Each source column holds its own index, so a wrong starting column shows up as a wrong value. At
// x = -5 canvas column px takes source column px + 5: columns 0 to 2 become 5, 6 and 7, and the
// other seven keep 99.
TEST(MergeOver, SourceLeftOfTheEdgeWritesOnlyItsRightColumns) {
  ImagePtr source = make_image(8, 1, 3, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3,
                                         4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7});
  Bytes canvas(10 * 3, 99);
  ASSERT_TRUE(merge_over_buffer(canvas.data(), 10, 1, 3, source.get(), -5, 0, 1.0f));
  Bytes expected(10 * 3, 99);
  for (int n = 0; n < 3; ++n) {
    expected[0 + n] = 5;
    expected[3 + n] = 6;
    expected[6 + n] = 7;
  }
  EXPECT_EQ(canvas, expected);
}

TEST(MergeOver, GreyCanvasesFoldBack) {
  ImagePtr red = make_image(1, 1, 3, {255, 0, 0});
  Bytes grey = {10, 20};
  // Folding back averages the three channels: (255 + 0 + 0) / 3 = 85. The red pixel sits at x = 1,
  // so the 10 before it must come through unchanged.
  ASSERT_TRUE(merge_over_buffer(grey.data(), 2, 1, 1, red.get(), 1, 0, 1.0f));
  EXPECT_EQ(grey, (Bytes{10, 85}));

  Bytes grey_alpha = {10, 0, 20, 77};
  // The first pixel starts with alpha 0 and ends opaque under the red one. The second is not
  // covered and must keep both its grey and its alpha of 77.
  ASSERT_TRUE(merge_over_buffer(grey_alpha.data(), 2, 1, 2, red.get(), 0, 0, 1.0f));
  EXPECT_EQ(grey_alpha, (Bytes{85, 255, 20, 77}));

  // A grey source is laid on as its grey three times.
  ImagePtr grey_source = make_image(1, 1, 2, {90, 255});
  Bytes rgb = {1, 2, 3};
  ASSERT_TRUE(merge_over_buffer(rgb.data(), 1, 1, 3, grey_source.get(), 0, 0, 1.0f));
  EXPECT_EQ(rgb, (Bytes{90, 90, 90}));
}

TEST(MergeOver, OpacityScalesTheSourceAlpha) {
  // Over an opaque RGB canvas at opacity 0.5: roughly the average.
  ImagePtr white = make_image(1, 1, 3, {255, 255, 255});
  Bytes rgb = {0, 100, 255};
  ASSERT_TRUE(merge_over_buffer(rgb.data(), 1, 1, 3, white.get(), 0, 0, 0.5f));
  // The exact averages are 127.5 and 177.5, and the expected bytes are the lower neighbours, so a
  // change of rounding in the blend shows here. Where canvas and source are both 255 the value
  // must not drift.
  EXPECT_EQ(rgb, (Bytes{127, 177, 255}));

  // Opacities past the ends: above 1 and NaN act as 1, below 0 as 0.
  struct Case { float opacity; Bytes expected; };
  const Case cases[] = {{2.0f, {255, 255, 255}}, {kNaN, {255, 255, 255}},
                        {0.0f, {0, 100, 255}},   {-1.0f, {0, 100, 255}}};
  for (const Case& c : cases) {
    Bytes canvas = {0, 100, 255};
    ASSERT_TRUE(merge_over_buffer(canvas.data(), 1, 1, 3, white.get(), 0, 0, c.opacity));
    EXPECT_EQ(canvas, c.expected) << c.opacity;
  }
}

// With both alphas at 0 the result's alpha is 0 too, so its colour cannot be found by dividing by
// that alpha. The table fixes the choice instead: any opacity above 0 takes the source's colour,
// and 0 or less keeps the canvas's.
TEST(MergeOver, TransparentOverTransparent) {
  ImagePtr clear = make_image(1, 1, 4, {10, 20, 30, 0});
  struct Case { float opacity; Bytes expected; };
  const Case cases[] = {{1.0f, {10, 20, 30, 0}},
                        {0.25f, {10, 20, 30, 0}},
                        {0.0f, {40, 50, 60, 0}},
                        {-0.5f, {40, 50, 60, 0}}};
  for (const Case& c : cases) {
    Bytes canvas = {40, 50, 60, 0};
    ASSERT_TRUE(merge_over_buffer(canvas.data(), 1, 1, 4, clear.get(), 0, 0, c.opacity));
    EXPECT_EQ(canvas, c.expected) << c.opacity;
  }
  // Opacity 0 over a transparent canvas also takes the oa = 0 branch.
  ImagePtr solid = make_image(1, 1, 3, {1, 2, 3});
  Bytes canvas = {40, 50, 60, 0};
  ASSERT_TRUE(merge_over_buffer(canvas.data(), 1, 1, 4, solid.get(), 0, 0, 0.0f));
  EXPECT_EQ(canvas, (Bytes{40, 50, 60, 0}));
}

// Grey and colour differ when empty: a canvas or source of depth 1 or 2 with a zero side is
// refused, while one of depth 3 succeeds and does nothing. The refusal agrees with expand_depth,
// which also rejects zero sizes.
TEST(MergeOver, RefusalsAndEmptyInputs) {
  ImagePtr source = make_pattern(2, 2, 3);
  ImagePtr empty_rgb = make_image(0, 2, 3, {});
  ImagePtr empty_grey = make_image(0, 2, 1, {});
  // Sixteen bytes hold the largest canvas used here, 2 x 2 x 4. The uniform 7 lets one comparison
  // show that neither the refused nor the empty merges wrote to it.
  Bytes buffer(16, 7);
  EXPECT_FALSE(merge_over_buffer(nullptr, 2, 2, 4, source.get(), 0, 0, 1.0f));
  EXPECT_FALSE(merge_over_buffer(buffer.data(), 2, 2, 4, nullptr, 0, 0, 1.0f));
  EXPECT_FALSE(merge_over_buffer(buffer.data(), 0, 2, 1, source.get(), 0, 0, 1.0f));
  EXPECT_FALSE(merge_over_buffer(buffer.data(), 2, 0, 2, source.get(), 0, 0, 1.0f));
  EXPECT_FALSE(merge_over_buffer(buffer.data(), 2, 2, 4, empty_grey.get(), 0, 0, 1.0f));
  EXPECT_FALSE(merge_subtract_buffer(buffer.data(), 0, 2, 1, source.get(), 0, 0, 1.0f));
  EXPECT_FALSE(merge_subtract_buffer(buffer.data(), 2, 2, 4, empty_grey.get(), 0, 0, 1.0f));
  EXPECT_EQ(buffer, Bytes(16, 7));
  // Empty colour buffers and sources cover nothing and succeed.
  EXPECT_TRUE(merge_over_buffer(buffer.data(), 0, 2, 3, source.get(), 0, 0, 1.0f));
  EXPECT_TRUE(merge_over_buffer(buffer.data(), 2, 2, 4, empty_rgb.get(), 0, 0, 1.0f));
  EXPECT_EQ(buffer, Bytes(16, 7));
}

// With v as the source alpha times the factor, a channel becomes base * (1 - v) - source * v, and
// negative results stop at 0. At factor 0.5 the green is 100 * 0.5 - 60 * 0.5 = 20; at 1 it would
// be -60 and ends at 0. The canvas alpha stays 90 in every row.
TEST(MergeSubtract, DarkensByTheScaledSourceAlpha) {
  ImagePtr opaque = make_image(1, 1, 3, {50, 60, 70});
  ImagePtr clear = make_image(1, 1, 4, {50, 60, 70, 0});
  struct Case { const Fl_RGB_Image* source; float factor; Bytes expected; };
  const Case cases[] = {
      {opaque.get(), 1.0f, {0, 0, 0, 90}},
      {opaque.get(), 3.0f, {0, 0, 0, 90}},
      {opaque.get(), 0.0f, {200, 100, 80, 90}},
      {opaque.get(), -1.0f, {200, 100, 80, 90}},
      {opaque.get(), kNaN, {200, 100, 80, 90}},
      {opaque.get(), std::numeric_limits<float>::infinity(), {0, 0, 0, 90}},
      {clear.get(), 1.0f, {200, 100, 80, 90}},
      // v = 255 * (k / 2) just under 0.5: 200 * (1 - v) - 50 * v = 75.000008...
      {opaque.get(), 0.5f, {75, 20, 5, 90}},
  };
  for (const Case& c : cases) {
    Bytes canvas = {200, 100, 80, 90};
    ASSERT_TRUE(merge_subtract_buffer(canvas.data(), 1, 1, 4, c.source, 0, 0, c.factor));
    EXPECT_EQ(canvas, c.expected) << c.factor;
  }
}

TEST(MergeSubtract, GreyCanvasAndClipping) {
  ImagePtr opaque = make_image(2, 1, 3, {0, 0, 0, 0, 0, 0});
  Bytes grey = {90, 91, 92, 93};
  // Only the source's first column fits at x = 3. Black at full strength leaves base * 0 - 0 = 0,
  // so the last grey alone changes.
  ASSERT_TRUE(merge_subtract_buffer(grey.data(), 4, 1, 1, opaque.get(), 3, 0, 1.0f));
  EXPECT_EQ(grey, (Bytes{90, 91, 92, 0}));
  Bytes grey_alpha = {90, 5, 91, 6};
  // At x = -1 only the source's second column lands, on pixel 0. Its grey drops to 0 while its
  // alpha of 5 survives the trip through the working copy.
  ASSERT_TRUE(merge_subtract_buffer(grey_alpha.data(), 2, 1, 2, opaque.get(), -1, 0, 1.0f));
  EXPECT_EQ(grey_alpha, (Bytes{0, 5, 91, 6}));
}

// Without options both images sit at the origin at full opacity and the result takes the first
// image's size. The second is narrower but taller, so its columns 0 and 1 win and its last two
// rows are cut off.
TEST(MergeImages, SecondOverFirstWithoutOptions) {
  ImagePtr first = make_pattern(4, 3, 3, 1);
  ImagePtr second = make_pattern(2, 5, 3, 2);
  ImagePtr merged(merge(first.get(), second.get(), nullptr));
  ASSERT_TRUE(is_owned_result(merged.get(), first.get()));
  ASSERT_EQ(merged->w(), 4);
  ASSERT_EQ(merged->h(), 3);
  ASSERT_EQ(merged->d(), 4);
  const Bytes out = bytes_of(merged.get());
  const Bytes a = bytes_of(first.get());
  const Bytes b = bytes_of(second.get());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The two inputs have different widths, so the row stride must switch together with the
      // buffer: 2 for the second image, 4 for the first.
      Bytes expected = pixel_of(x < 2 ? b : a, x < 2 ? 2 : 4, 3, x, y);
      expected.push_back(255);
      EXPECT_EQ(pixel_of(out, 4, 4, x, y), expected) << x << "," << y;
    }
  }
}

TEST(MergeImages, OptionsPlaceAndFadeTheImages) {
  ImagePtr first = make_image(2, 1, 3, {10, 20, 30, 40, 50, 60});
  ImagePtr second = make_image(1, 1, 3, {7, 8, 9});
  // The first four values are the x and y of the first image, then of the second; the two
  // opacities follow in the same order, and the last value turns expansion on.
  const MergeOptions half{0, 0, 1, 0, 0.5f, 1.0f, 0};
  ImagePtr merged(merge(first.get(), second.get(), &half));
  // Fading the first image lowers its alpha, 255 * 0.5 = 127.5 stored as 127, and leaves its
  // colour alone, since nothing lies beneath it.
  EXPECT_TRUE(image_is(merged.get(), 2, 1, 4, {10, 20, 30, 127, 7, 8, 9, 255}));

  // Opacities are limited to 0..1: -1 leaves the first image out entirely.
  const MergeOptions hidden{0, 0, 5, 5, -1.0f, 3.0f, 0};
  ImagePtr empty(merge(first.get(), second.get(), &hidden));
  // The second image is placed at (5, 5), outside the 2 x 1 result, so its opacity of 3 has no
  // effect. Eight zero bytes show that the result starts out fully transparent black.
  EXPECT_TRUE(image_is(empty.get(), 2, 1, 4, Bytes(8, 0)));
}

TEST(MergeImages, ExpandSizesFromBothImages) {
  ImagePtr first = make_pattern(100, 50, 3, 1);
  ImagePtr second = make_pattern(60, 80, 4, 2);
  // The expected size fits the larger extent less the smaller offset: 100 - (-20) = 120 wide and
  // 80 - 0 = 80 high.
  const MergeOptions options{-20, 0, 0, 10, 1.0f, 1.0f, 1};
  ImagePtr merged(merge(first.get(), second.get(), &options));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->w(), 120);
  EXPECT_EQ(merged->h(), 80);

  // A size of 0 or less cannot hold an image.
  const MergeOptions beyond{200, 0, 150, 0, 1.0f, 1.0f, 1};
  EXPECT_EQ(merge(first.get(), second.get(), &beyond), nullptr);
  const MergeOptions flat{0, 80, 0, 90, 1.0f, 1.0f, 1};
  EXPECT_EQ(merge(first.get(), second.get(), &flat), nullptr);
}

TEST(MergeImages, NullAndEmptyImages) {
  ImagePtr image = make_pattern(2, 2, 3);
  ImagePtr empty = make_image(0, 3, 3, {});
  EXPECT_EQ(merge(nullptr, image.get(), nullptr), nullptr);
  EXPECT_EQ(merge(image.get(), nullptr, nullptr), nullptr);
  EXPECT_EQ(merge_subtract(nullptr, image.get(), 0, 0, 1.0f), nullptr);
  EXPECT_EQ(merge_subtract(image.get(), nullptr, 0, 0, 1.0f), nullptr);
  // An empty first image is not an error, unlike a null one: the result keeps its size of 0 x 3.
  ImagePtr merged(merge(empty.get(), image.get(), nullptr));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->w(), 0);
  EXPECT_EQ(merged->h(), 3);
}

TEST(MergeImages, SubtractCopiesTheBaseThenDarkens) {
  ImagePtr base = make_image(2, 1, 3, {200, 100, 80, 1, 2, 3});
  ImagePtr source = make_image(1, 1, 3, {0, 0, 0});
  ImagePtr out(merge_subtract(base.get(), source.get(), 1, 0, 1.0f));
  EXPECT_TRUE(is_owned_result(out.get(), base.get()));
  // The three-channel base gains an alpha of 255, and subtracting black at full strength clears
  // only the pixel at x = 1.
  EXPECT_TRUE(image_is(out.get(), 2, 1, 4, {200, 100, 80, 255, 0, 0, 0, 255}));
  EXPECT_EQ(bytes_of(base.get()), (Bytes{200, 100, 80, 1, 2, 3}));
}

// FLTK may keep a drawn copy of an image, so changed pixels need an uncache call to reach the
// screen. The counter must rise by one for each merge that succeeds and stay put for each that is
// refused.
TEST(MergeInPlace, UncachesOnlyWhatItMerged) {
  ImagePtr source = make_image(1, 1, 3, {9, 8, 7});
  auto target = make_counting(2, 1, 3, {1, 1, 1, 2, 2, 2});
  EXPECT_FALSE(merge_in_place(target.get(), nullptr, 0, 0, 1.0f));
  EXPECT_FALSE(merge_subtract_in_place(target.get(), nullptr, 0, 0, 1.0f));
  EXPECT_FALSE(merge_in_place(nullptr, source.get(), 0, 0, 1.0f));
  EXPECT_EQ(target->uncache_calls, 0);

  EXPECT_TRUE(merge_in_place(target.get(), source.get(), 1, 0, 1.0f));
  EXPECT_EQ(bytes_of(target.get()), (Bytes{1, 1, 1, 9, 8, 7}));
  EXPECT_EQ(target->uncache_calls, 1);
  EXPECT_TRUE(merge_subtract_in_place(target.get(), source.get(), 0, 0, 0.5f));
  EXPECT_EQ(target->uncache_calls, 2);

  // A refused blend (an empty grey target) is reported as a failure, not success.
  auto empty_grey = make_counting(0, 1, 1, {});
  EXPECT_FALSE(merge_in_place(empty_grey.get(), source.get(), 0, 0, 1.0f));
  EXPECT_FALSE(merge_subtract_in_place(empty_grey.get(), source.get(), 0, 0, 1.0f));
  EXPECT_EQ(empty_grey->uncache_calls, 0);
}

TEST(ExpandDepth, GreyToColour) {
  const unsigned char grey_alpha[4] = {200, 128, 255, 0};
  const unsigned char grey[2] = {200, 17};
  struct Case { unsigned target; const unsigned char* source; unsigned depth; Bytes expected; };
  const Case cases[] = {
      {3, grey_alpha, 2, {100, 100, 100, 0, 0, 0}},
      {4, grey_alpha, 2, {200, 200, 200, 128, 255, 255, 255, 0}},
      {3, grey, 1, {200, 200, 200, 17, 17, 17}},
      {4, grey, 1, {200, 200, 200, 255, 17, 17, 17, 255}},
  };
  for (const Case& c : cases) {
    unsigned char* out = nullptr;
    ASSERT_TRUE(expand_depth(&out, 2, 1, c.target, c.source, c.depth));
    EXPECT_EQ(Bytes(out, out + c.expected.size()), c.expected) << c.depth << "->" << c.target;
    // The buffer belongs to the caller and has to be released with the array form of delete.
    delete[] out;
  }
}

TEST(ExpandDepth, RefusalsLeaveOutAlone) {
  const unsigned char bytes[12] = {};
  unsigned char marker = 0;
  // A non-null starting value reveals a refusal that clears the pointer as well as one that
  // replaces it. It points at a local variable, so it must not be deleted.
  unsigned char* out = &marker;
  EXPECT_FALSE(expand_depth(&out, 1, 1, 1, bytes, 1));
  EXPECT_FALSE(expand_depth(&out, 1, 1, 4, bytes, 3));
  EXPECT_FALSE(expand_depth(&out, 1, 1, 2, bytes, 1));
  EXPECT_FALSE(expand_depth(&out, 0, 1, 3, bytes, 1));
  EXPECT_FALSE(expand_depth(&out, 1, 0, 3, bytes, 1));
  EXPECT_FALSE(expand_depth(&out, 1, 1, 3, nullptr, 1));
  EXPECT_EQ(out, &marker);
}

TEST(FoldBack, GreyAlphaMergeMatchesTheRgbaBlendFolded) {
  // The public path (working copy, blend, fold-back) against the same blend on
  // an explicit RGBA copy folded one pixel at a time.
  const unsigned w = 37, h = 5;
  const Bytes grey_alpha = pattern_bytes(w * h * 2, 9);
  ImagePtr source = make_pattern(30, 4, 4, 4);
  Bytes merged = grey_alpha;
  ASSERT_TRUE(merge_over_buffer(merged.data(), w, h, 2, source.get(), 3, 1, 0.75f));

  unsigned char* rgba = nullptr;
  ASSERT_TRUE(expand_depth(&rgba, w, h, 4, grey_alpha.data(), 2));
  ASSERT_TRUE(merge_over_buffer(rgba, w, h, 4, source.get(), 3, 1, 0.75f));
  Bytes expected(w * h * 2);
  detail::fold_rgba_to_grey_alpha_on_path(detail::Path::scalar, rgba, expected.data(), w * h);
  delete[] rgba;
  EXPECT_EQ(merged, expected);
  // Guards against an empty pass: if neither route blended anything, the two results would still
  // agree.
  EXPECT_NE(merged, grey_alpha);
}
