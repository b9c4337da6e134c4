// Free rotation: frame sizes, sampling bounds, direction and refusals.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace pixops;
using namespace test_images;

TEST(Rotate, FrameSizes) {
  struct Case {
    int w, h;
    float angle;
    int frame_w, frame_h;
  };
  const Case cases[] = {
      {10, 10, 45.0f, 16, 16}, {3, 3, 30.0f, 5, 5},   {100, 50, 90.0f, 52, 101},
      {100, 50, 0.0f, 100, 50}, {1, 1, 0.0f, 1, 1},   {7, 3, -30.0f, 9, 7},
      {0, 5, 0.0f, 0, 5},
  };
  for (const Case& c : cases) {
    unsigned char spare[4] = {};
    Fl_RGB_Image empty(spare, c.w, c.h, 3, 0);
    ImagePtr source = c.w > 0 ? make_pattern(c.w, c.h, 3) : nullptr;
    ImagePtr out(rotate(source ? source.get() : &empty, c.angle));
    ASSERT_TRUE(is_owned_result(out.get(), source.get()));
    EXPECT_EQ(out->w(), c.frame_w) << c.w << "x" << c.h << " at " << c.angle;
    EXPECT_EQ(out->h(), c.frame_h) << c.w << "x" << c.h << " at " << c.angle;
    EXPECT_EQ(out->d(), 3);
  }
}

// At 0 degrees every pixel is copied except the last column and row, whose
// source positions lie outside the sampling area.
TEST(Rotate, ZeroDegreesCopiesAllButTheLastColumnAndRow) {
  for (int d = 1; d <= 4; ++d) {
    const int w = 9, h = 6;
    ImagePtr source = make_pattern(w, h, d, d);
    const Bytes src = bytes_of(source.get());
    Bytes expected(src.size(), 0);
    for (int y = 0; y + 1 < h; ++y)
      for (int x = 0; x + 1 < w; ++x)
        for (int k = 0; k < d; ++k) expected[(y * w + x) * d + k] = src[(y * w + x) * d + k];
    ImagePtr out(rotate(source.get(), 0.0f));
    EXPECT_TRUE(image_is(out.get(), w, h, d, expected)) << "depth " << d;
    EXPECT_EQ(bytes_of(source.get()), src);
  }
  ImagePtr one = make_image(1, 1, 3, {9, 9, 9});
  ImagePtr out(rotate(one.get(), 0.0f));
  EXPECT_TRUE(image_is(out.get(), 1, 1, 3, {0, 0, 0}));
}

// Positive angles turn clockwise on screen: a mark at the top edge ends up at
// the right edge after a quarter turn.
TEST(Rotate, PositiveAnglesTurnClockwise) {
  const int n = 21;
  Bytes src(n * n, 0);
  for (int y = 1; y < 4; ++y)
    for (int x = 9; x < 12; ++x) src[y * n + x] = 255;
  ImagePtr source = make_image(n, n, 1, src);
  ImagePtr out(rotate(source.get(), 90.0f));
  ASSERT_NE(out, nullptr);
  const Bytes b = bytes_of(out.get());
  long sum_x = 0, sum_y = 0, mass = 0;
  for (int y = 0; y < out->h(); ++y)
    for (int x = 0; x < out->w(); ++x) {
      sum_x += long(b[y * out->w() + x]) * x;
      sum_y += long(b[y * out->w() + x]) * y;
      mass += b[y * out->w() + x];
    }
  ASSERT_GT(mass, 0);
  EXPECT_GT(sum_x / mass, out->w() * 3 / 4);
  EXPECT_NEAR(double(sum_y) / mass, out->h() / 2.0, 2.0);
}

// Alpha is interpolated like colour; uncovered pixels are transparent black.
TEST(Rotate, UniformRgbaStaysUniformInsideAndClearOutside) {
  const int w = 40, h = 24;
  Bytes src;
  for (int i = 0; i < w * h; ++i) src.insert(src.end(), {10, 20, 30, 200});
  ImagePtr source = make_image(w, h, 4, src);
  ImagePtr out(rotate(source.get(), 30.0f));
  ASSERT_NE(out, nullptr);
  const Bytes b = bytes_of(out.get());
  size_t covered = 0;
  for (size_t p = 0; p < b.size(); p += 4) {
    const Bytes pixel(b.begin() + p, b.begin() + p + 4);
    if (pixel == Bytes{0, 0, 0, 0}) continue;
    ASSERT_EQ(pixel, (Bytes{10, 20, 30, 200})) << "pixel " << p / 4;
    ++covered;
  }
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0, 0, 0, 0}));  // a frame corner
  EXPECT_GT(covered, size_t(w * h * 8 / 10));
  EXPECT_LE(covered, size_t(w * h));
}

TEST(Rotate, RefusesWhatHasNoResult) {
  ImagePtr source = make_pattern(4, 4, 3);
  EXPECT_EQ(rotate(nullptr, 10.0f), nullptr);
  for (float angle : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
    EXPECT_EQ(rotate(source.get(), angle), nullptr) << angle;

  // A frame wider than an image can be; the source is never read.
  unsigned char spare[4] = {};
  Fl_RGB_Image huge(spare, INT_MAX - 1, INT_MAX - 1, 4, 0);
  EXPECT_EQ(rotate(&huge, 45.0f), nullptr);
  // A frame of possible sides but more bytes than any allocation can hold.
  Fl_RGB_Image wide(spare, 1500000000, 1500000000, 4, 0);
  EXPECT_EQ(rotate(&wide, 45.0f), nullptr);
}
