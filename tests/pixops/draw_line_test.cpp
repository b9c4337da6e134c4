// Hard-edged, anti-aliased and thick lines.
#include "pixops/pixops.h"
#include "support/grey_canvas.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

using namespace pixops;
using namespace test_images;

// Each line is drawn from both ends and must light the same pixels, so the walk may not depend on
// which end is passed first.
TEST(DrawLine, BresenhamPixelsInBothDirections) {
  struct Case { int x0, y0, x1, y1; PixelSet pixels; };
  // Ties show this best: on (0, 0) to (10, 5) the exact y is 0.5 at x = 1 and 4.5 at x = 9, and
  // both go to the smaller y, giving (1, 0) and (9, 4).
  const Case cases[] = {
      {0, 0, 10, 5, {{10, 5}, {9, 4}, {8, 4}, {7, 3}, {6, 3}, {5, 2}, {4, 2}, {3, 1}, {2, 1},
                     {1, 0}, {0, 0}}},
      {0, 0, 3, 7, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}}},
      {4, 4, 4, 4, {{4, 4}}},
      {1, 6, 1, 2, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}},
      {5, 1, 2, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
  };
  for (const Case& c : cases) {
    for (bool swapped : {false, true}) {
      ImagePtr image = black(12, 9);
      if (swapped)
        draw_line(image.get(), c.x1, c.y1, c.x0, c.y0, kWhite);
      else
        draw_line(image.get(), c.x0, c.y0, c.x1, c.y1, kWhite);
      EXPECT_EQ(lit(image.get()), c.pixels)
          << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << (swapped ? " swapped" : "")
          << "\n" << picture(image.get());
    }
  }
}

TEST(DrawLine, ClipsEachPixelAndSurvivesExtremeEndPoints) {
  ImagePtr image = black(6, 4);
  draw_line(image.get(), -3, -1, 8, 3, kWhite);
  // The pixels of the same walk that fall inside the image.
  ImagePtr big = black(20, 10);
  // The same line moved by (3, 2), so that it lies wholly inside the larger image. Clipping must
  // only drop pixels, never shift the steps: (3, 2) here is (0, 0) in the small image.
  draw_line(big.get(), 0, 1, 11, 5, kWhite);
  PixelSet expected;
  for (const auto& p : lit(big.get()))
    if (p.first - 3 < 6 && p.second - 2 >= 0 && p.second - 2 < 4 && p.first - 3 >= 0)
      expected.insert({p.first - 3, p.second - 2});
  EXPECT_EQ(lit(image.get()), expected) << picture(image.get());

  // The ends are 2^32 - 1 apart, which a 32-bit int cannot hold. Row 1 and column 2 share (2, 1),
  // which leaves six lit pixels.
  ImagePtr edges = black(4, 3);
  draw_line(edges.get(), INT_MIN, 1, INT_MAX, 1, kWhite);
  draw_line(edges.get(), 2, INT_MAX, 2, INT_MIN, kWhite);
  EXPECT_EQ(lit(edges.get()),
            (PixelSet{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {2, 0}, {2, 2}}));
}

