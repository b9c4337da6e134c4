// Tone curves: the table values of gamma, brightness and contrast (halves
// rounded up, clamps for extreme and NaN parameters), alpha left alone, in
// place equal to copying, uncache() only on success.
#include "pixops/pixops.h"
#include "support/test_images.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace test_images;

namespace {

using CopyOp = std::function<Fl_RGB_Image*(const Fl_RGB_Image*)>;
using InPlaceOp = std::function<bool(Fl_RGB_Image*)>;

// One operation with its parameters already bound, in copying and in-place form, so each test can
// run the same checks over a list of operations. The name only labels failures.
struct Tone {
  std::string name;
  CopyOp copy;
  InPlaceOp in_place;
};

// A scrambled caller table, so apply_lut is not mistaken for the identity.
const std::vector<unsigned char>& scrambled_table() {
  // Built once and kept for the whole run, so the data() pointer handed to apply_lut stays valid.
  static const std::vector<unsigned char> table = [] {
    std::vector<unsigned char> t(256);
    // The factor 7 is odd, so the 256 entries wrap to 256 different bytes and a wrong index always
    // shows. Entry 255 is 1788 mod 256 = 252.
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i * 7 + 3);
    return t;
  }();
  return table;
}

Tone gamma_tone(double g) {
  // The parameter is captured by value because the lambdas outlive this call.
  return {"gamma " + std::to_string(g),
          [g](const Fl_RGB_Image* i) { return pixops::apply_gamma(i, g); },
          [g](Fl_RGB_Image* i) { return pixops::apply_gamma_in_place(i, g); }};
}
Tone brightness(double p) {
  return {"brightness " + std::to_string(p),
          [p](const Fl_RGB_Image* i) { return pixops::adjust_brightness(i, p); },
          [p](Fl_RGB_Image* i) { return pixops::adjust_brightness_in_place(i, p); }};
}
Tone contrast(double p) {
  return {"contrast " + std::to_string(p),
          [p](const Fl_RGB_Image* i) { return pixops::adjust_contrast(i, p); },
          [p](Fl_RGB_Image* i) { return pixops::adjust_contrast_in_place(i, p); }};
}
Tone lut() {
  return {"apply_lut",
          [](const Fl_RGB_Image* i) { return pixops::apply_lut(i, scrambled_table().data()); },
          [](Fl_RGB_Image* i) { return pixops::apply_lut_in_place(i, scrambled_table().data()); }};
}
Tone inversion() { return {"invert", pixops::invert, pixops::invert_in_place}; }

// The table an operation applies: its result on a grey ramp 0..255.
Bytes table_of(const Tone& tone) {
  // With one channel there is no alpha, so every byte is mapped and byte i of the result is table
  // entry i. A refused operation gives an empty vector.
  Bytes ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<unsigned char>(i);
  ImagePtr image = make_image(256, 1, 1, ramp);
  ImagePtr result(tone.copy(image.get()));
  return result ? bytes_of(result.get()) : Bytes();
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// Worked entries: brightness(50) scales by 1.5, so 1 gives 1.5 and rounds to 2, while 255 clamps.
// contrast(50) scales the distance from 128, so 129 gives 129.5 and rounds to 130. gamma_tone(2)
// raises i/255 to the power 1/2, so 64 gives about 127.7 and rounds to 128.
TEST(Tone, TableEntries) {
  struct Case {
    Tone tone;
    std::vector<std::pair<int, int>> entries;  // (index, value)
  };
  const std::vector<Case> cases = {
      {brightness(50), {{0, 0}, {1, 2}, {3, 5}, {128, 192}, {170, 255}, {255, 255}}},
      {brightness(-50), {{1, 1}, {3, 2}, {255, 128}}},
      {contrast(50), {{0, 0}, {127, 127}, {128, 128}, {129, 130}, {255, 255}}},
      {contrast(-50), {{0, 64}, {255, 192}}},
      {gamma_tone(2), {{0, 0}, {16, 64}, {64, 128}, {128, 181}, {255, 255}}},
      {gamma_tone(0.5), {{0, 0}, {1, 0}, {64, 16}, {128, 64}, {255, 255}}},
      {inversion(), {{0, 255}, {1, 254}, {128, 127}, {255, 0}}},
      {lut(), {{0, 3}, {1, 10}, {255, 252}}},
  };
  for (const Case& c : cases) {
    const Bytes table = table_of(c.tone);
    // Stops here if the operation was refused, before an empty table is indexed.
    ASSERT_EQ(table.size(), 256u) << c.tone.name;
    for (const auto& [index, value] : c.entries) {
      EXPECT_EQ(table[index], value) << c.tone.name << " entry " << index;
    }
  }
}

TEST(Tone, WholeTablesForNeutralAndExtremeParameters) {
  // The expected entry for every i, as a rule.
  using Rule = std::function<int(int)>;
  const Rule identity = [](int i) { return i; };
  const Rule all_255 = [](int) { return 255; };
  const Rule all_0 = [](int) { return 0; };
  const Rule all_128 = [](int) { return 128; };
  // Black stays black under any gain, even an infinite or NaN one, where a plain 0 * gain would be
  // NaN.
  const Rule zero_then_255 = [](int i) { return i == 0 ? 0 : 255; };
  // 128 is the pivot of contrast: its distance is zero, so no gain moves it, while its neighbours
  // hit the clamps.
  const Rule split_at_128 = [](int i) { return i < 128 ? 0 : i == 128 ? 128 : 255; };
  struct Case {
    Tone tone;
    Rule rule;
  };
  // NaN does not give one common result: gamma and contrast turn every entry to 255, but
  // brightness keeps entry 0 at 0.
  const std::vector<Case> cases = {
      {gamma_tone(1), identity},
      {brightness(0), identity},
      {contrast(0), identity},
      {gamma_tone(-1), all_255},
      {gamma_tone(-0.01), all_255},
      {gamma_tone(kNaN), all_255},
      {contrast(-100), all_128},
      {brightness(-100), all_0},
      {brightness(-1000), all_0},
      {brightness(1e9), zero_then_255},
      {brightness(kInf), zero_then_255},
      {brightness(kNaN), zero_then_255},
      {contrast(1e9), split_at_128},
      {contrast(kNaN), all_255},
  };
  for (const Case& c : cases) {
    const Bytes table = table_of(c.tone);
    ASSERT_EQ(table.size(), 256u) << c.tone.name;
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], c.rule(i)) << c.tone.name << " entry " << i;
  }
  // Every positive gamma keeps black and white.
  for (double g : {0.01, 0.3, 0.5, 1.7, 2.2, 10.0, 1e6}) {
    // Black and white are 0 and 1 on the unit scale, which every positive power leaves fixed.
    const Bytes table = table_of(gamma_tone(g));
    EXPECT_EQ(table[0], 0) << g;
    EXPECT_EQ(table[255], 255) << g;
  }
}

