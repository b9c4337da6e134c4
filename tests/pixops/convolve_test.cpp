// Convolution kernels and filters: wrap-around, visiting order, limits, alpha.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace pixops;
using namespace test_images;

namespace {

// A kernel record owned by the test, filled through init_kernel.
struct Kernel {
  ConvolutionKernel k{};
  Kernel(unsigned width, unsigned height, std::vector<float> weights, float factor = 1.0f,
         float bias = 0.0f) {
    init_kernel(&k, width, height, factor, bias, weights.data());
  }
  ~Kernel() { delete[] k.matrix; }
  const ConvolutionKernel* get() const { return &k; }
};

struct PresetPtr {
  ConvolutionKernel* k;
  explicit PresetPtr(const char* name) : k(kernel_preset(name)) {}
  ~PresetPtr() { release_kernel(&k); }
};

Bytes copy_with(const Fl_RGB_Image* image, const ConvolutionKernel* kernel) {
  ImagePtr out(convolve(image, kernel));
  EXPECT_TRUE(is_owned_result(out.get(), image));
  return out ? bytes_of(out.get()) : Bytes();
}

Bytes in_place_with(const Bytes& source, int w, int h, int d, const ConvolutionKernel* kernel) {
  auto image = make_counting(w, h, d, source);
  EXPECT_TRUE(convolve_in_place(image.get(), kernel));
  EXPECT_EQ(image->uncache_calls, 0);
  return bytes_of(image.get());
}

}  // namespace

TEST(Convolve, IdentityKernelReproducesEveryDepth) {
  Kernel identity(1, 1, {1.0f});
  for (int d = 1; d <= 4; ++d) {
    ImagePtr source = make_pattern(7, 5, d, d);
    const Bytes before = bytes_of(source.get());
    EXPECT_EQ(copy_with(source.get(), identity.get()), before) << "depth " << d;
    EXPECT_EQ(bytes_of(source.get()), before) << "source changed";
    EXPECT_EQ(in_place_with(before, 7, 5, d, identity.get()), before) << "depth " << d;
  }
}

// Single-tap kernels move the picture; taps beyond an edge wrap to the other
// side, and the anchor is (width / 2, height / 2).
TEST(Convolve, CopyWrapsAroundTheTorus) {
  struct Case {
    unsigned kw, kh;
    std::vector<float> weights;
    int ox, oy;  // result(x, y) = source(x + ox, y + oy), wrapped
  };
  const Case cases[] = {
      {3, 1, {1, 0, 0}, -1, 0},       {3, 1, {0, 0, 1}, 1, 0},
      {4, 1, {1, 0, 0, 0}, -2, 0},    {4, 1, {0, 0, 0, 1}, 1, 0},
      {1, 3, {1, 0, 0}, 0, -1},       {1, 4, {0, 0, 0, 1}, 0, 1},
      {2, 2, {1, 0, 0, 0}, -1, -1},   {3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 1},
      {9, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0}, -4, 0},  // wider than the image
  };
  const int w = 5, h = 4, d = 3;
  ImagePtr source = make_pattern(w, h, d, 7);
  const Bytes src = bytes_of(source.get());
  for (const Case& c : cases) {
    Kernel kernel(c.kw, c.kh, c.weights);
    const Bytes out = copy_with(source.get(), kernel.get());
    ASSERT_EQ(out.size(), src.size());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int sx = ((x + c.ox) % w + w) % w, sy = ((y + c.oy) % h + h) % h;
        ASSERT_EQ(pixel_of(out, w, d, x, y), pixel_of(src, w, d, sx, sy))
            << c.kw << "x" << c.kh << " at " << x << "," << y;
      }
    }
  }
}

// In place, pixels are visited column by column (top to bottom inside a
// column) and a tap on a visited pixel reads its new value.
TEST(Convolve, InPlaceReadsPixelsAlreadyVisited) {
  const int w = 5, h = 4, d = 1;
  const Bytes src = pattern_bytes(w * h, 3);
  auto expect_rule = [&](const Bytes& out, auto source_of, const char* what) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int sx = 0, sy = 0;
        source_of(x, y, &sx, &sy);
        ASSERT_EQ(out[y * w + x], src[sy * w + sx]) << what << " at " << x << "," << y;
      }
    }
  };

  // Left neighbour: column 0 takes the last column, which then spreads right.
  Kernel left(3, 1, {1, 0, 0});
  expect_rule(in_place_with(src, w, h, d, left.get()),
              [&](int, int y, int* sx, int* sy) { *sx = w - 1, *sy = y; }, "left");

  // Right neighbour: a plain shift, except that the last column reads column 0
  // after it was rewritten, i.e. the source's column 1.
  Kernel right(3, 1, {0, 0, 1});
  expect_rule(in_place_with(src, w, h, d, right.get()),
              [&](int x, int y, int* sx, int* sy) { *sx = x == w - 1 ? 1 : x + 1, *sy = y; },
              "right");

  // Pixel above: row 0 reads the unvisited last row, which then spreads down.
  Kernel up(1, 3, {1, 0, 0});
  expect_rule(in_place_with(src, w, h, d, up.get()),
              [&](int x, int, int* sx, int* sy) { *sx = x, *sy = h - 1; }, "up");

  // Lower-left neighbour: the whole left column is already new, so the chain
  // runs back diagonally to column w - 1 of the source.
  Kernel diagonal(3, 3, {0, 0, 0, 0, 0, 0, 1, 0, 0});
  expect_rule(in_place_with(src, w, h, d, diagonal.get()),
              [&](int x, int y, int* sx, int* sy) { *sx = w - 1, *sy = (x + y + 1) % h; },
              "lower-left");
}

