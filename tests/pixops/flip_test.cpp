// Flips and quarter turns: exact pixel mappings at every depth, the in-place
// flips, and refusal of null and empty images.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace test_images;

namespace {

using CopyOp = Fl_RGB_Image* (*)(const Fl_RGB_Image*);
using InPlaceOp = bool (*)(Fl_RGB_Image*);

// Where result pixel (x, y) comes from in a w x h source.
struct Source {
  int x, y;
};
using Mapping = std::function<Source(int x, int y, int w, int h)>;

struct Turn {
  const char* name;
  CopyOp op;
  bool swaps_sides;
  Mapping from;
};

const Turn kTurns[] = {
    {"flip_vertical", pixops::flip_vertical, false,
     [](int x, int y, int, int h) { return Source{x, h - 1 - y}; }},
    {"flip_horizontal", pixops::flip_horizontal, false,
     [](int x, int y, int w, int) { return Source{w - 1 - x, y}; }},
    {"rotate_90", pixops::rotate_90, true,
     [](int x, int y, int, int h) { return Source{y, h - 1 - x}; }},
    {"rotate_180", pixops::rotate_180, false,
     [](int x, int y, int w, int h) { return Source{w - 1 - x, h - 1 - y}; }},
    {"rotate_270", pixops::rotate_270, true,
     [](int x, int y, int w, int) { return Source{w - 1 - y, x}; }},
};

// The result a mapping gives, built pixel by pixel.
ImagePtr reference(const Fl_RGB_Image* source, const Turn& turn) {
  const int w = source->w(), h = source->h(), d = source->d();
  const int out_w = turn.swaps_sides ? h : w;
  const int out_h = turn.swaps_sides ? w : h;
  const Bytes in = bytes_of(source);
  Bytes out(byte_size(out_w, out_h, d));
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      const Source s = turn.from(x, y, w, h);
      for (int c = 0; c < d; ++c) {
        out[(size_t(y) * out_w + x) * d + c] = in[(size_t(s.y) * w + s.x) * d + c];
      }
    }
  }
  return make_image(out_w, out_h, d, out);
}

// A 3 x 2 image whose pixel k (1..6, rows 1 2 3 / 4 5 6) holds bytes 10k + c,
// so every channel, alpha included, says which pixel it belongs to.
Bytes numbered(const std::vector<int>& ids, int depth) {
  Bytes bytes;
  for (int id : ids) {
    for (int c = 0; c < depth; ++c) bytes.push_back(static_cast<unsigned char>(10 * id + c));
  }
  return bytes;
}

}  // namespace

TEST(Flip, ThreeByTwoExamplesAtEveryDepth) {
  struct Case {
    CopyOp op;
    int w, h;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {pixops::rotate_90, 2, 3, {4, 1, 5, 2, 6, 3}},
      {pixops::rotate_270, 2, 3, {3, 6, 2, 5, 1, 4}},
      {pixops::rotate_180, 3, 2, {6, 5, 4, 3, 2, 1}},
      {pixops::flip_vertical, 3, 2, {4, 5, 6, 1, 2, 3}},
      {pixops::flip_horizontal, 3, 2, {3, 2, 1, 6, 5, 4}},
  };
  // Depth 5 is outside the usual four and takes the general pixel size path.
  for (int d = 1; d <= 5; ++d) {
    ImagePtr source = make_image(3, 2, d, numbered({1, 2, 3, 4, 5, 6}, d));
    for (const Case& c : cases) {
      ImagePtr result(c.op(source.get()));
      EXPECT_TRUE(is_owned_result(result.get(), source.get()));
      EXPECT_TRUE(image_is(result.get(), c.w, c.h, d, numbered(c.ids, d))) << "depth " << d;
    }
    EXPECT_TRUE(image_is(source.get(), 3, 2, d, numbered({1, 2, 3, 4, 5, 6}, d)));
  }
}

TEST(Flip, MappingsHoldAcrossTilesAndOddSizes) {
  // Sizes straddle the tile edge of the quarter turns and have odd sides, so
  // middle rows and columns must stay put.
  const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {67, 131}, {128, 64}, {130, 3}};
  for (int d = 1; d <= 4; ++d) {
    for (const auto& size : sizes) {
      ImagePtr source = make_pattern(size[0], size[1], d, d);
      const Bytes before = bytes_of(source.get());
      for (const Turn& turn : kTurns) {
        ImagePtr result(turn.op(source.get()));
        ImagePtr expected = reference(source.get(), turn);
        EXPECT_TRUE(same_image(expected.get(), result.get()))
            << turn.name << " " << size[0] << "x" << size[1] << "x" << d;
      }
      EXPECT_EQ(bytes_of(source.get()), before);
    }
  }
}

TEST(Flip, InPlaceFlipsEqualCopiesAndUncacheOnce) {
  struct Pair {
    CopyOp copy;
    InPlaceOp in_place;
  };
  const Pair pairs[] = {{pixops::flip_vertical, pixops::flip_vertical_in_place},
                        {pixops::flip_horizontal, pixops::flip_horizontal_in_place}};
  // Rows longer than the in-place chunks of every depth.
  const int sizes[][2] = {{1, 1}, {5, 4}, {4, 5}, {33, 17}, {2000, 3}, {9001, 2}};
  for (int d = 1; d <= 5; ++d) {
    for (const auto& size : sizes) {
      for (const Pair& pair : pairs) {
        auto image = make_counting_pattern(size[0], size[1], d, 7);
        ImagePtr copy(pair.copy(image.get()));
        EXPECT_TRUE(pair.in_place(image.get()));
        EXPECT_TRUE(same_image(copy.get(), image.get())) << size[0] << "x" << size[1] << "x" << d;
        EXPECT_EQ(image->uncache_calls, 1);
      }
    }
  }
}

// Depth 5000: the pixels do not fit the in-place chunk buffer at all.
TEST(Flip, HugePixelsFlipInPlace) {
  auto image = make_counting_pattern(3, 2, 5000);
  ImagePtr copy(pixops::flip_horizontal(image.get()));
  EXPECT_TRUE(pixops::flip_horizontal_in_place(image.get()));
  EXPECT_TRUE(same_image(copy.get(), image.get()));
}

TEST(Flip, RefusesNullEmptyAndPaddedImages) {
  const int shapes[][2] = {{0, 5}, {5, 0}};
  for (const auto& shape : shapes) {
    auto image = make_counting(shape[0], shape[1], 3, {});
    for (const Turn& turn : kTurns) EXPECT_EQ(turn.op(image.get()), nullptr) << turn.name;
    EXPECT_FALSE(pixops::flip_vertical_in_place(image.get()));
    EXPECT_FALSE(pixops::flip_horizontal_in_place(image.get()));
    EXPECT_EQ(image->uncache_calls, 0);
  }
  for (const Turn& turn : kTurns) EXPECT_EQ(turn.op(nullptr), nullptr) << turn.name;
  EXPECT_FALSE(pixops::flip_vertical_in_place(nullptr));
  EXPECT_FALSE(pixops::flip_horizontal_in_place(nullptr));

  // Rows padded to 8 bytes cannot be read as packed rows.
  auto padded = std::make_unique<CountingImage>(2, 3, 3, pattern_bytes(24), 8);
  for (const Turn& turn : kTurns) EXPECT_EQ(turn.op(padded.get()), nullptr) << turn.name;
  EXPECT_FALSE(pixops::flip_vertical_in_place(padded.get()));
  EXPECT_EQ(padded->uncache_calls, 0);
}
