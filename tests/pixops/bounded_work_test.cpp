// Operations whose work follows the image, not the arguments: lines walk
// only their part on the image and the smoothed polygon renders only the
// part of its canvas that lands on the image. The pixels must be those of
// the whole walk or the whole canvas, which these tests compute the slow way.
#include "draw_line_internal.h"
#include "pixops/pixops.h"
#include "support/slow_references.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace pixops;
using namespace test_images;

namespace {

float summed_one_by_one(float m, float g, uint64_t steps) {
  for (uint64_t i = 0; i < steps; ++i) m = m + g;
  return m;
}

// Spacing of the floats around x.
float spacing(float x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

TEST(RepeatedSum, EqualsAddingOneStepAtATime) {
  std::mt19937 random(19);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  for (int round = 0; round < 20000; ++round) {
    const float m = static_cast<float>(std::ldexp(uniform(-1, 1), int(uniform(-30, 26))));
    float g = static_cast<float>(std::ldexp(uniform(-1, 1), int(uniform(-40, 3))));
    // Every third case an odd number of half spacings: the sums tie.
    if (round % 3 == 0) g = spacing(m) * (0.5f + float(int(uniform(0, 4)))) * (g < 0 ? -1 : 1);
    const uint64_t steps = static_cast<uint64_t>(uniform(0, round % 50 == 0 ? 2e6 : 3000));
    const float expected = summed_one_by_one(m, g, steps);
    const float got = detail::repeated_sum(m, g, steps);
    ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
        << "m=" << m << " g=" << g << " steps=" << steps << ": " << got << " vs " << expected;
  }
}

TEST(RepeatedSum, StopsWhereTheSumStopsMoving) {
  // Below half a spacing the sum never moves, however many steps.
  EXPECT_EQ(detail::repeated_sum(5.0f, 2e-7f, UINT64_MAX), 5.0f);
  EXPECT_TRUE(std::isnan(detail::repeated_sum(NAN, 1.0f, 10)));
  EXPECT_EQ(detail::repeated_sum(1e38f, 1e38f, UINT64_MAX), INFINITY);
}

// Lines that cross a 24 x 20 image from far away, through its middle.
struct FarLine {
  int x0, y0, x1, y1;
};

std::vector<FarLine> far_lines() {
  std::mt19937 random(5);
  std::vector<FarLine> lines = {{-1000000, 5, 20, 7},     {3, -1048576, 9, 1048000},
                                {-700000, -350001, 30, 12}, {INT_MIN / 2048, 10, 12, 10},
                                {12, 3, -999999, 3},       {-524288, 524300, 600000, -600000}};
  for (int i = 0; i < 40; ++i) {
    const double angle = std::uniform_real_distribution<double>(0, 6.283)(random);
    const double reach = std::ldexp(1.0, std::uniform_int_distribution<int>(4, 20)(random));
    const int cx = std::uniform_int_distribution<int>(0, 23)(random);
    const int cy = std::uniform_int_distribution<int>(0, 19)(random);
    lines.push_back({cx + int(reach * std::cos(angle)), cy + int(reach * std::sin(angle)),
                     cx - int(reach * 0.7 * std::cos(angle)), cy - int(reach * 0.3 * std::sin(angle))});
  }
  return lines;
}

TEST(ClippedLines, HardLinesHitWhatTheWholeWalkHits) {
  constexpr int w = 24, h = 20;
  for (const FarLine& l : far_lines()) {
    // A colour whose repeated blending shows how often each pixel was hit.
    ImagePtr image = make_image(w, h, 1, Bytes(w * h, 0));
    draw_line(image.get(), l.x0, l.y0, l.x1, l.y1, 0xffffff40u);
    ImagePtr expected = make_image(w, h, 1, Bytes(w * h, 0));
    slow::line_points(l.x0, l.y0, l.x1, l.y1, [&](int64_t x, int64_t y) {
      if (x >= 0 && y >= 0 && x < w && y < h) fill_rect(expected.get(), int(x), int(y), 1, 1, 0xffffff40u);
    });
    EXPECT_TRUE(same_image(expected.get(), image.get()))
        << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
  }
}

TEST(ClippedLines, AntiAliasedLinesCoverWhatTheWholeWalkCovers) {
  constexpr int w = 24, h = 20;
  for (const FarLine& l : far_lines()) {
    ImagePtr image = make_image(w, h, 1, Bytes(w * h, 0));
    draw_line_aa(image.get(), l.x0, l.y0, l.x1, l.y1, 0xffffffffu);
    // Opaque white over black: p -> trunc(p (1 - f) + 255 f), f the coverage.
    Bytes expected(w * h, 0);
    const float opacity = 255.0f * 0.003921569f;
    slow::aa_points(l.x0, l.y0, l.x1, l.y1, [&](int64_t x, int64_t y, float c) {
      if (!(c > 0) || x < 0 || y < 0 || x >= w || y >= h) return;
      unsigned char& p = expected[y * w + x];
      const float f = c * opacity;
      p = static_cast<unsigned char>(static_cast<float>(p) * (1.0f - f) + 255.0f * f);
    });
    EXPECT_TRUE(image_is(image.get(), w, h, 1, expected))
        << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
  }
}

TEST(ClippedLines, EndPointsThatDifferOnlyBeyondFloatPrecisionDrawTheFirstOne) {
  // 16777217 and 16777216 are one float: the gradient is 0 / 0. On an image
  // that tall the walk crosses the image with rows that are no numbers.
  constexpr int h = (1 << 24) + 4;
  ImagePtr image = make_image(1, h, 1, Bytes(h, 0));
  draw_line_aa(image.get(), 0, (1 << 24) + 1, 0, 1 << 24, 0xffffffffu);
  const Bytes pixels = bytes_of(image.get());
  EXPECT_EQ(pixels[1 << 24], 255);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), h - 1);
}

