// Alpha maps, alpha scaling and alpha from maps.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pixops;
using namespace test_images;

namespace {

// NaN compares false with everything, so a range check built only from comparisons can let it
// through. The tests below expect it to act as factor 0.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Owns the array that a map function hands out through its out parameter. The destructor uses
// delete[], so the array has to come from new[]; the null start makes destruction harmless when
// nothing was handed out. The length is not stored, so all() must not be given more than the
// function returned.
struct Map {
  unsigned char* bytes = nullptr;
  ~Map() { delete[] bytes; }
  Bytes all(uint32_t length) const { return Bytes(bytes, bytes + length); }
};

}  // namespace

TEST(AlphaMap, FromRgbIsTheScaledMean) {
  ImagePtr rgb = make_image(3, 1, 3, {10, 20, 31, 255, 255, 255, 0, 0, 7});
  struct Case { float factor; Bytes expected; };
  // The mean is cut, not rounded: (10 + 20 + 31) / 3 = 20.33 gives 20, and 255 * 0.5 = 127.5 gives
  // 127. Factor 2 gives the same as factor 1, so factors above 1 are capped; negative ones give 0.
  const Case cases[] = {
      {1.0f, {20, 255, 2}},
      {0.5f, {10, 127, 1}},
      {2.0f, {20, 255, 2}},
      {-1.0f, {0, 0, 0}},
      {kNaN, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Map map;
    ASSERT_EQ(alpha_map_from_image(&map.bytes, rgb.get(), c.factor), 3u) << c.factor;
    EXPECT_EQ(map.all(3), c.expected) << c.factor;
  }
}

TEST(AlphaMap, FromRgbaIsItsAlpha) {
  // The colours differ from the alphas, so a map built from the colour mean would fail: the first
  // pixel's mean is 66, its alpha 255.
  ImagePtr rgba = make_image(3, 1, 4, {200, 0, 0, 255, 0, 0, 0, 1, 9, 9, 9, 128});
  Map full;
  ASSERT_EQ(alpha_map_from_image(&full.bytes, rgba.get(), 1.0f), 3u);
  EXPECT_EQ(full.all(3), (Bytes{255, 1, 128}));
  Map half;
  ASSERT_EQ(alpha_map_from_image(&half.bytes, rgba.get(), 0.5f), 3u);
  EXPECT_EQ(half.all(3), (Bytes{127, 0, 64}));
}

TEST(AlphaMap, RefusedImagesLeaveTheOutParameterAlone) {
  unsigned char marker = 0;
  // A plain pointer instead of a Map, because it points at a stack byte that must not reach
  // delete[].
  unsigned char* out = &marker;
  ImagePtr grey = make_pattern(2, 2, 1);
  ImagePtr grey_alpha = make_pattern(2, 2, 2);
  ImagePtr empty = make_image(0, 3, 3, {});
  EXPECT_EQ(alpha_map_from_image(&out, nullptr, 1.0f), 0u);
  EXPECT_EQ(alpha_map_from_image(&out, grey.get(), 1.0f), 0u);
  EXPECT_EQ(alpha_map_from_image(&out, grey_alpha.get(), 1.0f), 0u);
  EXPECT_EQ(alpha_map_from_image(&out, empty.get(), 1.0f), 0u);
  EXPECT_EQ(out, &marker);
}

TEST(AlphaMap, MakeFillsWithNoneOrAll) {
  struct Case { uint8_t level; unsigned char value; };
  // The level acts as a switch, not as a value: 1 already fills the map with 255, just as 200
  // does.
  for (const Case& c : {Case{0, 0}, Case{1, 255}, Case{200, 255}}) {
    Map map;
    ASSERT_EQ(make_alpha_map(&map.bytes, 3, 2, c.level), 6u);
    EXPECT_EQ(map.all(6), Bytes(6, c.value)) << int(c.level);
  }
  // An empty size makes no map: 0, and nothing handed out to free.
  Map empty;
  EXPECT_EQ(make_alpha_map(&empty.bytes, 0, 7, 255), 0u);
  EXPECT_EQ(make_alpha_map(&empty.bytes, 7, 0, 255), 0u);
  EXPECT_EQ(empty.bytes, nullptr);
}

TEST(AlphaMap, MakeRefusesALengthBeyond32Bits) {
  // 65536 * 65537 does not fit the 32-bit length; wrapping would hand out a
  // 65536-byte map that claims to cover the whole picture.
  unsigned char marker = 0;
  unsigned char* out = &marker;
  EXPECT_EQ(make_alpha_map(&out, 65536, 65537, 255), 0u);
  EXPECT_EQ(out, &marker);
}

TEST(AlphaFactor, CopyScalesAlphaAndAddsItToRgb) {
  ImagePtr rgb = make_image(2, 1, 3, {1, 2, 3, 4, 5, 6});
  ImagePtr rgba = make_image(2, 1, 4, {1, 2, 3, 255, 4, 5, 6, 1});
  struct Case { float factor; unsigned char rgb_alpha; Bytes rgba_alpha; };
  // RGB input counts as opaque, so 0.5 gives 127 for both pixels. The stored alpha 1 stays 1 at
  // factor 2, which shows that the factor is capped, not just the product.
  const Case cases[] = {
      {0.5f, 127, {127, 0}},
      {2.0f, 255, {255, 1}},
      {-3.0f, 0, {0, 0}},
      {kNaN, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    ImagePtr a(apply_alpha_factor(rgb.get(), c.factor));
    EXPECT_TRUE(is_owned_result(a.get(), rgb.get()));
    EXPECT_TRUE(image_is(a.get(), 2, 1, 4, {1, 2, 3, c.rgb_alpha, 4, 5, 6, c.rgb_alpha}))
        << c.factor;
    ImagePtr b(apply_alpha_factor(rgba.get(), c.factor));
    EXPECT_TRUE(image_is(b.get(), 2, 1, 4, {1, 2, 3, c.rgba_alpha[0], 4, 5, 6, c.rgba_alpha[1]}))
        << c.factor;
  }
  // The source is shared by all the cases, so it must come through every call unchanged.
  EXPECT_EQ(bytes_of(rgba.get()), (Bytes{1, 2, 3, 255, 4, 5, 6, 1}));
}

// A zero width is no error here, unlike in alpha_map_from_image: the copies keep the size and
// still get four channels.
TEST(AlphaFactor, EmptyImagesGiveEmptyRgba) {
  ImagePtr empty = make_image(0, 4, 3, {});
  ImagePtr a(apply_alpha_factor(empty.get(), 0.5f));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->w(), 0);
  EXPECT_EQ(a->h(), 4);
  EXPECT_EQ(a->d(), 4);
  ImagePtr b(apply_alpha_map(empty.get(), nullptr, 0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->d(), 4);
  EXPECT_TRUE(apply_alpha_factor_in_place(empty.get(), 0.5f));
}

TEST(AlphaMapApply, MapReplacesAlphaOnlyWhenItsLengthFits) {
  ImagePtr rgb = make_image(2, 1, 3, {1, 2, 3, 4, 5, 6});
  ImagePtr rgba = make_image(2, 1, 4, {1, 2, 3, 40, 4, 5, 6, 50});
  const unsigned char map[2] = {7, 8};
  ImagePtr mapped(apply_alpha_map(rgb.get(), map, 2));
  EXPECT_TRUE(is_owned_result(mapped.get(), rgb.get()));
  EXPECT_TRUE(image_is(mapped.get(), 2, 1, 4, {1, 2, 3, 7, 4, 5, 6, 8}));

  // The length counts pixels, so 1 does not fit a 2x1 image and the whole map is ignored, not
  // applied in part. RGB then becomes opaque and RGBA keeps its own alpha; a null map acts the
  // same even with a fitting length.
  ImagePtr short_rgb(apply_alpha_map(rgb.get(), map, 1));
  EXPECT_TRUE(image_is(short_rgb.get(), 2, 1, 4, {1, 2, 3, 255, 4, 5, 6, 255}));
  ImagePtr short_rgba(apply_alpha_map(rgba.get(), map, 1));
  EXPECT_TRUE(image_is(short_rgba.get(), 2, 1, 4, {1, 2, 3, 40, 4, 5, 6, 50}));
  ImagePtr none(apply_alpha_map(rgba.get(), nullptr, 2));
  EXPECT_TRUE(image_is(none.get(), 2, 1, 4, {1, 2, 3, 40, 4, 5, 6, 50}));
}

// Without an alpha channel the colours themselves are scaled, 255, 128, 1 to 127, 64, 0; with one,
// only the alpha changes. FLTK may keep a cached copy for drawing, so refreshing it is left to the
// caller.
TEST(AlphaFactorInPlace, ScalesAlphaOrDarkensRgbWithoutUncache) {
  auto rgb = make_counting(1, 1, 3, {255, 128, 1});
  EXPECT_TRUE(apply_alpha_factor_in_place(rgb.get(), 0.5f));
  EXPECT_EQ(bytes_of(rgb.get()), (Bytes{127, 64, 0}));
  EXPECT_EQ(rgb->uncache_calls, 0);

  auto rgba = make_counting(2, 1, 4, {255, 128, 1, 255, 9, 9, 9, 3});
  EXPECT_TRUE(apply_alpha_factor_in_place(rgba.get(), 0.5f));
  EXPECT_EQ(bytes_of(rgba.get()), (Bytes{255, 128, 1, 127, 9, 9, 9, 1}));
  EXPECT_EQ(rgba->uncache_calls, 0);
}

TEST(AlphaOperations, GreyImagesAreRefused) {
  for (int depth : {1, 2}) {
    ImagePtr grey = make_pattern(2, 2, depth);
    const Bytes before = bytes_of(grey.get());
    // Four entries fit the 2x2 image, so the refusal can only come from the depth.
    const unsigned char map[4] = {1, 2, 3, 4};
    EXPECT_EQ(apply_alpha_factor(grey.get(), 1.0f), nullptr) << depth;
    EXPECT_EQ(apply_alpha_map(grey.get(), map, 4), nullptr) << depth;
    EXPECT_FALSE(apply_alpha_factor_in_place(grey.get(), 0.5f)) << depth;
    // A refused in-place call must not have changed any byte before it returned false.
    EXPECT_EQ(bytes_of(grey.get()), before);
  }
  EXPECT_EQ(apply_alpha_factor(nullptr, 1.0f), nullptr);
  EXPECT_EQ(apply_alpha_map(nullptr, nullptr, 0), nullptr);
  EXPECT_FALSE(apply_alpha_factor_in_place(nullptr, 1.0f));
}
