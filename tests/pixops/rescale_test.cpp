// rescale and the shrink-and-enlarge blur: kernel choice, refusals, the worked
// blur row, the intermediate size for small sides, and the in-place form.
#include "pixops/pixops.h"

#include "pixops/image_core.h"
#include "pixops/resize_engine.h"
#include "resample_fixtures.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

using namespace pixops;
using namespace resample_test;

namespace {

// Counts uncache() calls, which in-place operations must make.
class CountingImage : public Fl_RGB_Image {
 public:
  CountingImage(const uchar* bits, int w, int h, int d) : Fl_RGB_Image(bits, w, h, d, 0) {}
  void uncache() override {
    ++uncached;
    Fl_RGB_Image::uncache();
  }
  int uncached = 0;
};

Image engine_resize(GenericFilter* filter, const Fl_RGB_Image* source, unsigned w, unsigned h) {
  ResizeEngine engine(filter);
  return Image(engine.resize(source, w, h));
}

}  // namespace

TEST(Rescale, FilterValuesChooseTheirKernels) {
  BoxFilter box;
  BilinearFilter bilinear;
  BicubicFilter bicubic;
  Lanczos3Filter lanczos;
  BSplineFilter bspline;
  GenericFilter* const by_value[] = {&box, &bilinear, &bicubic, &lanczos, &bspline};
  Image source = random_image(11, 8, 3, 5);
  for (unsigned filter = 0; filter < 5; ++filter) {
    Image ours(rescale(source.get(), 17, 5, filter));
    Image expected = engine_resize(by_value[filter], source.get(), 17, 5);
    ASSERT_TRUE(ours);
    EXPECT_EQ(bytes_of(ours.get()), bytes_of(expected.get())) << filter;
  }
  EXPECT_EQ(ResampleFilter::box, 0u);
  EXPECT_EQ(ResampleFilter::bspline, 4u);
}

TEST(Rescale, SameSizeIsACopyAndFilterFiveIsRefused) {
  Image source = random_image(6, 4, 4, 9);
  for (unsigned filter = 0; filter < 5; ++filter) {
    Image copy(rescale(source.get(), 6, 4, filter));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->data()[0], source->data()[0]);
    EXPECT_EQ(bytes_of(copy.get()), bytes_of(source.get()));
  }
  EXPECT_FALSE(Image(rescale(source.get(), 6, 4, 5)));
  EXPECT_FALSE(Image(rescale(source.get(), 3, 2, 5)));
  EXPECT_FALSE(Image(rescale(source.get(), 0, 4, 1)));
  EXPECT_FALSE(Image(rescale(source.get(), 6, 0, 1)));
  EXPECT_FALSE(Image(rescale(nullptr, 6, 4, 1)));
  unsigned char pixel[3] = {1, 2, 3};
  Fl_RGB_Image empty(pixel, 0, 1, 3, 0);
  EXPECT_FALSE(Image(rescale(&empty, 6, 4, 1)));
}

TEST(ResampleBlur, HalfBlackHalfWhiteWithFactorTwo) {
  Bytes row = {0, 0, 0, 0, 255, 255, 255, 255};
  Bytes bytes;
  for (int y = 0; y < 8; ++y) bytes.insert(bytes.end(), row.begin(), row.end());
  Image source = make_image(bytes, 8, 8, 1);

  // The intermediate image: 4 x 4 with rows 0, 32, 223, 255.
  BilinearFilter bilinear;
  Image small = engine_resize(&bilinear, source.get(), 4, 4);
  for (int y = 0; y < 4; ++y) {
    const uint8_t* p = pixops::detail::pixels(small.get()) + y * 4;
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{0, 32, 223, 255}));
  }

  Image blurred(resample_blur(source.get(), 2));
  ASSERT_TRUE(blurred);
  const Bytes expected_row = {3, 11, 35, 91, 164, 220, 244, 252};
  Bytes expected;
  for (int y = 0; y < 8; ++y) expected.insert(expected.end(), expected_row.begin(), expected_row.end());
  EXPECT_EQ(bytes_of(blurred.get()), expected);
}

TEST(ResampleBlur, SidesShorterThanTheFactorBecomeTen) {
  Image source = random_image(4, 100, 3, 12);
  BilinearFilter bilinear;
  BSplineFilter bspline;
  Image small = engine_resize(&bilinear, source.get(), 10, 12);
  Image expected = engine_resize(&bspline, small.get(), 4, 100);
  Image blurred(resample_blur(source.get(), 8));
  ASSERT_TRUE(blurred);
  EXPECT_EQ(blurred->w(), 4);
  EXPECT_EQ(blurred->h(), 100);
  EXPECT_EQ(bytes_of(blurred.get()), bytes_of(expected.get()));

  Image one_wide = engine_resize(&bilinear, source.get(), 1, 12);
  Image wrong = engine_resize(&bspline, one_wide.get(), 4, 100);
  EXPECT_NE(bytes_of(blurred.get()), bytes_of(wrong.get()));
}

TEST(ResampleBlur, FactorsZeroAndOneCopy) {
  Image source = random_image(7, 5, 2, 3);
  for (unsigned factor : {0u, 1u}) {
    Image blurred(resample_blur(source.get(), factor));
    ASSERT_TRUE(blurred);
    EXPECT_NE(blurred->data()[0], source->data()[0]);
    EXPECT_EQ(bytes_of(blurred.get()), bytes_of(source.get())) << factor;
  }
}

TEST(ResampleBlur, KeepsSizeDepthAndUniformity) {
  for (int depth = 1; depth <= 4; ++depth) {
    for (unsigned factor : {1u, 2u, 3u, 5u, 8u, 40u}) {
      Image source = uniform_image(13, 22, depth, 77);
      Image blurred(resample_blur(source.get(), factor));
      ASSERT_TRUE(blurred);
      EXPECT_EQ(blurred->w(), 13);
      EXPECT_EQ(blurred->h(), 22);
      EXPECT_EQ(blurred->d(), depth);
      EXPECT_EQ(bytes_of(blurred.get()), bytes_of(source.get())) << depth << " " << factor;
    }
  }
  EXPECT_FALSE(Image(resample_blur(nullptr, 2)));
}

TEST(ResampleBlurInPlace, RewritesThePixelsAndUncaches) {
  for (unsigned factor : {0u, 1u, 3u}) {
    Image reference = random_image(9, 6, 4, 21);
    Image expected(resample_blur(reference.get(), factor));
    Bytes bytes = bytes_of(reference.get());
    CountingImage image(bytes.data(), 9, 6, 4);
    EXPECT_TRUE(resample_blur_in_place(&image, factor));
    EXPECT_EQ(image.uncached, 1);
    EXPECT_EQ(bytes, bytes_of(expected.get())) << factor;
  }
}

TEST(ResampleBlurInPlace, RefusalsLeaveTheImageAlone) {
  EXPECT_FALSE(resample_blur_in_place(nullptr, 2));
  Bytes bytes = {1, 2, 3};
  CountingImage empty(bytes.data(), 0, 1, 3);
  EXPECT_FALSE(resample_blur_in_place(&empty, 2));
  EXPECT_EQ(empty.uncached, 0);
  EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
}