TEST(SmoothPolygon, RendersOnlyWhatLandsOnTheImageWithTheWholeCanvasPixels) {
  std::mt19937 random(22);
  auto coordinate = [&] { return std::uniform_int_distribution<int>(-150, 260)(random); };
  const unsigned colours[] = {0xff8020ffu, 0x2080ff80u, 0x40ff4000u, 0xffffff01u};
  for (int round = 0; round < 40; ++round) {
    std::vector<Point> points(3 + round % 5);
    for (Point& p : points) p = {coordinate(), coordinate()};
    const int depth = 3 + round % 2;
    const unsigned colour = colours[round % 4];
    ImagePtr image = make_pattern(40, 30, depth, uint32_t(round));
    ImagePtr expected = make_image(40, 30, depth, bytes_of(image.get()));
    fill_polygon_smooth(image.get(), points.data(), unsigned(points.size()), colour);
    slow::smooth_polygon(expected.get(), points, colour);
    EXPECT_TRUE(same_image(expected.get(), image.get())) << "round " << round;
  }
}

// The pixels a smoothed fill may change: within four of the points' bounds
// (the canvas lands one pixel up and left, the bilinear window and the
// scaling reach a little further).
size_t changed_away_from(const Fl_RGB_Image* before, const Fl_RGB_Image* after, int left, int top,
                         int right, int bottom) {
  const Bytes a = bytes_of(before), b = bytes_of(after);
  const int d = before->d();
  size_t changed = 0;
  for (int y = 0; y < before->h(); ++y)
    for (int x = 0; x < before->w(); ++x) {
      if (x >= left - 4 && x <= right + 4 && y >= top - 4 && y <= bottom + 4) continue;
      const size_t at = (size_t(y) * before->w() + x) * d;
      for (int c = 0; c < d; ++c) changed += a[at + c] != b[at + c];
    }
  return changed;
}

// A 50 x 60 triangle near the far corner of an RGBA image whose pixels are
// partly fully transparent: nothing away from it changes (a transparent pixel
// once took the fill's colour, others lost a level), and what it covers has
// the bytes of the whole canvas rendered.
TEST(SmoothPolygon, ChangesOnlyThePixelsThePolygonReaches) {
  const int side = 1024;
  for (const int depth : {3, 4}) {
    ImagePtr image = make_pattern(side, side, depth, 7);
    if (depth == 4) {
      unsigned char* p = reinterpret_cast<unsigned char*>(const_cast<char*>(image->data()[0]));
      for (size_t i = 0; i < size_t(side) * side; i += 3) p[i * 4 + 3] = 0;
    }
    ImagePtr before = make_image(side, side, depth, bytes_of(image.get()));
    const std::vector<Point> triangle = {{900, 900}, {950, 900}, {925, 960}};
    fill_polygon_smooth(image.get(), triangle.data(), 3, 0x3080c0ffu);
    EXPECT_EQ(changed_away_from(before.get(), image.get(), 900, 900, 950, 960), 0u) << "depth " << depth;
    slow::smooth_polygon(before.get(), triangle, 0x3080c0ffu);
    EXPECT_TRUE(same_image(before.get(), image.get())) << "depth " << depth;
  }
}

}  // namespace
