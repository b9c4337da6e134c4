// Rectangle outlines and fills.
#include "pixops/pixops.h"
#include "support/grey_canvas.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <climits>

using namespace pixops;
using namespace test_images;

// Draws outlines with draw_rect and filled areas with fill_rect on black images, then compares the
// lit pixels with a set built by hand. Extents differ between the two: an outline's far side lies
// at x + w and y + h, while a fill covers exactly w columns and h rows. Calls on the same image
// accumulate, so groups of calls expected to draw nothing share one emptiness check.
TEST(DrawRect, SidesBlendEachPixelOnce) {
  // Translucent white over black shows a pixel blended twice as brighter.
  ImagePtr image = black(9, 8);
  draw_rect(image.get(), 2, 3, 4, 2, 0xffffff80u);
  PixelSet expected;
  for (int x = 2; x <= 6; ++x) expected.insert({x, 3}), expected.insert({x, 5});
  expected.insert({2, 4});
  expected.insert({6, 4});
  EXPECT_EQ(lit(image.get()), expected) << picture(image.get());
  for (const auto& p : expected) EXPECT_EQ(grey_at(image.get(), p.first, p.second), 128);
}

TEST(DrawRect, NegativeCornersMoveToTheEdge) {
  ImagePtr left = black(8, 8);
  // The right side stays at -5 + 8 = 3, while the left side is drawn at column 0 instead of being
  // cut off.
  draw_rect(left.get(), -5, 2, 8, 3, kWhite);
  PixelSet expected;
  for (int x = 0; x <= 3; ++x) expected.insert({x, 2}), expected.insert({x, 5});
  for (int y = 3; y <= 4; ++y) expected.insert({0, y}), expected.insert({3, y});
  EXPECT_EQ(lit(left.get()), expected) << picture(left.get());

  ImagePtr top = black(8, 8);
  draw_rect(top.get(), 1, -5, 3, 7, kWhite);
  expected.clear();
  for (int x = 1; x <= 4; ++x) expected.insert({x, 0}), expected.insert({x, 2});
  expected.insert({1, 1});
  expected.insert({4, 1});
  EXPECT_EQ(lit(top.get()), expected) << picture(top.get());

  ImagePtr none = black(8, 8);
  // This one ends at -9 + 4 = -5, wholly outside; the next two have a negative side.
  draw_rect(none.get(), -9, -9, 4, 4, kWhite);
  draw_rect(none.get(), 1, 1, -1, 3, kWhite);
  draw_rect(none.get(), 1, 1, 3, -1, kWhite);
  EXPECT_TRUE(lit(none.get()).empty());
}

TEST(FillRect, ClippedToTheImage) {
  ImagePtr wide = black(50, 2);
  // Columns 10 to 109 are cut at 50. A second row is present to catch a span running on into it.
  fill_rect(wide.get(), 10, 0, 100, 1, kWhite);
  PixelSet expected;
  for (int x = 10; x < 50; ++x) expected.insert({x, 0});
  EXPECT_EQ(lit(wide.get()), expected);

  ImagePtr image = black(6, 6);
  fill_rect(image.get(), -10, 0, 5, 3, kWhite);
  fill_rect(image.get(), 0, -10, 3, 5, kWhite);
  fill_rect(image.get(), 1, 1, 0, 3, kWhite);
  fill_rect(image.get(), 1, 1, 3, 0, kWhite);
  fill_rect(image.get(), 1, 1, -3, 3, kWhite);
  fill_rect(image.get(), 1, 1, 3, 3, 0xffffff00u);
  fill_rect(nullptr, 1, 1, 3, 3, kWhite);
  EXPECT_TRUE(lit(image.get()).empty());

  // INT_MIN + INT_MAX is -1, so the area ends before column 0.
  fill_rect(image.get(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite);
  EXPECT_TRUE(lit(image.get()).empty());
  // 4 + INT_MAX overflows an int, so clipping must not rely on that sum.
  fill_rect(image.get(), 4, 5, INT_MAX, INT_MAX, kWhite);
  EXPECT_EQ(lit(image.get()), (PixelSet{{4, 5}, {5, 5}}));
}
