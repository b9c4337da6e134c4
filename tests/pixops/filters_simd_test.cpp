// The vector paths of the convolution and the free rotation give the scalar
// bytes: random images of several sizes and depths, kernels and angles.
#include "convolve_internal.h"
#include "cpu_features_internal.h"
#include "pixops/pixops.h"
#include "rotate_internal.h"
#include "support/test_images.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace pixops;
using namespace test_images;

namespace {

// Each test runs one image through the same filter twice, once on a path from
// runnable_vector_paths and once on Path::scalar, and accepts no tolerance between the two
// results. The convolution test shares one list of kernels across all paths, sizes and depths,
// while the rotation test varies the angle instead. The first mismatch ends the test, and its
// message names the path, the image shape and the kernel size or angle.
struct Size {
  int w, h;
};
const Size kSizes[] = {{1, 1}, {2, 2}, {3, 2}, {5, 7}, {17, 5}, {33, 19}, {64, 3}, {7, 64}};

}  // namespace

TEST(FiltersSimd, ConvolutionMatchesScalar) {
  // The fixed seed gives the same weights on every run of a build, so a mismatch can be
  // reproduced.
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> weight(-2.0f, 3.0f);
  struct Shape {
    unsigned kw, kh;
  };
  // Even sides put the anchor off centre: width 4 has two taps before it and one after. 255 x 1 is
  // the largest count init_kernel accepts, and its taps wrap around even the 64-pixel-wide image.
  const Shape shapes[] = {{1, 1}, {3, 3}, {5, 5}, {2, 3}, {4, 4}, {7, 1}, {1, 9}, {15, 15}, {255, 1}};
  std::vector<ConvolutionKernel*> kernels;
  for (const char* name : {"blur", "blurmore", "sharpen", "sharpenmore"})
    kernels.push_back(kernel_preset(name));
  for (const Shape& s : shapes) {
    // Indices 1, 7, 13 become -0 and 4, 10, 16 become +0; a 1 x 1 kernel keeps its random weight.
    std::vector<float> weights(s.kw * s.kh);
    // Some taps are +0 or -0, which the vector path may skip.
    for (size_t i = 0; i < weights.size(); ++i)
      weights[i] = i % 3 == 1 ? (i % 2 ? -0.0f : 0.0f) : weight(random);
    ConvolutionKernel* k = new ConvolutionKernel{};
    // The factor falls between 0.05 and 0.55 and the bias between -40 and 60.
    init_kernel(k, s.kw, s.kh, 0.25f + weight(random) * 0.1f, weight(random) * 20.0f,
                weights.data());
    kernels.push_back(k);
  }
  for (detail::Path path : runnable_vector_paths()) {
    for (const Size& size : kSizes) {
      for (int d = 1; d <= 4; ++d) {
        ImagePtr image = make_pattern(size.w, size.h, d, size.w * 7 + d);
        for (ConvolutionKernel* k : kernels) {
          ImagePtr vector(detail::convolve_on_path(path, image.get(), k));
          ImagePtr scalar(detail::convolve_on_path(detail::Path::scalar, image.get(), k));
          ASSERT_TRUE(same_image(scalar.get(), vector.get()))
              << detail::path_name(path) << " " << size.w << "x" << size.h << "x" << d
              << " kernel " << int(k->width) << "x" << int(k->height);
        }
      }
    }
  }
  // The loop variable is a reference because release_kernel takes the pointer's address.
  for (ConvolutionKernel*& k : kernels) release_kernel(&k);
}

TEST(FiltersSimd, RotationMatchesScalar) {
  // Includes quarter turns, a negative angle and more than a full turn: 1234.5 is three turns plus
  // 154.5 degrees.
  const float angles[] = {0.0f, 1.0f, 30.0f, 45.0f, 90.0f, -17.3f, 180.0f, 270.0f, 359.9f, 1234.5f};
  std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
  sizes.push_back({301, 117});
  for (detail::Path path : runnable_vector_paths()) {
    for (const Size& size : sizes) {
      for (int d = 1; d <= 4; ++d) {
        ImagePtr image = make_pattern(size.w, size.h, d, size.h * 13 + d);
        for (float angle : angles) {
          ImagePtr vector(detail::rotate_on_path(path, image.get(), angle));
          ImagePtr scalar(detail::rotate_on_path(detail::Path::scalar, image.get(), angle));
          ASSERT_TRUE(same_image(scalar.get(), vector.get()))
              << detail::path_name(path) << " " << size.w << "x" << size.h << "x" << d << " at "
              << angle;
        }
      }
    }
  }
}
