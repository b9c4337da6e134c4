// rescale and the shrink-and-enlarge blur: kernel choice, refusals, the worked
// blur row, the intermediate size for small sides, and the in-place form.
#include "pixops/pixops.h"

#include "image_core_internal.h"
#include "pixops/resize_engine.h"
#include "support/test_images.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

using namespace pixops;
using namespace test_images;

namespace {

// Checks rescale and the resample_blur pair against images made directly with ResizeEngine, or
// against rows worked out by hand. The blur is a bilinear shrink followed by a B-spline
// enlargement to the original size, so the tests rebuild both steps through this helper. Results
// come back as raw pointers and are put in an ImagePtr at once, where null means a refusal. The
// in-place form is compared with the result of the copying form.
ImagePtr engine_resize(GenericFilter* filter, const Fl_RGB_Image* source, unsigned w, unsigned h) {
  ResizeEngine engine(filter);
  return ImagePtr(engine.resize(source, w, h));
}

}  // namespace

TEST(Rescale, FilterValuesChooseTheirKernels) {
  BoxFilter box;
  BilinearFilter bilinear;
  BicubicFilter bicubic;
  Lanczos3Filter lanczos;
  BSplineFilter bspline;
  // The position is the filter number passed to rescale, so the order matters: 3 is Lanczos and 4
  // the B-spline.
  GenericFilter* const by_value[] = {&box, &bilinear, &bicubic, &lanczos, &bspline};
  // Going from 11 x 8 to 17 x 5 enlarges one side and shrinks the other, so each kernel is tried
  // both ways.
  ImagePtr source = make_pattern(11, 8, 3, 5);
  for (unsigned filter = 0; filter < 5; ++filter) {
    ImagePtr ours(rescale(source.get(), 17, 5, filter));
    ImagePtr expected = engine_resize(by_value[filter], source.get(), 17, 5);
    EXPECT_TRUE(same_image(expected.get(), ours.get())) << filter;
  }
  EXPECT_EQ(ResampleFilter::box, 0u);
  EXPECT_EQ(ResampleFilter::bspline, 4u);
}

TEST(Rescale, SameSizeIsACopyAndFilterFiveIsRefused) {
  ImagePtr source = make_pattern(6, 4, 4, 9);
  for (unsigned filter = 0; filter < 5; ++filter) {
    ImagePtr copy(rescale(source.get(), 6, 4, filter));
    EXPECT_TRUE(is_owned_result(copy.get(), source.get())) << filter;
    EXPECT_TRUE(same_image(source.get(), copy.get())) << filter;
  }
  // The size is unchanged here, so the filter number must be checked before the plain copy is
  // made.
  EXPECT_FALSE(ImagePtr(rescale(source.get(), 6, 4, 5)));
  EXPECT_FALSE(ImagePtr(rescale(source.get(), 3, 2, 5)));
  EXPECT_FALSE(ImagePtr(rescale(source.get(), 0, 4, 1)));
  EXPECT_FALSE(ImagePtr(rescale(source.get(), 6, 0, 1)));
  EXPECT_FALSE(ImagePtr(rescale(nullptr, 6, 4, 1)));
  unsigned char pixel[3] = {1, 2, 3};
  Fl_RGB_Image empty(pixel, 0, 1, 3, 0);
  EXPECT_FALSE(ImagePtr(rescale(&empty, 6, 4, 1)));
}

