// Operations whose work follows the image, not the arguments: lines walk
// only their part on the image and the smoothed polygon renders only the
// part of its canvas that lands on the image. The pixels must be those of
// the whole walk or the whole canvas, which these tests compute the slow way.
#include "paint_internal.h"
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// The walks as first described, over every step, each pixel clipped alone.
void reference_line(std::vector<int>* hits, int w, int h, int64_t x0, int64_t y0, int64_t x1,
                    int64_t y1) {
  auto plot = [&](int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < w && y < h) ++(*hits)[y * w + x];
  };
  const int64_t adx = std::llabs(x1 - x0), ady = std::llabs(y1 - y0);
  if (ady < adx) {
    int64_t x = x0 > x1 ? x0 : x1, y = x0 > x1 ? y0 : y1;
    const int64_t step = y >= (x0 > x1 ? y1 : y0) ? 1 : -1;
    for (int64_t k = 0, d = 2 * ady - adx; k <= adx; ++k, --x) {
      plot(x, y);
      if (d >= 0) y -= step, d += 2 * (ady - adx);
      else d += 2 * ady;
    }
  } else {
    int64_t x = y1 >= y0 ? x0 : x1, y = y1 >= y0 ? y0 : y1;
    const int64_t step = (y1 >= y0 ? x1 : x0) < x ? -1 : 1;
    for (int64_t k = 0, d = 2 * adx - ady; k <= ady; ++k, ++y) {
      plot(x, y);
      if (d >= 0) x += step, d += 2 * (adx - ady);
      else d += 2 * adx;
    }
  }
}

// Wu's walk blending opaque white into a black depth-1 buffer, each pixel
// clipped alone: p -> trunc(p (1 - f) + 255 f) with f = coverage * opacity.
void reference_aa(Bytes* grey, int w, int h, int x0, int y0, int x1, int y1) {
  const float opacity = 255.0f * 0.003921569f;
  auto plot = [&](int64_t x, int64_t y, float c) {
    if (!(c > 0) || x < 0 || y < 0 || x >= w || y >= h) return;
    unsigned char& p = (*grey)[y * w + x];
    const float f = c * opacity;
    p = static_cast<unsigned char>(static_cast<float>(p) * (1.0f - f) + 255.0f * f);
  };
  const float dx = float(x1) - float(x0), dy = float(y1) - float(y0);
  const bool x_major = std::fabs(dx) > std::fabs(dy);
  const bool forward = x_major ? x1 >= x0 : !(y1 < y0);
  const int64_t a = x_major ? (forward ? x0 : x1) : (forward ? y0 : y1);
  const int64_t b = x_major ? (forward ? x1 : x0) : (forward ? y1 : y0);
  const int64_t minor = x_major ? (forward ? y0 : y1) : (forward ? x0 : x1);
  const float g = x_major ? dy / dx : dx / dy;
  auto put = [&](int64_t major, int64_t across, float c) {
    x_major ? plot(major, across, c) : plot(across, major, c);
  };
  put(a, minor, 1.0f);
  float m = float(minor) + g;
  for (int64_t i = a + 1; i <= b; ++i, m = m + g) {
    const float j = std::floor(m);
    put(i, int64_t(j), (j - m) + 1.0f);
    put(i, int64_t(j) + 1, m - j);
  }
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
    std::vector<int> hits(w * h, 0);
    reference_line(&hits, w, h, l.x0, l.y0, l.x1, l.y1);
    ImagePtr expected = make_image(w, h, 1, Bytes(w * h, 0));
    for (int p = 0; p < w * h; ++p)
      for (int k = 0; k < hits[p]; ++k) fill_rect(expected.get(), p % w, p / w, 1, 1, 0xffffff40u);
    EXPECT_TRUE(same_image(expected.get(), image.get()))
        << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
  }
}

TEST(ClippedLines, AntiAliasedLinesCoverWhatTheWholeWalkCovers) {
  constexpr int w = 24, h = 20;
  for (const FarLine& l : far_lines()) {
    ImagePtr image = make_image(w, h, 1, Bytes(w * h, 0));
    draw_line_aa(image.get(), l.x0, l.y0, l.x1, l.y1, 0xffffffffu);
    Bytes expected(w * h, 0);
    reference_aa(&expected, w, h, l.x0, l.y0, l.x1, l.y1);
    EXPECT_TRUE(image_is(image.get(), w, h, 1, expected))
        << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
  }
}

// The smoothed fill the long way: the whole supersampled canvas, filled,
// rescaled and merged with the public operations.
void reference_smooth(Fl_RGB_Image* image, const std::vector<Point>& points, unsigned colour) {
  int64_t min_x = points[0].x, min_y = points[0].y, max_x = min_x, max_y = min_y;
  for (const Point& p : points) {
    min_x = std::min<int64_t>(min_x, p.x), max_x = std::max<int64_t>(max_x, p.x);
    min_y = std::min<int64_t>(min_y, p.y), max_y = std::max<int64_t>(max_y, p.y);
  }
  const int64_t origin_x = std::min<int64_t>(min_x, 0), origin_y = std::min<int64_t>(min_y, 0);
  const int canvas_w = int(float(max_x - origin_x + 1) * 1.8f);
  const int canvas_h = int(float(max_y - origin_y + 1) * 1.8f);
  ImagePtr canvas = make_image(canvas_w, canvas_h, 4, Bytes(byte_size(canvas_w, canvas_h, 4), 0));
  std::vector<Point> scaled;
  for (const Point& p : points)
    scaled.push_back({int32_t(float(p.x - origin_x) * 1.8f), int32_t(float(p.y - origin_y) * 1.8f)});
  fill_polygon(canvas.get(), scaled.data(), unsigned(scaled.size()), colour);
  ImagePtr small(rescale(canvas.get(), unsigned(float(canvas_w) * 0.5555556f),
                         unsigned(float(canvas_h) * 0.5555556f), bilinear));
  ASSERT_TRUE(small);
  merge_over_buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(image->data()[0])),
                    image->w(), image->h(), image->d(), small.get(), int(origin_x - 1),
                    int(origin_y - 1), 1.0f);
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
    reference_smooth(expected.get(), points, colour);
    EXPECT_TRUE(same_image(expected.get(), image.get())) << "round " << round;
  }
}

}  // namespace
