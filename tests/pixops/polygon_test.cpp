// Scanline and smoothed polygon fills.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

using namespace pixops;
using namespace test_images;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Draws polygons with fill_polygon and fill_polygon_smooth onto small images whose bytes are
// known, then compares what changed with worked results. Each test snapshots or knows the
// background, calls the fill, and reads the image back through changed, pixel_at or bytes_of.
// Images from make_counting also record uncache calls, which separates a refused call (none) from
// one that went ahead (one). The plain fill is pinned down to rows, spans and blending; the smooth
// fill is checked for placement, strength and agreement with a shifted drawing.
const Point kSquare[] = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};

// Maps byte index i to pixel i / d, then to column and row by the width: with w 10 and d 3, byte
// 97 is pixel 32, so (2, 3). The set merges several changed bytes of one pixel. A pixel painted
// with its own background value is not reported, so callers need a colour that differs.
PixelSet changed(const Fl_RGB_Image* image, const Bytes& before) {
  const Bytes after = bytes_of(image);
  const int d = image->d();
  PixelSet set;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) set.insert({int(i / d % image->w()), int(i / d / image->w())});
  return set;
}

// Both corners are inclusive: rect(2, 3, 5, 5) holds 4 columns by 3 rows, 12 pixels.
PixelSet rect(int x0, int y0, int x1, int y1) {
  PixelSet set;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) set.insert({x, y});
  return set;
}

}  // namespace

// The square spans y 2 to 5, yet row 2 stays untouched: a polygon's lowest y is exclusive and its
// highest inclusive. Both side columns, 2 and 5, are painted.
TEST(FillPolygon, SquareFillsItsLowerThreeRows) {
  for (int depth = 1; depth <= 4; ++depth) {
    auto image = make_counting(10, 10, depth, Bytes(100 * depth, 0));
    const Bytes before = bytes_of(image.get());
    fill_polygon(image.get(), kSquare, 4, 0x102030ffu);
    EXPECT_EQ(changed(image.get(), before), rect(2, 3, 5, 5)) << depth;
    EXPECT_EQ(image->uncache_calls, 1);
  }
}

// Colours read as 0xRRGGBBAA. Grey depths take the mean of the channels, so 0x1e3c5a gives (30 +
// 60 + 90) / 3 = 60. Over a transparent pixel, alpha 128 stores 128 * 128 / 255 = 64. Half-opaque
// black over white is pinned at 126, one below 255 - 128.
TEST(FillPolygon, PixelValuesByDepth) {
  struct Case { int depth; Bytes background; unsigned colour; Bytes expected; };
  const Case cases[] = {
      {3, {9, 9, 9}, 0x0a141eff, {10, 20, 30}},
      {4, {9, 9, 9, 9}, 0x0a141eff, {10, 20, 30, 255}},
      {3, {0, 0, 0}, 0xff000080, {128, 0, 0}},
      {3, {255, 255, 255}, 0x00000080, {126, 126, 126}},
      {4, {0, 0, 0, 0}, 0xff000080, {128, 0, 0, 64}},
      {1, {0}, 0xff0000ff, {85}},
      {1, {0}, 0x1e3c5aff, {60}},
      {2, {0, 0}, 0x1e3c5aff, {60, 255}},
      {3, {9, 9, 9}, 0xffffff00, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    Bytes bytes;
    for (int i = 0; i < 100; ++i)
      bytes.insert(bytes.end(), c.background.begin(), c.background.end());
    auto image = make_counting(10, 10, c.depth, bytes);
    fill_polygon(image.get(), kSquare, 4, c.colour);
    // Pixel (3, 4) lies inside the filled rows 3 to 5 and away from the side columns, so one span
    // covers it once.
    EXPECT_EQ(pixel_at(image.get(), 3, 4), c.expected)
        << c.depth << " " << std::hex << c.colour;
    // Holds for the zero-alpha case too: the image is uncached although no byte changes.
    EXPECT_EQ(image->uncache_calls, 1);
  }
}

TEST(FillPolygon, SpansAreClippedToTheirRow) {
  // Reaching past the right edge fills to the last column and no further.
  auto image = make_counting(6, 4, 1, Bytes(24, 0));
  // Row 0 is the polygon's top and stays empty. Rows are contiguous in memory, so an unclipped
  // span would show up in columns 0 to 2 of the next row.
  const Point wide[] = {{3, 0}, {50, 0}, {50, 3}, {3, 3}};
  fill_polygon(image.get(), wide, 4, 0xffffffffu);
  EXPECT_EQ(changed(image.get(), Bytes(24, 0)), rect(3, 1, 5, 3));

  // Wholly right of, left of or below the image: nothing.
  const std::vector<std::vector<Point>> outside = {
      {{6, 0}, {9, 0}, {9, 3}, {6, 3}},
      {{-9, 0}, {0, 0}, {0, 3}, {-9, 3}},
      {{0, 4}, {5, 4}, {5, 9}, {0, 9}},
      {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, -1}},
  };
  // The second shape ends exactly at x = 0 and still must not paint column 0. The last one lies
  // above the image, with an x extent too large for an int.
  for (const auto& points : outside) {
    ImagePtr blank = make_image(6, 4, 1, Bytes(24, 0));
    fill_polygon(blank.get(), points.data(), unsigned(points.size()), 0xffffffffu);
    EXPECT_EQ(bytes_of(blank.get()), Bytes(24, 0)) << points[0].x << "," << points[0].y;
  }

  // A polygon covering far more than the image fills all of it.
  ImagePtr full = make_image(6, 4, 1, Bytes(24, 0));
  // Row 0 is filled here because the top edge is far above it. The side length INT_MAX - INT_MIN
  // does not fit an int, so edge arithmetic needs a wider type.
  const Point huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX},
                        {INT_MIN, INT_MAX}};
  fill_polygon(full.get(), huge, 4, 0xffffffffu);
  EXPECT_EQ(bytes_of(full.get()), Bytes(24, 255));
}

