// Neighbourhood means and the difference-of-boxes sharpen built on them.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

using namespace pixops;
using namespace test_images;

namespace {

// A w x h image of depth d whose colour channels all hold `grey` (alpha from
// the pattern), with the listed bright pixels.
struct Spot {
  int x, y;
  unsigned char value;
};
Bytes spots(int w, int h, int d, unsigned char grey, std::initializer_list<Spot> bright) {
  // The pattern goes in first and the colour channels are overwritten after it, which leaves
  // varied alpha bytes behind and makes a misplaced alpha show up.
  Bytes b = pattern_bytes(static_cast<size_t>(w) * h * d, 5);
  const int nc = (d == 2 || d == 4) ? d - 1 : d;
  for (int p = 0; p < w * h; ++p)
    for (int c = 0; c < nc; ++c) b[p * d + c] = grey;
  for (const Spot& s : bright)
    for (int c = 0; c < nc; ++c) b[(s.y * w + s.x) * d + c] = s.value;
  return b;
}

}  // namespace

TEST(BuildNeighbourhood, HoldsRoundedWindowMeans) {
  // n = 2: the window of (x, y) covers x-1..x and y-1..y.
  const Bytes src = {0, 0, 1, 1, 7,  //
                     0, 1, 1, 2, 7,  //
                     9, 9, 4, 4, 7,  //
                     9, 9, 4, 5, 7,  //
                     7, 7, 7, 7, 7};
  unsigned char* out = nullptr;
  ASSERT_TRUE(build_neighbourhood(&out, src.data(), 5, 5, 1, 2));
  const Bytes means(out, out + 25);
  delete[] out;
  struct Mean {
    int x, y;
    unsigned char value;
  };
  // For (2, 3) the window holds columns 1 and 2 of rows 2 and 3: 9 + 4 + 9 + 4 = 26, and 26 / 4 =
  // 6.5 is stored as 7.
  const Mean expected[] = {
      {1, 1, 0},  // 1/4
      {2, 1, 1},  // 3/4
      {3, 2, 3},  // 11/4
      {1, 2, 5},  // 19/4
      {2, 2, 4},  // 15/4
      {1, 3, 9},  // 36/4
      {3, 3, 4},  // 17/4
      {2, 3, 7},  // 26/4 = 6.5, half rounds up
  };
  for (const Mean& m : expected) EXPECT_EQ(means[m.y * 5 + m.x], m.value) << m.x << "," << m.y;
  // Pixels nearer an edge than n / 2 = 1 are 0, even where the window would fit.
  for (int i : {0, 1, 4, 5, 10, 20, 24, 9, 14, 19, 21, 23})
    EXPECT_EQ(means[i], 0) << "edge byte " << i;
}

TEST(BuildNeighbourhood, CopiesAlphaAndKeepsConstantsConstant) {
  for (int d = 1; d <= 4; ++d) {
    const int w = 23, h = 19;
    // The mean of equal values is that value, and alpha is copied, so inside the margin the output
    // has to equal the source in every channel. The alpha bytes vary, so averaging them by mistake
    // would show.
    const Bytes src = spots(w, h, d, 77, {});
    for (unsigned n : {2u, 5u, 9u}) {
      unsigned char* out = nullptr;
      ASSERT_TRUE(build_neighbourhood(&out, src.data(), w, h, d, n));
      // Pixels closer to an edge than n / 2 are left out of the comparison because they do not
      // hold means. For n = 9 that is 4 pixels a side.
      const int lead = n / 2;
      for (int y = lead; y < h - lead; ++y)
        for (int x = lead; x < w - lead; ++x)
          for (int c = 0; c < d; ++c) {
            const size_t p = (size_t(y) * w + x) * d + c;
            ASSERT_EQ(out[p], src[p]) << "depth " << d << " n " << n << " at " << x << "," << y;
          }
      delete[] out;
    }
  }
}