TEST(Convolve, PresetsOnUniformImages) {
  struct Case {
    const char* name;
    unsigned char from, to;
  };
  const Case cases[] = {
      {"blur", 100, 96},     {"blurmore", 100, 100}, {"sharpen", 100, 100},
      {"sharpenmore", 100, 100}, {"blur", 255, 244},  {"blurmore", 255, 255},
      {"sharpen", 255, 255}, {"sharpenmore", 255, 255},
  };
  for (const Case& c : cases) {
    PresetPtr preset(c.name);
    for (int size : {1, 6}) {  // 1 x 1: every tap wraps onto the one pixel
      ImagePtr image = make_image(size, size, 3, Bytes(size * size * 3, c.from));
      EXPECT_EQ(copy_with(image.get(), preset.k), Bytes(size * size * 3, c.to))
          << c.name << " on " << int(c.from) << ", " << size << "x" << size;
    }
  }
}

TEST(Convolve, PresetRecords) {
  struct Case {
    const char* name;
    unsigned width, height;
    float factor, weight_sum;
  };
  const Case cases[] = {{"blur", 3, 3, 0.8f, 1.2f},
                        {"blurmore", 5, 5, 0.05f, 20.0f},
                        {"sharpen", 3, 3, 1.0f, 1.0f},
                        {"sharpenmore", 3, 3, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    PresetPtr preset(c.name);
    ASSERT_NE(preset.k, nullptr);
    EXPECT_EQ(preset.k->width, c.width) << c.name;
    EXPECT_EQ(preset.k->height, c.height) << c.name;
    EXPECT_EQ(preset.k->count, c.width * c.height) << c.name;
    EXPECT_EQ(preset.k->factor, c.factor) << c.name;
    EXPECT_EQ(preset.k->bias, 0.0f) << c.name;
    float sum = 0;
    for (unsigned i = 0; i < preset.k->count; ++i) sum += preset.k->matrix[i];
    EXPECT_NEAR(sum, c.weight_sum, 1e-5) << c.name;
  }
  for (const char* name : {"Blur", "blur ", "", "sharpen2", static_cast<const char*>(nullptr)}) {
    PresetPtr preset(name);
    ASSERT_NE(preset.k, nullptr);
    EXPECT_EQ(preset.k->width, 0);
    EXPECT_EQ(preset.k->height, 0);
    EXPECT_EQ(preset.k->count, 0);
    EXPECT_EQ(preset.k->factor, 0.0f);
    EXPECT_EQ(preset.k->matrix, nullptr);
    ImagePtr image = make_pattern(3, 3, 3);
    EXPECT_EQ(convolve(image.get(), preset.k), nullptr);
    EXPECT_FALSE(convolve_in_place(image.get(), preset.k));
  }
  release_kernel(nullptr);
  ConvolutionKernel* none = nullptr;
  release_kernel(&none);
}

// Sum * factor + bias is limited to 0..255 (NaN as 0) and truncated.
TEST(Convolve, LimitsAndTruncation) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    unsigned char pixel;
    float weight, factor, bias;
    unsigned char expected;
  };
  const Case cases[] = {
      {200, 2.0f, 1.0f, 0.0f, 255},       // above 255
      {200, -1.0f, 1.0f, 0.0f, 0},        // negative
      {0, 1.0f, 1.0f, 127.99f, 127},      // just below 128
      {255, 0.5f, 1.0f, 0.0f, 127},       // 127.5 truncates
      {10, 1.0f, nan, 0.0f, 0},           // not a number
      {10, inf, 1.0f, 0.0f, 255},
      {0, inf, 1.0f, 0.0f, 0},            // 0 * inf is NaN
      {77, 0.0f, 1.0f, 255.0f, 255},      // bias alone
      {100, 1.0f, 0.5f, 3.0f, 53},
  };
  for (const Case& c : cases) {
    Kernel kernel(1, 1, {c.weight}, c.factor, c.bias);
    ImagePtr image = make_image(1, 1, 1, {c.pixel});
    EXPECT_EQ(copy_with(image.get(), kernel.get()), Bytes{c.expected})
        << int(c.pixel) << " * " << c.weight << " * " << c.factor << " + " << c.bias;
  }

  // A dark pixel in a bright area under "sharpenmore" goes to 0, the rest to 255.
  PresetPtr sharpen_more("sharpenmore");
  Bytes spot(25, 255);
  spot[12] = 0;
  ImagePtr image = make_image(5, 5, 1, spot);
  EXPECT_EQ(copy_with(image.get(), sharpen_more.k), spot);
}