TEST(FillPolygon, PixelSharedByTwoSpansIsFilledTwice) {
  // A notch whose two edges cross rows 2..4 inside column 2: the spans
  // [0, 2] and [2.25 .. 2.75, 8] both include it.
  const Point notch[] = {{0, 0}, {8, 0}, {8, 9}, {4, 9}, {2, 1}, {2, 9}, {0, 9}};
  ImagePtr image = make_image(10, 10, 1, Bytes(100, 0));
  fill_polygon(image.get(), notch, 7, 0xffffff80u);
  const Bytes out = bytes_of(image.get());
  // The first blend gives 128, the second adds 127 * 128 / 255 = 63.7, and the stored byte is 191.
  for (int y = 2; y <= 4; ++y) EXPECT_EQ(out[y * 10 + 2], 191) << y;
  // The slanted edge is at x = 2 + (y - 1) / 4, which reaches 3 in row 5, so from there only the
  // left span covers column 2.
  for (int y = 5; y <= 8; ++y) EXPECT_EQ(out[y * 10 + 2], 128) << y;
  EXPECT_EQ(out[9 * 10 + 2], 128);
  // In row 9 the slanted edge is at x = 4, which leaves column 3 in the gap between the spans.
  EXPECT_EQ(out[9 * 10 + 3], 0);
  EXPECT_EQ(out[3 * 10 + 1], 128);
}

// Two points, null points and a null image are turned away before uncache, in both fills.
TEST(FillPolygon, TooFewPointsDoNothing) {
  auto image = make_counting(6, 6, 3, Bytes(108, 0));
  fill_polygon(image.get(), kSquare, 2, 0xffffffffu);
  fill_polygon(image.get(), nullptr, 4, 0xffffffffu);
  fill_polygon(nullptr, kSquare, 4, 0xffffffffu);
  fill_polygon_smooth(image.get(), kSquare, 2, 0xffffffffu);
  fill_polygon_smooth(image.get(), nullptr, 4, 0xffffffffu);
  EXPECT_EQ(image->uncache_calls, 0);
  EXPECT_EQ(bytes_of(image.get()), Bytes(108, 0));

  // A zero-width image is not among those refusals: it is uncached once, with no pixel to paint.
  auto empty = make_counting(0, 5, 3, {});
  fill_polygon(empty.get(), kSquare, 4, 0xffffffffu);
  EXPECT_EQ(empty->uncache_calls, 1);
}

