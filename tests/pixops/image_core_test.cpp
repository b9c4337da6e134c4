// The shared image model: owning results, checked byte counts, discard_image.
#include "image_core_internal.h"
#include "owned_array_internal.h"
#include "pixops/pixops.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using namespace pixops;

TEST(ImageCore, WrapOwnedOwnsItsBuffer) {
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(2, 3, 4);
  ASSERT_NE(buffer, nullptr);
  const unsigned char* bytes = buffer.get();
  Fl_RGB_Image* image = detail::wrap_owned(std::move(buffer), 2, 3, 4);
  EXPECT_EQ(image->w(), 2);
  EXPECT_EQ(image->h(), 3);
  EXPECT_EQ(image->d(), 4);
  EXPECT_EQ(image->alloc_array, 1);
  EXPECT_EQ(detail::pixels(image), bytes);
  discard_image(&image);
  EXPECT_EQ(image, nullptr);
  discard_image(&image);
  discard_image(nullptr);
}

TEST(ImageCore, ByteCountRefusesWhatDoesNotFit) {
  struct Case { size_t w, h, d; bool ok; size_t bytes; };
  // A zero side gives a valid count of 0. The product may pass 32 bits (65536 * 65536 * 4 = 2^34),
  // but a side of INT32_MAX + 1 is refused although 2^31 bytes would fit in size_t.
  const Case cases[] = {
      {0, 5, 3, true, 0},
      {3, 2, 4, true, 24},
      {65536, 65536, 4, true, size_t(1) << 34},
      {size_t(INT32_MAX) + 1, 1, 1, false, 0},
      {SIZE_MAX, 2, 1, false, 0},
  };
  for (const Case& c : cases) {
    size_t bytes = 0;
    EXPECT_EQ(detail::byte_count(c.w, c.h, c.d, &bytes), c.ok) << c.w << "x" << c.h;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
  EXPECT_EQ(detail::alloc_pixels(size_t(INT32_MAX) + 1, 1, 1), nullptr);
}

// A count of elements no array can hold gives an empty handle, not the
// exception some compilers' non-throwing new-expressions still raise for it.
TEST(ImageCore, ArraysTooLargeToHoldAreNullHandles) {
  const size_t too_many = SIZE_MAX / 4;
  EXPECT_EQ(detail::new_array<double>(too_many), nullptr);
  EXPECT_EQ(detail::new_zeroed_array<double>(too_many), nullptr);
  EXPECT_FALSE(detail::OwnedArray<double>(too_many).ok());
  EXPECT_EQ(detail::alloc_bytes(SIZE_MAX), nullptr);
  EXPECT_TRUE(detail::OwnedArray<double>(16).ok());
  const std::unique_ptr<double[]> zeros = detail::new_zeroed_array<double>(16);
  ASSERT_NE(zeros, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(zeros[i], 0.0);
}

TEST(ImageCore, UsableRejectsNullAndEmpty) {
  unsigned char pixel[3] = {1, 2, 3};
  Fl_RGB_Image one(pixel, 1, 1, 3, 0);
  Fl_RGB_Image empty(pixel, 0, 1, 3, 0);
  EXPECT_TRUE(detail::usable(&one));
  EXPECT_FALSE(detail::usable(&empty));
  EXPECT_FALSE(detail::usable(nullptr));

  // A line length equal to the row size is still packed; any padding is not.
  unsigned char rows[16] = {};
  // Two 3-byte pixels make a 6-byte row. A line length of 8 adds 2 bytes of padding a row, and the
  // 16 bytes hold both padded rows.
  Fl_RGB_Image exact(rows, 2, 2, 3, 6);
  Fl_RGB_Image padded(rows, 2, 2, 3, 8);
  EXPECT_TRUE(detail::usable(&exact));
  EXPECT_FALSE(detail::usable(&padded));
}

// FLTK 1.4 images can be drawn at another size than their pixels have: w()
// and h() then describe more or fewer pixels than the buffer holds. (FLTK 1.3
// images have one size.)
#if FL_API_VERSION >= 10400
TEST(ImageCore, ImagesDrawnAtAnotherSizeAreRefused) {
  unsigned char pixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<unsigned char> before(pixels, pixels + sizeof pixels);
  for (int size : {4, 1}) {
    SCOPED_TRACE(size);
    Fl_RGB_Image image(pixels, 2, 2, 3);
    // The 0 drops the proportions and the 1 allows enlarging; without the 1 the 4x4 case would
    // keep its 2x2 size.
    image.scale(size, size, 0, 1);
    ASSERT_EQ(image.w(), size);
    EXPECT_FALSE(detail::usable(&image));
    EXPECT_EQ(flip_horizontal(&image), nullptr);
    EXPECT_EQ(crop(&image, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(rescale(&image, 3, 3, lanczos3), nullptr);
    EXPECT_FALSE(flip_vertical_in_place(&image));
    // No result is checked here, so the byte comparison below shows that nothing was written. At
    // size 4, going by w() and h() would touch 48 bytes of a 12-byte buffer.
    fill_rect(&image, 0, 0, size, size, 0xff0000ff);
    EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + sizeof pixels), before);
  }
}
#endif

TEST(ImageCore, NewOwnedMakesOwningImagesOrNull) {
  Fl_RGB_Image* image = detail::new_owned(3, 0, 2);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w(), 3);
  EXPECT_EQ(image->h(), 0);
  EXPECT_EQ(image->alloc_array, 1);
  discard_image(&image);
  // A zero height, as above, still gives an image; a negative side gives null.
  EXPECT_EQ(detail::new_owned(-1, 2, 3), nullptr);
}

TEST(ImageCore, AlphaRule) {
  const int channels[] = {1, 1, 3, 3};
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(detail::colour_channels(d), channels[d - 1]) << d;
}
