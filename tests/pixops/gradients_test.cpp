// Solid-colour images and gradients: exact bytes, the dither rule and the
// ownership of results.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace pixops;
using namespace test_images;

TEST(SolidImage, ReducesTheColourToTheDepth) {
  struct Case {
    unsigned w, h, depth, colour;
    Bytes pixel;
  };
  const Case cases[] = {
      {2, 2, 1, 0xFFFFFFFF, {255}},
      {2, 2, 1, 0xFFFFFF00, {0}},              // alpha 0 scales the grey to black
      {1, 1, 1, 0x336699FF, {102}},            // opaque: the mean of R, G, B
      {1, 1, 1, 0x33669980, {51}},             // trunc(306 * (128 / 765))
      {1, 1, 2, 0x336699CC, {102, 0xCC}},      // trunc(306 * 0.33333334)
      {3, 1, 3, 0x11223344, {0x11, 0x22, 0x33}},
      {1, 3, 4, 0x11223344, {0x11, 0x22, 0x33, 0x44}},
  };
  for (const Case& c : cases) {
    ImagePtr image(solid_image(c.w, c.h, c.depth, c.colour));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w(), static_cast<int>(c.w));
    EXPECT_EQ(image->h(), static_cast<int>(c.h));
    EXPECT_EQ(image->d(), static_cast<int>(c.depth));
    EXPECT_EQ(image->alloc_array, 1);
    Bytes expected;
    for (unsigned i = 0; i < c.w * c.h; ++i) expected.insert(expected.end(), c.pixel.begin(), c.pixel.end());
    EXPECT_EQ(bytes_of(image.get()), expected) << std::hex << c.colour << " depth " << c.depth;
  }
}

