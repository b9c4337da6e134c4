// Crop: rectangles inside, on the edge of and beyond a 4 x 3 image, huge sizes
// that would wrap in 32 bits, and empty sources.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace test_images;

namespace {

// The rectangle copied byte by byte from the source.
Bytes cut(const Fl_RGB_Image* source, uint32_t x, uint32_t y, uint32_t cw, uint32_t ch) {
  const Bytes in = bytes_of(source);
  const int w = source->w(), d = source->d();
  Bytes out;
  for (uint32_t r = y; r < y + ch; ++r) {
    for (uint32_t c = x * d; c < (x + cw) * d; ++c) out.push_back(in[size_t(r) * w * d + c]);
  }
  return out;
}

}  // namespace

TEST(Crop, RectanglesOnFourByThree) {
  struct Case {
    uint32_t x, y, cw, ch;
    bool fits;
  };
  const Case cases[] = {
      {0, 0, 4, 3, true},           // the whole image
      {1, 1, 3, 2, true},           // first pixel is source (1, 1)
      {3, 2, 1, 1, true},           // the last pixel
      {4, 0, 0, 3, true},           // empty, on the right edge
      {0, 3, 4, 0, true},           // empty, on the bottom edge
      {4, 3, 0, 0, true},           // empty, in the corner
      {1, 1, 4, 2, false},          // 1 + 4 > 4
      {0, 1, 4, 3, false},          // 1 + 3 > 3
      {5, 0, 0, 0, false},          // 5 > 4
      {0, 4, 0, 0, false},          // 4 > 3
      {1, 0, UINT32_MAX, 1, false}, // x + cw would wrap in 32 bits
      {0, 2, 1, UINT32_MAX, false},
      {UINT32_MAX, 0, 1, 1, false},
      {0, UINT32_MAX, 1, 1, false},
  };
  for (int d = 1; d <= 4; ++d) {
    ImagePtr source = make_pattern(4, 3, d, 3);
    const Bytes before = bytes_of(source.get());
    for (const Case& c : cases) {
      ImagePtr result(pixops::crop(source.get(), c.x, c.y, c.cw, c.ch));
      const std::string where = "(" + std::to_string(c.x) + "," + std::to_string(c.y) + "," +
                                std::to_string(c.cw) + "," + std::to_string(c.ch) + ") depth " +
                                std::to_string(d);
      if (!c.fits) {
        EXPECT_EQ(result, nullptr) << where;
        continue;
      }
      EXPECT_TRUE(is_owned_result(result.get(), source.get())) << where;
      EXPECT_TRUE(image_is(result.get(), int(c.cw), int(c.ch), d,
                           cut(source.get(), c.x, c.y, c.cw, c.ch)))
          << where;
    }
    EXPECT_EQ(bytes_of(source.get()), before);
  }
}

TEST(Crop, NullAndEmptySources) {
  EXPECT_EQ(pixops::crop(nullptr, 0, 0, 0, 0), nullptr);

  ImagePtr empty = make_image(0, 5, 3, {});
  ImagePtr column(pixops::crop(empty.get(), 0, 0, 0, 5));
  EXPECT_TRUE(is_owned_result(column.get()));
  EXPECT_TRUE(image_is(column.get(), 0, 5, 3, {}));
  EXPECT_EQ(pixops::crop(empty.get(), 0, 0, 1, 1), nullptr);
  EXPECT_EQ(pixops::crop(empty.get(), 1, 0, 0, 0), nullptr);

  // An image without a pixel buffer can still give an empty rectangle, never a copy.
  Fl_RGB_Image bufferless(static_cast<const unsigned char*>(nullptr), 2, 2, 3, 0);
  EXPECT_EQ(pixops::crop(&bufferless, 0, 0, 1, 1), nullptr);
  ImagePtr none(pixops::crop(&bufferless, 1, 1, 0, 1));
  EXPECT_TRUE(image_is(none.get(), 0, 1, 3, {}));
}