TEST(FlatBlend, OpaqueStoresTheColourAndTranslucentAccumulates) {
  // Opaque colours land exactly, alpha bytes become 255, AA = 0 paints nothing.
  struct Case { int depth; unsigned colour; Bytes expected; };
  // Colours are 0xRRGGBBAA. Depths 1 and 2 store the mean of the three channels: (30 + 60 + 90) /
  // 3 = 60 and 255 / 3 = 85.
  const Case cases[] = {
      {1, 0x1e3c5aff, {60}},
      {2, 0xff0000ff, {85, 255}},
      {3, 0x0a141eff, {10, 20, 30}},
      {4, 0x0a141eff, {10, 20, 30, 255}},
      {4, 0x0a141e00, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    ImagePtr image = make_image(1, 1, c.depth, Bytes(c.depth, 7));
    draw_line(image.get(), 0, 0, 0, 0, c.colour);
    EXPECT_EQ(bytes_of(image.get()), c.expected) << c.depth << " " << std::hex << c.colour;
    // A one-pixel rectangle must blend exactly as a one-pixel line does.
    ImagePtr filled = make_image(1, 1, c.depth, Bytes(c.depth, 7));
    fill_rect(filled.get(), 0, 0, 1, 1, c.colour);
    EXPECT_EQ(bytes_of(filled.get()), c.expected) << c.depth << " " << std::hex << c.colour;
  }

  // AA 0x80 is a share of 128 / 255, about 0.502. The first pass gives 128, the second 128 * 0.498
  // + 128 = 191.75, and the fraction is dropped.
  ImagePtr grey = black(1, 1);
  draw_line(grey.get(), 0, 0, 0, 0, 0xffffff80u);
  EXPECT_EQ(grey_at(grey.get(), 0, 0), 128);
  draw_line(grey.get(), 0, 0, 0, 0, 0xffffff80u);
  EXPECT_EQ(grey_at(grey.get(), 0, 0), 191);

  // Alpha is blended towards the colour's own AA, not towards 255: 128 * 0.502 = 64.25, stored as
  // 64. Green is 126 and not 127 because the float factor for 1 / 255 is slightly too large, so
  // the product falls just below 127 before truncation.
  ImagePtr rgba = make_image(1, 1, 4, {0, 255, 0, 0});
  draw_line(rgba.get(), 0, 0, 0, 0, 0xff000080u);
  EXPECT_EQ(bytes_of(rgba.get()), (Bytes{128, 126, 0, 64}));
}

TEST(DrawLineAa, WuPatternWithFullEnds) {
  for (bool swapped : {false, true}) {
    ImagePtr image = black(6, 4);
    if (swapped)
      draw_line_aa(image.get(), 4, 2, 0, 0, kWhite);
    else
      draw_line_aa(image.get(), 0, 0, 4, 2, kWhite);
    // The slope is 0.5, so columns 1 and 3 fall midway between two rows and each row gets 127.5,
    // cut to 127. Columns 0, 2 and 4 hit a row exactly and get 255.
    const Bytes expected = {255, 127, 0, 0, 0, 0,
                            0, 127, 255, 127, 0, 0,
                            0, 0, 0, 127, 255, 0,
                            0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes_of(image.get()), expected) << picture(image.get());
  }
  // y-major: the same pattern transposed.
  ImagePtr tall = black(4, 6);
  draw_line_aa(tall.get(), 0, 0, 2, 4, kWhite);
  EXPECT_EQ(grey_at(tall.get(), 0, 0), 255);
  EXPECT_EQ(grey_at(tall.get(), 0, 1), 127);
  EXPECT_EQ(grey_at(tall.get(), 1, 1), 127);
  EXPECT_EQ(grey_at(tall.get(), 1, 2), 255);
  EXPECT_EQ(grey_at(tall.get(), 2, 4), 255);
}

TEST(DrawLineAa, NothingForEqualEndsOrNoOpacity) {
  ImagePtr image = black(4, 4);
  // Unlike draw_line, which lights one pixel when both ends are equal, the anti-aliased line draws
  // nothing.
  draw_line_aa(image.get(), 2, 2, 2, 2, kWhite);
  draw_line_aa(image.get(), 0, 0, 3, 1, 0xffffff00u);
  draw_line_aa(nullptr, 0, 0, 3, 1, kWhite);
  EXPECT_TRUE(lit(image.get()).empty());
}

TEST(DrawLineAa, RowAboveTheImageOnlyLendsItsShare) {
  // From (0, 0) to (4, -2): in column 1 the accumulated Y is -0.5, so row 0
  // gets coverage 0.5 and row -1 (outside) the other half.
  ImagePtr image = black(5, 2);
  // The row must be rounded down: taking -0.5 towards zero would pair row 0 with row 1 instead of
  // row -1. From column 2 on the line is at y = -1 or above, so nothing more is lit.
  draw_line_aa(image.get(), 0, 0, 4, -2, kWhite);
  EXPECT_EQ(bytes_of(image.get()), (Bytes{255, 127, 0, 0, 0, 0, 0, 0, 0, 0}))
      << picture(image.get());
}

// Half the width is 1.5, so coverage is 2 minus the distance to the segment, limited to 0..1.
// Pixel (11, 4) is 1.414 from the end (10, 5), so it gets 0.586 * 255 = 149; row 3 is 2 away and
// gets 0.
TEST(DrawThickLine, RoundEndsFadeOverOnePixel) {
  ImagePtr image = black(14, 10);
  draw_thick_line(image.get(), 0, 5, 10, 5, 3.0f, kWhite);
  for (int x = 0; x <= 10; ++x)
    for (int y = 4; y <= 6; ++y) EXPECT_EQ(grey_at(image.get(), x, y), 255) << x << "," << y;
  EXPECT_EQ(grey_at(image.get(), 11, 5), 255);
  EXPECT_EQ(grey_at(image.get(), 11, 4), 149);
  EXPECT_EQ(grey_at(image.get(), 11, 6), 149);
  for (int x = 0; x < 14; ++x) {
    EXPECT_EQ(grey_at(image.get(), x, 3), 0) << x;
    EXPECT_EQ(grey_at(image.get(), x, 7), 0) << x;
  }
  EXPECT_EQ(grey_at(image.get(), 12, 5), 0);
}

// With no direction to project on, coverage depends on the distance to the point alone: 1 for the
// four direct neighbours, 1.414 for the diagonal ones.
TEST(DrawThickLine, ZeroLengthIsADot) {
  ImagePtr image = black(11, 11);
  draw_thick_line(image.get(), 5, 5, 5, 5, 3.0f, kWhite);
  Bytes expected(121, 0);
  auto set = [&](int x, int y, unsigned char v) { expected[y * 11 + x] = v; };
  set(5, 5, 255);
  set(4, 5, 255), set(6, 5, 255), set(5, 4, 255), set(5, 6, 255);
  set(4, 4, 149), set(6, 4, 149), set(4, 6, 149), set(6, 6, 149);
  EXPECT_EQ(bytes_of(image.get()), expected) << picture(image.get());
}

TEST(DrawThickLine, ThinWidthsShareTheSmallestHalfWidth) {
  ImagePtr reference = black(12, 6);
  draw_thick_line(reference.get(), 1, 1, 9, 4, 0.19f, kWhite);
  // Without this check, a routine that drew nothing for thin widths would pass the comparisons
  // below.
  EXPECT_FALSE(lit(reference.get()).empty());
  for (float width : {0.0f, 0.1f, -4.0f}) {
    ImagePtr image = black(12, 6);
    draw_thick_line(image.get(), 1, 1, 9, 4, width, kWhite);
    EXPECT_TRUE(same_image(reference.get(), image.get())) << width;
  }
}

TEST(DrawThickLine, NonFiniteWidthsDrawNothing) {
  for (float width : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
    ImagePtr image = black(8, 8);
    draw_thick_line(image.get(), 1, 1, 6, 6, width, kWhite);
    EXPECT_TRUE(lit(image.get()).empty()) << width;
  }
  // A huge finite width covers the whole image without walking its box.
  ImagePtr image = black(8, 8);
  // Half of 1e30 is far outside the int range, so the box has to be limited to the image before
  // its edges become integers.
  draw_thick_line(image.get(), 1, 1, 6, 6, 1e30f, kWhite);
  EXPECT_EQ(lit(image.get()).size(), 64u);
}

// The drawing calls write the pixels but leave uncache() to the caller, unlike the in-place flips,
// which call it once themselves.
TEST(Drawing, DoesNotUncache) {
  auto image = make_counting(8, 8, 3, Bytes(192, 0));
  draw_line(image.get(), 0, 0, 7, 3, kWhite);
  draw_line_aa(image.get(), 0, 0, 7, 3, kWhite);
  draw_thick_line(image.get(), 0, 0, 7, 3, 2.0f, kWhite);
  draw_rect(image.get(), 1, 1, 3, 3, kWhite);
  fill_rect(image.get(), 1, 1, 3, 3, kWhite);
  EXPECT_EQ(image->uncache_calls, 0);
}

namespace {

// The thick line by its definition: every pixel of the whole bounding box
// gets coverage (r + 0.5) - distance to the segment, limited to 0..1.
void reference_thick_line(Fl_RGB_Image* image, int x0, int y0, int x1, int y1, float width,
                          unsigned colour) {
  const float r = width < 0.2f ? 0.1f : width * 0.5f;
  const float fx0 = float(x0), fy0 = float(y0), fx1 = float(x1), fy1 = float(y1);
  const float a = float(colour & 0xff) * 0.003921569f;
  const float target[3] = {float(colour >> 24), float((colour >> 16) & 0xff),
                           float((colour >> 8) & 0xff)};
  const float dx = fx1 - fx0, dy = fy1 - fy0;
  // Infinite for a zero-length segment; the limits on t below deal with the NaN that follows.
  const float inv = 1.0f / (dx * dx + dy * dy);
  unsigned char* p = reinterpret_cast<unsigned char*>(const_cast<char*>(image->data()[0]));
  // The box loses no pixel: the ends are whole numbers, so the next row or column outside it is at
  // least r + 1 away, past the r + 0.5 where coverage ends.
  const int top = int(std::floor(std::min(fy0, fy1) - r));
  const int bottom = int(std::ceil(std::max(fy0, fy1) + r));
  const int left = int(std::floor(std::min(fx0, fx1) - r));
  const int right = int(std::ceil(std::max(fx0, fx1) + r));
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const float px = float(x) - fx0, py = float(y) - fy0;
      float t = (px * dx + py * dy) * inv;
      // Written as a negated test so that NaN, from 0 * infinity, becomes 1 too. Either end will
      // do then, as both are the same point.
      if (!(t < 1.0f)) t = 1.0f;
      if (!(t > 0.0f)) t = 0.0f;
      const float ex = px - dx * t, ey = py - t * dy;
      float cov = (r + 0.5f) - std::sqrt(ex * ex + ey * ey);
      if (!(cov < 1.0f)) cov = 1.0f;
      if (!(cov > 0.0f)) cov = 0.0f;
      if (cov > 0.0f && x >= 0 && y >= 0 && x < image->w() && y < image->h()) {
        const float f = cov * a;
        // Assumes three channels and rows without padding, so the test must use depth 3 images.
        unsigned char* px3 = p + (y * image->w() + x) * 3;
        for (int n = 0; n < 3; ++n)
          px3[n] = (unsigned char)(float(px3[n]) * (1.0f - f) + target[n] * f);
      }
    }
  }
}

}  // namespace