TEST(SolidImage, RefusesEmptySizesAndDepthsOutsideTheModel) {
  EXPECT_EQ(solid_image(0, 4, 3, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(solid_image(4, 0, 3, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(solid_image(4, 4, 0, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(solid_image(4, 4, 5, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(solid_image(0x80000000u, 1, 1, 0xFFFFFFFF), nullptr);
}

// Expected rows computed independently in single precision. The step factor
// sits a hair above 0.1f, so the top row leans past the first colour (0x10
// gives 15) and the bottom row keeps a share of it.
TEST(Gradients, RowsAndColumnsMatchTheSinglePrecisionWeights) {
  struct Case {
    bool vertical;
    int length;
    unsigned c1, c2;
    std::vector<Bytes> lines;
  };
  const Case cases[] = {
      {true, 2, 0x333333FF, 0x151515FF, {{51, 51, 51, 255}, {36, 36, 36, 255}}},
      {true, 7, 0x10FF8040, 0xF0002080,
       {{15, 255, 128, 63}, {47, 218, 114, 73}, {79, 182, 100, 82}, {112, 145, 86, 91},
        {144, 109, 73, 100}, {176, 72, 59, 109}, {208, 36, 45, 118}}},
      // An alpha byte of 0 gives three channels.
      {false, 5, 0xFF000000, 0x00FF00FF,
       {{255, 0, 0}, {204, 50, 0}, {153, 101, 0}, {102, 152, 0}, {51, 203, 0}}},
  };
  for (const Case& c : cases) {
    const int across = 3;
    ImagePtr image(c.vertical ? vertical_gradient(across, c.length, c.c1, c.c2, true)
                              : horizontal_gradient(c.length, across, c.c1, c.c2, true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->alloc_array, 1);
    EXPECT_EQ(image->d(), static_cast<int>(c.lines[0].size()));
    for (int i = 0; i < c.length; ++i)
      for (int j = 0; j < across; ++j)
        EXPECT_EQ(c.vertical ? pixel_at(image.get(), j, i) : pixel_at(image.get(), i, j), c.lines[i])
            << (c.vertical ? "row " : "column ") << i;
  }
}

TEST(Gradients, ZeroSizesGiveEmptyImagesAndNegativeSizesNone) {
  ImagePtr flat(vertical_gradient(0, 300, 0x000000FF, 0xFFFFFFFF, true));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->w(), 0);
  EXPECT_EQ(flat->h(), 300);
  ImagePtr empty(horizontal_gradient(5, 0, 0x000000FF, 0xFFFFFFFF, true));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->h(), 0);
  EXPECT_EQ(vertical_gradient(-1, 10, 0, 0, false), nullptr);
  EXPECT_EQ(vertical_gradient(10, -1, 0, 0, false), nullptr);
}

// Dithering starts at a height of 256 for both directions, whatever the width,
// and takes one rand() draw per pixel.
TEST(Gradients, DitherAppliesFromHeight256AndDrawsOncePerPixel) {
  struct Case {
    bool vertical;
    int w, h;
    bool dithered;
  };
  const Case cases[] = {
      {true, 4, 255, false}, {true, 4, 256, true}, {false, 300, 255, false}, {false, 2, 256, true},
  };
  for (const Case& c : cases) {
    auto make = [&](bool dither) {
      return ImagePtr(c.vertical ? vertical_gradient(c.w, c.h, 0x000000FF, 0xFFFFFFFF, dither)
                                 : horizontal_gradient(c.w, c.h, 0x000000FF, 0xFFFFFFFF, dither));
    };
    const ImagePtr plain = make(false);
    srand(11);
    const ImagePtr noisy = make(true);
    const int after = rand();
    srand(11);
    for (int i = 0; c.dithered && i < c.w * c.h; ++i) rand();
    EXPECT_EQ(after, rand()) << "draws for " << c.w << "x" << c.h;
    EXPECT_EQ(bytes_of(plain.get()) != bytes_of(noisy.get()), c.dithered) << c.w << "x" << c.h;
  }
}

// The noise only lowers a channel, by trunc(share * r / 5120) where r is the
// pixel's draw; a draw of 0 leaves the pixel alone. Checking that against the
// draw sequence proves the order: rows for the vertical gradient, columns for
// the horizontal one.
TEST(Gradients, NoiseFollowsTheDrawOrder) {
  for (const bool vertical : {true, false}) {
    const int w = 3, h = 300;
    const unsigned top = 0x00000000, bottom = 0xFFFFFF00;
    const ImagePtr plain(vertical ? vertical_gradient(w, h, top, bottom, false)
                                  : horizontal_gradient(w, h, top, bottom, false));
    srand(5);
    const ImagePtr noisy(vertical ? vertical_gradient(w, h, top, bottom, true)
                                  : horizontal_gradient(w, h, top, bottom, true));
    srand(5);
    std::vector<int> draw(static_cast<size_t>(w) * h);
    for (int k = 0; k < w * h; ++k) {
      const int r = rand() % 256;
      const int x = vertical ? k % w : k / h;
      const int y = vertical ? k / w : k % h;
      draw[static_cast<size_t>(y) * w + x] = r;
    }
    int checked = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int base = pixel_at(plain.get(), x, y)[0];
        const int value = pixel_at(noisy.get(), x, y)[0];
        const int r = draw[static_cast<size_t>(y) * w + x];
        // The second colour's share at this line, 255 * m, times r / 5120.
        const float m = vertical ? 1.0f - (h - y) / float(h) : 1.0f - (w - x) / float(w);
        const int drop = base - value;
        EXPECT_GE(drop, 0);
        EXPECT_NEAR(drop, 255.0f * m * r / 5120.0f, 1.01f) << x << "," << y;
        if (r == 0) {
          EXPECT_EQ(drop, 0);
        }
        ++checked;
      }
    EXPECT_EQ(checked, w * h);
  }
}

// The keyboard window's backdrop: four channels, the alpha carries the noise.
TEST(Gradients, BackdropIsFourChannelsWithNoisyAlpha) {
  const ImagePtr backdrop(vertical_gradient(940, 395, 0x333333ff, 0x151515ff, true));
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->w(), 940);
  EXPECT_EQ(backdrop->h(), 395);
  EXPECT_EQ(backdrop->d(), 4);
  int alpha_below_255 = 0;
  for (int x = 0; x < 940; ++x) {
    const Bytes top = pixel_at(backdrop.get(), x, 0);
    EXPECT_GE(top[0], 48);
    EXPECT_LE(top[0], 51);
    const Bytes bottom = pixel_at(backdrop.get(), x, 394);
    EXPECT_LE(bottom[0], 21);
    EXPECT_GE(bottom[0], 19);
    if (bottom[3] < 255) ++alpha_below_255;
    EXPECT_GE(bottom[3], 255 - 13);
  }
  EXPECT_GT(alpha_below_255, 800);
}