TEST(Convolve, AlphaIsNeverFiltered) {
  Kernel white(3, 3, std::vector<float>(9, 0.0f), 1.0f, 255.0f);
  for (int d = 1; d <= 4; ++d) {
    const Bytes src = pattern_bytes(6 * 4 * d, 11);
    const bool alpha = d == 2 || d == 4;
    Bytes expected(src.size(), 255);
    if (alpha) {
      for (size_t p = d - 1; p < src.size(); p += d) expected[p] = src[p];
    }
    ImagePtr image = make_image(6, 4, d, src);
    EXPECT_EQ(copy_with(image.get(), white.get()), expected) << "depth " << d;
    EXPECT_EQ(in_place_with(src, 6, 4, d, white.get()), expected) << "depth " << d;
  }
}

// The record holds width * height in 8 bits: sizes it cannot hold are refused
// and leave the record as it was, so count always matches the sizes.
TEST(Convolve, InitKernelRefusesSizesTheRecordCannotHold) {
  const std::vector<float> weights(256 * 2, 1.0f);
  struct Case {
    unsigned width, height;
    bool accepted;
  };
  const Case cases[] = {{15, 15, true},  {255, 1, true},  {1, 255, true}, {15, 17, true},
                        {16, 16, false}, {256, 1, false}, {1, 256, false}, {0, 3, false},
                        {3, 0, false},   {65536, 1, false}, {128, 2, false}};
  float sentinel = 0;
  for (const Case& c : cases) {
    ConvolutionKernel k{7, 9, 2.0f, 3.0f, 63, &sentinel};
    init_kernel(&k, c.width, c.height, 0.5f, 1.0f, weights.data());
    if (c.accepted) {
      EXPECT_EQ(k.width, c.width);
      EXPECT_EQ(k.height, c.height);
      EXPECT_EQ(k.count, c.width * c.height);
      EXPECT_EQ(k.factor, 0.5f);
      EXPECT_EQ(k.bias, 1.0f);
      ASSERT_NE(k.matrix, &sentinel);
      EXPECT_EQ(k.matrix[k.count - 1], 1.0f);
      delete[] k.matrix;
    } else {
      EXPECT_EQ(k.width, 7) << c.width << "x" << c.height;
      EXPECT_EQ(k.height, 9);
      EXPECT_EQ(k.count, 63);
      EXPECT_EQ(k.factor, 2.0f);
      EXPECT_EQ(k.matrix, &sentinel);
    }
  }
  ConvolutionKernel k{};
  init_kernel(&k, 3, 3, 1.0f, 0.0f, nullptr);
  EXPECT_EQ(k.matrix, nullptr);
  EXPECT_EQ(k.count, 0);
  init_kernel(nullptr, 3, 3, 1.0f, 0.0f, weights.data());
}

TEST(Convolve, RefusedInputsChangeNothing) {
  Kernel kernel(3, 3, std::vector<float>(9, 1.0f));
  const Bytes src = pattern_bytes(4 * 4 * 3);
  auto image = make_counting(4, 4, 3, src);
  float weights[4] = {1, 1, 1, 1};
  // Hand-built records: count disagreeing with the sizes would make the filter
  // read beyond the matrix, so they are refused like an empty record.
  const ConvolutionKernel bad[] = {
      {3, 3, 1.0f, 0.0f, 4, weights},
      {2, 2, 1.0f, 0.0f, 0, weights},
      {0, 2, 1.0f, 0.0f, 4, weights},
      {2, 2, 1.0f, 0.0f, 4, nullptr},
  };
  for (const ConvolutionKernel& k : bad) {
    EXPECT_EQ(convolve(image.get(), &k), nullptr);
    EXPECT_FALSE(convolve_in_place(image.get(), &k));
  }
  EXPECT_EQ(convolve(image.get(), nullptr), nullptr);
  EXPECT_FALSE(convolve_in_place(image.get(), nullptr));
  EXPECT_EQ(convolve(nullptr, kernel.get()), nullptr);
  EXPECT_FALSE(convolve_in_place(nullptr, kernel.get()));
  EXPECT_EQ(bytes_of(image.get()), src);

  unsigned char pixel[3] = {1, 2, 3};
  Fl_RGB_Image empty(pixel, 0, 4, 3, 0);
  EXPECT_EQ(convolve(&empty, kernel.get()), nullptr);
  EXPECT_FALSE(convolve_in_place(&empty, kernel.get()));
}