// Unlike fill_polygon, the smooth fill draws nothing at depths 1 and 2 and skips uncache.
TEST(FillPolygonSmooth, GreyImagesAreLeftAlone) {
  for (int depth : {1, 2}) {
    auto image = make_counting(10, 10, depth, Bytes(100 * depth, 0));
    fill_polygon_smooth(image.get(), kSquare, 4, 0xffffffffu);
    EXPECT_EQ(bytes_of(image.get()), Bytes(100 * depth, 0));
    EXPECT_EQ(image->uncache_calls, 0);
  }
}

TEST(FillPolygonSmooth, CanvasFromTheOriginShrinksBelowTheFrame) {
  // Largest x and y 10: the frame is 11 wide from the corner (-1, -1), the
  // canvas 19 and the scaled image 10, which covers columns -1 .. 8 only.
  auto image = make_counting(12, 12, 3, Bytes(12 * 12 * 3, 0));
  const Point square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  fill_polygon_smooth(image.get(), square, 4, 0xffffffffu);
  EXPECT_EQ(image->uncache_calls, 1);
  // Ten columns from -1 end at 8, so the polygon's own columns 9 and 10 stay black.
  EXPECT_EQ(changed(image.get(), Bytes(12 * 12 * 3, 0)), rect(0, 0, 8, 8));
  const Bytes out = bytes_of(image.get());
  EXPECT_EQ(out[(4 * 12 + 4) * 3], 255);  // inside at full strength
}

// Pixel (4, 4) is well inside the square, so edge smoothing does not alter its value.
TEST(FillPolygonSmooth, TranslucentColourArrivesScaledByItsAlpha) {
  ImagePtr image = make_image(12, 12, 4, Bytes(12 * 12 * 4, 0));
  const Point square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  fill_polygon_smooth(image.get(), square, 4, 0xff000080u);
  // The canvas holds R * a = 128 with alpha (a * a) * 255 = 64; over a
  // transparent pixel the over-merge keeps both.
  EXPECT_EQ(pixel_at(image.get(), 4, 4), (Bytes{128, 0, 0, 64}));
}

TEST(FillPolygonSmooth, NegativePointsLandLikeTheirShiftedCopy) {
  // Drawing P on an image gives the same pixels as drawing P moved right and
  // down by (sx, sy) on a larger image, read back (sx, sy) further on.
  const int sx = 7, sy = 4;
  // The smallest x is -7 and the smallest y is -4, so a shift by (sx, sy) brings the polygon
  // exactly to the axes.
  const std::vector<Point> polygon = {{-7, -2}, {9, -4}, {6, 11}, {-3, 8}};
  struct Case { int dx, dy; };
  // Shifting both axes, then one at a time, tests each negative offset alone. For Case{sx, 0} the
  // first point becomes (-7, 2) in moved and (0, 2) in shifted.
  for (const Case& c : {Case{sx, sy}, Case{sx, 0}, Case{0, sy}}) {
    std::vector<Point> moved = polygon;
    std::vector<Point> shifted = polygon;
    for (size_t i = 0; i < polygon.size(); ++i) {
      // Keep the axes that are not shifted non-negative.
      if (c.dx == 0) moved[i].x += sx, shifted[i].x += sx;
      if (c.dy == 0) moved[i].y += sy, shifted[i].y += sy;
      shifted[i].x += c.dx;
      shifted[i].y += c.dy;
    }
    const int w = 16, h = 14;
    ImagePtr image = make_image(w, h, 3, Bytes(w * h * 3, 30));
    // The reference grows by the shift so that the whole compared area still fits inside it.
    ImagePtr reference = make_image(w + c.dx, h + c.dy, 3, Bytes((w + c.dx) * (h + c.dy) * 3, 30));
    fill_polygon_smooth(image.get(), moved.data(), 4, 0x40c080ffu);
    fill_polygon_smooth(reference.get(), shifted.data(), 4, 0x40c080ffu);
    const Bytes out = bytes_of(image.get());
    const Bytes ref = bytes_of(reference.get());
    Bytes expected(out.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int n = 0; n < 3; ++n)
          expected[(y * w + x) * 3 + n] = ref[((y + c.dy) * (w + c.dx) + x + c.dx) * 3 + n];
    EXPECT_EQ(out, expected) << c.dx << "," << c.dy;
    // Without this, two fills that drew nothing would also match.
    EXPECT_NE(out, Bytes(out.size(), 30));
  }
}