TEST(BuildNeighbourhood, Refusals) {
  const Bytes src(20 * 20 * 3, 1);
  // The pointer starts as its own address, a non-null value that no allocation would return, so
  // any write by a refused call shows.
  unsigned char* out = reinterpret_cast<unsigned char*>(&out);
  unsigned char* const untouched = out;
  EXPECT_FALSE(build_neighbourhood(&out, nullptr, 20, 20, 3, 5));
  EXPECT_FALSE(build_neighbourhood(&out, src.data(), 20, 20, 3, 1));
  EXPECT_FALSE(build_neighbourhood(&out, src.data(), 9, 20, 3, 5));   // 2n above the width
  EXPECT_FALSE(build_neighbourhood(&out, src.data(), 20, 17, 3, 9));  // and the height
  EXPECT_FALSE(build_neighbourhood(nullptr, src.data(), 20, 20, 3, 5));
  EXPECT_EQ(out, untouched);
  // The limit itself is allowed: 2n = 10 fits a width of exactly 10, while the width of 9 above
  // was refused.
  ASSERT_TRUE(build_neighbourhood(&out, src.data(), 10, 20, 3, 5));
  delete[] out;
}

// One bright pixel on black, strength 80 (s = 10): at (10,10) the 5-window
// mean is 250/25 = 10, the 9-window mean round(250/81) = 3.
TEST(NeighbourhoodDifference, SharpensByTheDifferenceOfBoxes) {
  const int w = 20, h = 20;
  struct Probe {
    int x, y;
    unsigned char expected;
  };
  // The 5-window reaches 2 pixels from its centre and the 9-window 4. From x = 12 both reach the
  // spot at 10, from 13 and 14 only the wider one does, and from 15 neither. (14, 14) tests that
  // reach on both axes at once. (4, 4) is the first pixel of the region and (3, 10) lies just
  // outside it.
  const Probe probes[] = {
      {10, 10, 255},  // 250 + 10 * 7, limited
      {12, 10, 70},   // both windows hold the spot: 0 + 10 * (10 - 3)
      {13, 10, 30},   // only the 9-window: |0 + 10 * (0 - 3)| is reflected
      {14, 14, 30},
      {15, 10, 0},    // neither
      {4, 4, 0},
      {3, 10, 0},     // outside the region: unchanged
  };
  for (int d = 1; d <= 4; ++d) {
    const Bytes src = spots(w, h, d, 0, {{10, 10, 250}});
    ImagePtr image = make_image(w, h, d, src);
    ImagePtr out(neighbourhood_difference(image.get(), 80, 4));
    ASSERT_TRUE(is_owned_result(out.get(), image.get()));
    const Bytes b = bytes_of(out.get());
    const int nc = (d == 2 || d == 4) ? d - 1 : d;
    for (const Probe& p : probes)
      for (int c = 0; c < nc; ++c)
        EXPECT_EQ(b[(p.y * w + p.x) * d + c], p.expected)
            << "depth " << d << " at " << p.x << "," << p.y;
    if (nc != d) {
      for (int p = 0; p < w * h; ++p) ASSERT_EQ(b[p * d + d - 1], src[p * d + d - 1]) << p;
    }

    // Working in place must still take the means from the unsharpened pixels; if already changed
    // neighbours fed into them, these bytes would differ from the copying version's.
    auto in_place = make_counting(w, h, d, src);
    ASSERT_TRUE(neighbourhood_difference_in_place(in_place.get(), 80, 4));
    EXPECT_EQ(in_place->uncache_calls, 1);
    EXPECT_EQ(bytes_of(in_place.get()), b) << "depth " << d;
  }
}

