// The convolution on every path gives the bytes of the ordered double sum
// that defines it, and its vector path gives the scalar bytes: random images
// of several sizes and depths and kernels of every form.
#include "convolve_internal.h"
#include "paths_internal.h"
#include "pixops/pixops.h"
#include "support/test_images.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

using namespace pixops;
using namespace test_images;

namespace {

struct Size {
  int w, h;
};
const Size kSizes[] = {{1, 1}, {2, 2}, {3, 2}, {5, 7}, {17, 5}, {33, 19}, {64, 3}, {7, 64}};

// The kernels compared: the presets, random float weights (some +0 and -0),
// and kernels the integer form takes or must leave to the double form.
std::vector<ConvolutionKernel*> test_kernels() {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> weight(-2.0f, 3.0f);
  struct Shape {
    unsigned kw, kh;
  };
  const Shape shapes[] = {{1, 1}, {3, 3}, {5, 5}, {2, 3}, {4, 4}, {7, 1}, {1, 9}, {15, 15}, {255, 1}};
  std::vector<ConvolutionKernel*> kernels;
  for (const char* name : {"blur", "blurmore", "sharpen", "sharpenmore"})
    kernels.push_back(kernel_preset(name));
  for (const Shape& s : shapes) {
    std::vector<float> weights(s.kw * s.kh);
    for (size_t i = 0; i < weights.size(); ++i)
      weights[i] = i % 3 == 1 ? (i % 2 ? -0.0f : 0.0f) : weight(random);
    ConvolutionKernel* k = new ConvolutionKernel{};
    init_kernel(k, s.kw, s.kh, 0.25f + weight(random) * 0.1f, weight(random) * 20.0f,
                weights.data());
    kernels.push_back(k);
  }
  struct Fixed {
    float centre, side, corner, factor, bias;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Fixed fixed[] = {
      {16, 14, 14, 1.0f / 128, 0},     // 255 * 128: the largest sums 16 bits hold
      {17, 14, 14, 1.0f / 128, 0},     // one step more: the double form
      {-16, -14, -14, -1.0f / 128, 0},  // the same below 0
      {-17, -14, -14, 1, 0},
      {0.25f, -0.5f, 0.125f, 1, 0},  // multiples of 2^-3
      {3, -1, 2, 2, -7},           // whole scale and bias
      {3, -1, 2, 0.3f, 0},         // a scale that is not whole
      {3, -1, 2, 1, 0.5f},         // a bias that is not whole
      {1, 0x1p-20f, 0, 1, 0},      // steps too far apart for 16 bits
      {3 * 0x1p-130f, -0x1p-129f, 0, 0x1p127f, 40},  // subnormal weights
      {5, -1, 0, nan, 0},
      {5, -1, 0, inf, 0},
      {5, -1, 0, -inf, 0},
      {5, -1, 0, 1, nan},
      {1, 1, 1, 0, 300},
      {0, 0, 0, 1e30f, 7},  // no taps: a scale too large for 16 bits
  };
  for (const Fixed& f : fixed) {
    const float weights[9] = {f.corner, f.side, f.corner, f.side, f.centre,
                              f.side,   f.corner, f.side, f.corner};
    ConvolutionKernel* k = new ConvolutionKernel{};
    init_kernel(k, 3, 3, f.factor, f.bias, weights);
    kernels.push_back(k);
  }
  return kernels;
}

// The definition, tap by tap: the sum over kernel columns (outer) and rows
// (inner) of byte * weight in double, zero weights included, then times
// factor plus bias, limited and truncated; alpha copied.
Bytes ordered_convolution(const Fl_RGB_Image* image, const ConvolutionKernel& k) {
  const int w = image->w(), h = image->h(), d = image->d();
  const int nc = d == 2 || d == 4 ? d - 1 : d;
  const Bytes in = bytes_of(image);
  Bytes out = in;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < nc; ++c) {
        double sum = 0.0;
        for (int i = 0; i < k.width; ++i) {
          for (int j = 0; j < k.height; ++j) {
            const int sx = ((x + i - k.width / 2) % w + w) % w;
            const int sy = ((y + j - k.height / 2) % h + h) % h;
            sum += static_cast<double>(in[(size_t(sy) * w + sx) * d + c]) *
                   static_cast<double>(k.matrix[j * k.width + i]);
          }
        }
        double v = sum * static_cast<double>(k.factor) + static_cast<double>(k.bias);
        if (!(v >= 0.0)) v = 0.0;
        if (v > 255.0) v = 255.0;
        out[(size_t(y) * w + x) * d + c] = static_cast<unsigned char>(static_cast<int>(v));
      }
    }
  }
  return out;
}

}  // namespace

TEST(ConvolvePaths, EveryPathGivesTheOrderedSum) {
  std::vector<ConvolutionKernel*> kernels = test_kernels();
  std::vector<detail::Path> paths = {detail::Path::scalar};
  for (detail::Path path : runnable_vector_paths()) paths.push_back(path);
  // Patterns, and all-255 and 0/255 stripes for the largest sums of either sign.
  std::vector<ImagePtr> images;
  for (int d = 1; d <= 4; ++d) images.push_back(make_pattern(37, 5, d, d));
  images.push_back(make_image(33, 3, 3, Bytes(33 * 3 * 3, 255)));
  Bytes stripes(40 * 4 * 3);
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 3) % 2 ? 255 : 0;
  images.push_back(make_image(40, 4, 3, stripes));
  for (detail::Path path : paths) {
    for (const ImagePtr& image : images) {
      for (ConvolutionKernel* k : kernels) {
        ImagePtr out(detail::convolve_on_path(path, image.get(), k));
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(bytes_of(out.get()), ordered_convolution(image.get(), *k))
            << detail::path_name(path) << " " << image->w() << "x" << image->h() << "x"
            << image->d() << " kernel " << int(k->width) << "x" << int(k->height) << " factor "
            << k->factor << " bias " << k->bias;
      }
    }
  }
  for (ConvolutionKernel*& k : kernels) release_kernel(&k);
}

TEST(ConvolvePaths, MatchesScalar) {
  std::vector<ConvolutionKernel*> kernels = test_kernels();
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
  for (ConvolutionKernel*& k : kernels) release_kernel(&k);
}