// Compared byte for byte, so the drawing routine must do its float arithmetic with the same
// results as the reference, whichever pixels it skips.
TEST(DrawThickLine, MatchesTheWholeBoxScan) {
  struct Case { int x0, y0, x1, y1; float width; };
  const Case cases[] = {
      {3, 4, 60, 40, 3.0f},   {60, 2, 5, 45, 7.5f},  {0, 20, 63, 21, 2.0f},
      {-30, 47, 90, 46, 4.0f}, {10, -5, 11, 60, 1.0f}, {32, 24, 32, 24, 9.0f},
      {5, 5, 58, 6, 0.1f},     {-100, -80, 150, 130, 20.0f}, {20, 40, 21, 0, 0.6f},
      {0, 0, 63, 47, 60.0f},
  };
  for (const Case& c : cases) {
    ImagePtr image = make_pattern(64, 48, 3, 5);
    ImagePtr expected = make_pattern(64, 48, 3, 5);
    // AA 0xb0 is a share of about 0.69, so the pattern shows through and a pixel blended twice
    // would differ from the reference.
    draw_thick_line(image.get(), c.x0, c.y0, c.x1, c.y1, c.width, 0x40e0a0b0u);
    reference_thick_line(expected.get(), c.x0, c.y0, c.x1, c.y1, c.width, 0x40e0a0b0u);
    EXPECT_TRUE(same_image(expected.get(), image.get()))
        << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1 << " width " << c.width;
  }
}