TEST(Tone, ColourBytesMappedAlphaKeptInPlaceEqualsCopy) {
  const std::vector<Tone> tones = {lut(),           inversion(),      gamma_tone(2.2),
                                   gamma_tone(0.4), brightness(37),   brightness(-60),
                                   contrast(45),    contrast(-30)};
  // 7 x 5 leaves a ragged tail after whole 8-byte words at every depth.
  for (int d = 1; d <= 4; ++d) {
    const bool alpha = d == 2 || d == 4;
    for (const Tone& tone : tones) {
      // The table comes from a one-channel image, so the deeper images are held to the same
      // mapping as grey.
      const Bytes table = table_of(tone);
      auto image = make_counting_pattern(7, 5, d, 11);
      const Bytes before = bytes_of(image.get());
      Bytes expected = before;
      for (size_t i = 0; i < expected.size(); ++i) {
        // Alpha is the last channel of each pixel: at depth 4, bytes 3, 7, 11 and so on keep their
        // value.
        const bool is_alpha = alpha && i % d == size_t(d - 1);
        if (!is_alpha) expected[i] = table[expected[i]];
      }

      // The copy has to run first: the in-place call below overwrites the source, and the copy is
      // then what its result is compared with.
      ImagePtr copy(tone.copy(image.get()));
      EXPECT_TRUE(is_owned_result(copy.get(), image.get())) << tone.name;
      EXPECT_TRUE(image_is(copy.get(), 7, 5, d, expected)) << tone.name << " depth " << d;
      EXPECT_EQ(bytes_of(image.get()), before) << tone.name << " changed its source";
      // Copying leaves the source's pixels alone, so its cached drawing must not be dropped
      // either.
      EXPECT_EQ(image->uncache_calls, 0);

      EXPECT_TRUE(tone.in_place(image.get()));
      EXPECT_TRUE(same_image(copy.get(), image.get())) << tone.name << " depth " << d;
      EXPECT_EQ(image->uncache_calls, 1) << tone.name;
    }
  }
}

// Holds at every depth as long as both passes pick the same channels, since 255 - (255 - v) = v.
// Depth 5 must be accepted too: a refusal would leave a null image, which same_image reports as
// different.
TEST(Tone, InvertTwiceGivesTheSourceBack) {
  for (int d = 1; d <= 5; ++d) {
    ImagePtr source = make_pattern(13, 3, d, 5);
    ImagePtr once(pixops::invert(source.get()));
    ImagePtr twice(pixops::invert(once.get()));
    EXPECT_TRUE(same_image(source.get(), twice.get())) << d;
  }
}

TEST(Tone, RefusesNullEmptyImagesAndNullTables) {
  const std::vector<Tone> tones = {lut(), inversion(), gamma_tone(2), brightness(10), contrast(10)};
  for (const Tone& tone : tones) {
    EXPECT_EQ(tone.copy(nullptr), nullptr) << tone.name;
    EXPECT_FALSE(tone.in_place(nullptr)) << tone.name;
    // Zero width and zero height are tried separately, so a check of only one side would fail.
    for (const auto& shape : {std::pair<int, int>{0, 5}, {5, 0}}) {
      auto empty = make_counting(shape.first, shape.second, 4, {});
      EXPECT_EQ(tone.copy(empty.get()), nullptr) << tone.name;
      EXPECT_FALSE(tone.in_place(empty.get())) << tone.name;
      EXPECT_EQ(empty->uncache_calls, 0) << tone.name;
    }
  }
  // The image itself is usable, so the null table is the only ground for refusal. It must be
  // noticed before any pixel is written or uncache() is called.
  auto image = make_counting_pattern(2, 2, 3);
  EXPECT_EQ(pixops::apply_lut(image.get(), nullptr), nullptr);
  EXPECT_FALSE(pixops::apply_lut_in_place(image.get(), nullptr));
  EXPECT_EQ(image->uncache_calls, 0);
  EXPECT_EQ(bytes_of(image.get()), pattern_bytes(12));
}