TEST(NeighbourhoodDifference, TouchesOnlyTheRegionInsideTheMargin) {
  const int w = 20, h = 20, d = 3;
  ImagePtr image = make_pattern(w, h, d, 9);
  const Bytes src = bytes_of(image.get());
  for (unsigned margin : {4u, 6u}) {
    ImagePtr out(neighbourhood_difference(image.get(), 40, margin));
    ASSERT_NE(out, nullptr);
    const Bytes b = bytes_of(out.get());
    size_t changed = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The region is half open: with margin 6 on 20 pixels, columns and rows 6 to 13 may change
        // and the rest must match the source exactly.
        const bool inside = x >= int(margin) && x < w - int(margin) && y >= int(margin) &&
                            y < h - int(margin);
        for (int c = 0; c < d; ++c) {
          const size_t p = (size_t(y) * w + x) * d + c;
          if (!inside) {
            ASSERT_EQ(b[p], src[p]) << "margin " << margin << " at " << x << "," << y;
          }
          // The comparison counts as 0 or 1. The total only shows that something inside the region
          // changed, since single pixels may happen to keep their value.
          changed += b[p] != src[p];
        }
      }
    EXPECT_GT(changed, 0u) << "margin " << margin;
  }
  EXPECT_EQ(bytes_of(image.get()), src);
}

TEST(NeighbourhoodDifference, LeavesTheImageWhenThereIsNothingToDo) {
  // Strength 0, and a margin that leaves no region, give the source back.
  ImagePtr image = make_pattern(18, 18, 4, 2);
  const Bytes src = bytes_of(image.get());
  struct Case {
    unsigned strength, margin;
  };
  // Margin 9 on an 18-pixel side leaves 9 up to 9, an empty region. The last margin is larger than
  // a signed int can hold, and must count as leaving no region rather than turn negative.
  for (const Case& c : {Case{0, 4}, Case{16, 9}, Case{16, 4000000000u}}) {
    ImagePtr out(neighbourhood_difference(image.get(), c.strength, c.margin));
    EXPECT_TRUE(image_is(out.get(), 18, 18, 4, src)) << c.strength << " " << c.margin;
    auto in_place = make_counting(18, 18, 4, src);
    // The in-place call takes a signed margin, so the top bit is masked off. 4000000000 becomes
    // 1852516352, still far beyond the image, and 4 and 9 are unaffected.
    EXPECT_TRUE(neighbourhood_difference_in_place(in_place.get(), c.strength,
                                                  static_cast<int>(c.margin & 0x7fffffff)));
    EXPECT_EQ(bytes_of(in_place.get()), src);
    // Success uncaches the image even though no pixel changed.
    EXPECT_EQ(in_place->uncache_calls, 1);
  }
}

// Images below 18 x 18 lack a full 9-window; margins below 4 would reach
// pixels that have none.
TEST(NeighbourhoodDifference, Refusals) {
  struct Case {
    int w, h;
    int margin;
    bool accepted;
  };
  const Case cases[] = {{17, 100, 4, false}, {100, 17, 4, false}, {18, 18, 4, true},
                        {30, 30, 3, false},  {30, 30, 0, false},  {30, 30, -1, false}};
  for (const Case& c : cases) {
    const Bytes src = pattern_bytes(size_t(c.w) * c.h * 3);
    ImagePtr image = make_image(c.w, c.h, 3, src);
    // The copying version takes an unsigned margin, where -1 would turn into a huge one instead of
    // a negative one, so that case goes to the in-place call alone.
    if (c.margin >= 0) {
      ImagePtr out(neighbourhood_difference(image.get(), 8, static_cast<unsigned>(c.margin)));
      EXPECT_EQ(out != nullptr, c.accepted) << c.w << "x" << c.h << " margin " << c.margin;
    }
    auto in_place = make_counting(c.w, c.h, 3, src);
    EXPECT_EQ(neighbourhood_difference_in_place(in_place.get(), 8, c.margin), c.accepted);
    EXPECT_EQ(in_place->uncache_calls, c.accepted ? 1 : 0);
    if (!c.accepted) {
      EXPECT_EQ(bytes_of(in_place.get()), src);
    }
  }
  EXPECT_EQ(neighbourhood_difference(nullptr, 8, 4), nullptr);
  EXPECT_FALSE(neighbourhood_difference_in_place(nullptr, 8, 4));
}