TEST(ResampleBlur, HalfBlackHalfWhiteWithFactorTwo) {
  Bytes row = {0, 0, 0, 0, 255, 255, 255, 255};
  Bytes bytes;
  for (int y = 0; y < 8; ++y) bytes.insert(bytes.end(), row.begin(), row.end());
  ImagePtr source = make_image(8, 8, 1, bytes);

  // The intermediate image: 4 x 4 with rows 0, 32, 223, 255.
  BilinearFilter bilinear;
  // Halving weighs the four nearest sources 1/8, 3/8, 3/8, 1/8. Output 1 sees one white pixel, 255
  // / 8 = 32; output 2 sees all but 1/8 white, 223.
  ImagePtr small = engine_resize(&bilinear, source.get(), 4, 4);
  for (int y = 0; y < 4; ++y) {
    const uint8_t* p = pixops::detail::pixels(small.get()) + y * 4;
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{0, 32, 223, 255}));
  }

  ImagePtr blurred(resample_blur(source.get(), 2));
  ASSERT_TRUE(blurred);
  // The row mirrors around the edge: 3 + 252, 11 + 244, 35 + 220 and 91 + 164 all make 255.
  const Bytes expected_row = {3, 11, 35, 91, 164, 220, 244, 252};
  Bytes expected;
  for (int y = 0; y < 8; ++y)
    expected.insert(expected.end(), expected_row.begin(), expected_row.end());
  EXPECT_EQ(bytes_of(blurred.get()), expected);
}

TEST(ResampleBlur, SidesShorterThanTheFactorBecomeTen) {
  ImagePtr source = make_pattern(4, 100, 3, 12);
  BilinearFilter bilinear;
  BSplineFilter bspline;
  // Width 4 is below the factor 8 and becomes 10; height 100 / 8 is cut to 12.
  ImagePtr small = engine_resize(&bilinear, source.get(), 10, 12);
  ImagePtr expected = engine_resize(&bspline, small.get(), 4, 100);
  ImagePtr blurred(resample_blur(source.get(), 8));
  EXPECT_TRUE(same_image(expected.get(), blurred.get()));

  // A width clamped to 1 would be the obvious alternative, so the pattern must tell the two apart.
  ImagePtr one_wide = engine_resize(&bilinear, source.get(), 1, 12);
  ImagePtr wrong = engine_resize(&bspline, one_wide.get(), 4, 100);
  EXPECT_NE(bytes_of(blurred.get()), bytes_of(wrong.get()));
}

TEST(ResampleBlur, FactorsZeroAndOneCopy) {
  ImagePtr source = make_pattern(7, 5, 2, 3);
  for (unsigned factor : {0u, 1u}) {
    ImagePtr blurred(resample_blur(source.get(), factor));
    EXPECT_TRUE(is_owned_result(blurred.get(), source.get())) << factor;
    EXPECT_TRUE(same_image(source.get(), blurred.get())) << factor;
  }
}

// Factor 40 exceeds both sides, 13 and 22, and factor 1 takes the copy path; a flat image must
// survive both unchanged.
TEST(ResampleBlur, KeepsSizeDepthAndUniformity) {
  for (int depth = 1; depth <= 4; ++depth) {
    for (unsigned factor : {1u, 2u, 3u, 5u, 8u, 40u}) {
      ImagePtr source = make_image(13, 22, depth, Bytes(byte_size(13, 22, depth), 77));
      ImagePtr blurred(resample_blur(source.get(), factor));
      EXPECT_TRUE(same_image(source.get(), blurred.get())) << depth << " " << factor;
    }
  }
  EXPECT_FALSE(ImagePtr(resample_blur(nullptr, 2)));
}

TEST(ResampleBlurInPlace, RewritesThePixelsAndUncaches) {
  for (unsigned factor : {0u, 1u, 3u}) {
    // The expected result is computed from a separate image because the call overwrites its input.
    ImagePtr reference = make_pattern(9, 6, 4, 21);
    ImagePtr expected(resample_blur(reference.get(), factor));
    std::unique_ptr<CountingImage> image = make_counting(9, 6, 4, bytes_of(reference.get()));
    EXPECT_TRUE(resample_blur_in_place(image.get(), factor));
    // Factors 0 and 1 leave the pixels as they were but still uncache once.
    EXPECT_EQ(image->uncache_calls, 1);
    EXPECT_TRUE(same_image(expected.get(), image.get())) << factor;
  }
}

// A refusal returns false before uncache is reached.
TEST(ResampleBlurInPlace, RefusalsLeaveTheImageAlone) {
  EXPECT_FALSE(resample_blur_in_place(nullptr, 2));
  CountingImage empty(0, 1, 3, {});
  EXPECT_FALSE(resample_blur_in_place(&empty, 2));
  EXPECT_EQ(empty.uncache_calls, 0);
}
