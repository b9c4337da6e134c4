// The shared test helpers themselves: comparisons must catch differences and
// the counting image must see every uncache() call.
#include "support/test_images.h"

#include <gtest/gtest.h>

using namespace test_images;

TEST(TestImages, SameImageSeesShapeAndByteDifferences) {
  ImagePtr a = make_image(2, 1, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(same_image(a.get(), a.get()));
  EXPECT_TRUE(image_is(a.get(), 2, 1, 3, {1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(image_is(a.get(), 2, 1, 3, {1, 2, 3, 4, 5, 7}));
  EXPECT_FALSE(image_is(a.get(), 1, 2, 3, {1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(same_image(a.get(), nullptr));
}

TEST(TestImages, CountingImageCountsUncache) {
  auto image = make_counting_pattern(3, 2, 4);
  EXPECT_EQ(image->uncache_calls, 0);
  Fl_RGB_Image* base = image.get();
  base->uncache();
  EXPECT_EQ(image->uncache_calls, 1);
  EXPECT_EQ(bytes_of(image.get()), pattern_bytes(24));
  EXPECT_TRUE(is_owned_result(image.get()));
}
