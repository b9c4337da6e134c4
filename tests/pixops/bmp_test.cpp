// decode_bmp on small hand-built files: header variants, every bit depth,
// palettes, masks, RLE and what is refused or cut short; the row swaps on
// every vector path and the decode at every thread count.
#include "bmp_exact_input.h"
#include "bmp_internal.h"
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using Bytes = std::vector<unsigned char>;

namespace {

void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// A BMP file: file header, info header, `extra` (masks or palette) and the
// pixel bytes; the pixel-data offset points right after `extra`.
struct Bmp {
  int32_t width = 1, height = 1;
  unsigned bits = 24;
  uint32_t compression = 0, image_size = 0, colours_used = 0;
  uint32_t info_size = 40;
  Bytes extra;
  Bytes pixels;
  bool zero_offset = false;

  Bytes build() const {
    Bytes b(14 + info_size, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 14, info_size);
    if (info_size >= 40) {
      put32(b, 18, static_cast<uint32_t>(width));
      put32(b, 22, static_cast<uint32_t>(height));
      put16(b, 26, 1);
      put16(b, 28, bits);
      put32(b, 30, compression);
      put32(b, 34, image_size);
      put32(b, 46, colours_used);
    } else {
      put16(b, 18, static_cast<uint32_t>(width));
      put16(b, 20, static_cast<uint32_t>(height));
      put16(b, 22, 1);
      put16(b, 24, bits);
    }
    b.insert(b.end(), extra.begin(), extra.end());
    put32(b, 10, zero_offset ? 0 : static_cast<uint32_t>(b.size()));
    b.insert(b.end(), pixels.begin(), pixels.end());
    put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
  }
};

// Palette entries blue, green, red (and a skipped fourth byte unless `core`).
Bytes palette(const std::vector<uint32_t>& rgb, bool core = false) {
  Bytes b;
  for (uint32_t c : rgb) {
    b.push_back(c & 0xFF);
    b.push_back((c >> 8) & 0xFF);
    b.push_back((c >> 16) & 0xFF);
    if (!core) b.push_back(0);
  }
  return b;
}

// Entry i of a palette of n colours: 0x10 * i in red, i in blue.
std::vector<uint32_t> ramp(unsigned n) {
  std::vector<uint32_t> out;
  for (unsigned i = 0; i < n; ++i) out.push_back(((i * 0x10) & 0xFF) << 16 | i);
  return out;
}

struct Decoded {
  std::unique_ptr<Fl_RGB_Image> image;
  int w = 0, h = 0, d = 0;
  const unsigned char* px = nullptr;
  // Pixel (x, y) as 0xRRGGBB or 0xRRGGBBAA for depth 4.
  uint32_t at(int x, int y) const {
    const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * d;
    uint32_t v = 0;
    for (int c = 0; c < d; ++c) v = v << 8 | p[c];
    return v;
  }
};

Decoded decode(const Bytes& data) {
  Decoded out;
  out.image = decode_exact(data);
  if (out.image) {
    out.w = out.image->w();
    out.h = out.image->h();
    out.d = out.image->d();
    out.px = reinterpret_cast<const unsigned char*>(out.image->data()[0]);
    EXPECT_EQ(out.image->alloc_array, 1);
    EXPECT_EQ(out.image->ld(), 0);
  }
  return out;
}

Bmp rgb24(int32_t width, int32_t height, Bytes pixels) {
  Bmp b;
  b.width = width;
  b.height = height;
  b.pixels = std::move(pixels);
  return b;
}

// A paletted file of `bits` bits whose colours-used field counts `colours`.
Bmp paletted(int32_t width, int32_t height, unsigned bits, Bytes pixels,
             const std::vector<uint32_t>& colours) {
  Bmp b = rgb24(width, height, std::move(pixels));
  b.bits = bits;
  b.colours_used = static_cast<uint32_t>(colours.size());
  b.extra = palette(colours);
  return b;
}

}  // namespace

TEST(DecodeBmp, RefusesWhatItCannotDecode) {
  const Bytes one_pixel = rgb24(1, 1, {1, 2, 3, 0}).build();
  EXPECT_EQ(pixops::decode_bmp(nullptr, 100), nullptr);
  EXPECT_EQ(pixops::decode_bmp(one_pixel.data(), 32), nullptr);

  struct Case { const char* what; Bmp bmp; };
  Bmp no_bits = rgb24(1, 1, {0, 0, 0, 0});
  no_bits.bits = 0;
  Bmp mask_of_one_row = rgb24(32, 1, Bytes(36, 0));
  mask_of_one_row.bits = 8;
  mask_of_one_row.image_size = 18;  // (32 + 4) * 1 / 2: colour and mask halves of one row
  const Case cases[] = {
      {"zero width", rgb24(0, 1, Bytes(4, 0))},
      {"zero height", rgb24(1, 0, Bytes(4, 0))},
      {"zero bits", no_bits},
      {"negative width", rgb24(-1, 1, Bytes(4, 0))},
      {"2^28 + 1 pixels in one column", rgb24(1, (1 << 28) + 1, Bytes(4, 0))},
      {"2^14 x (2^14 + 1) pixels", rgb24(1 << 14, (1 << 14) + 1, Bytes(4, 0))},
      {"widest width", rgb24(INT32_MAX, 1, Bytes(4, 0))},
      {"most negative height", rgb24(1, INT32_MIN, Bytes(4, 0))},
      {"mask halves a height of 1 to 0", mask_of_one_row},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bmp.build()).image, nullptr) << c.what;

  Bytes bad_signature = one_pixel;
  bad_signature[1] = 'A';
  EXPECT_EQ(decode(bad_signature).image, nullptr);
  // A Windows header cut before its colours-used field.
  EXPECT_EQ(decode(Bytes(one_pixel.begin(), one_pixel.begin() + 49)).image, nullptr);
  EXPECT_NE(decode(Bytes(one_pixel.begin(), one_pixel.begin() + 50)).image, nullptr);
}

TEST(DecodeBmp, OnePixel24BitFile) {
  const Bytes file = rgb24(1, 1, {0x11, 0x22, 0x33, 0}).build();
  ASSERT_EQ(file.size(), 58u);
  const Decoded img = decode(file);
  ASSERT_TRUE(img.image);
  EXPECT_EQ(img.w, 1);
  EXPECT_EQ(img.h, 1);
  EXPECT_EQ(img.d, 3);
  EXPECT_EQ(img.at(0, 0), 0x332211u);
}

TEST(DecodeBmp, HeightSignGivesRowOrder) {
  const Bytes rows = {1, 1, 1, 0, 2, 2, 2, 0};
  const Decoded top_down = decode(rgb24(1, -2, rows).build());
  const Decoded bottom_up = decode(rgb24(1, 2, rows).build());
  ASSERT_TRUE(top_down.image && bottom_up.image);
  EXPECT_EQ(top_down.at(0, 0), 0x010101u);
  EXPECT_EQ(top_down.at(0, 1), 0x020202u);
  EXPECT_EQ(bottom_up.at(0, 0), 0x020202u);
  EXPECT_EQ(bottom_up.at(0, 1), 0x010101u);
}

TEST(DecodeBmp, SixteenBitLayoutFollowsTheRedMask) {
  const Bytes pixel = {0xE0, 0x07, 0, 0};  // green in 5-6-5, 5-5-5 reads it otherwise
  const Bytes f800 = {0x00, 0xF8, 0, 0};
  Bytes masks_565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
  Bytes v5_header_565(124 - 40, 0);
  std::copy(masks_565.begin(), masks_565.end(), v5_header_565.begin());
  Bytes v5_header_555 = v5_header_565;
  v5_header_555[1] = 0x7C;

  struct Case { const char* what; uint32_t info_size, compression; Bytes extra; uint32_t rgb; };
  const Case cases[] = {
      {"word 0xF800 after a 40-byte header", 40, 0, f800, 0x00FC00},
      {"no mask word", 40, 0, {0, 0, 0, 0}, 0x08F800},
      {"bit fields after a 40-byte header", 40, 3, masks_565, 0x00FC00},
      {"5-6-5 masks inside a 124-byte header", 124, 3, {}, 0x00FC00},
      {"5-5-5 masks inside a 124-byte header", 124, 3, {}, 0x08F800},
  };
  for (const Case& c : cases) {
    Bmp b = rgb24(1, 1, pixel);
    b.bits = 16;
    b.info_size = c.info_size;
    b.compression = c.compression;
    b.extra = c.extra;
    Bytes file = b.build();
    if (c.info_size == 124) {
      const Bytes& fields = c.rgb == 0x00FC00 ? v5_header_565 : v5_header_555;
      std::copy(fields.begin(), fields.end(), file.begin() + 54);
    }
    const Decoded img = decode(file);
    ASSERT_TRUE(img.image) << c.what;
    EXPECT_EQ(img.at(0, 0), c.rgb) << c.what;
  }

  // Bit fields after a 40-byte header come before the palette that a
  // colours-used field declares; the palette is then not used.
  Bmp with_palette = rgb24(1, 1, pixel);
  with_palette.bits = 16;
  with_palette.compression = 3;
  with_palette.colours_used = 2;
  with_palette.extra = masks_565;
  with_palette.extra.resize(12 + 8, 0);
  EXPECT_EQ(decode(with_palette.build()).at(0, 0), 0x00FC00u);
}

TEST(DecodeBmp, SixteenBitComponentsWidenWithZeroLowBits) {
  Bmp b = rgb24(2, 1, {0xFF, 0xFF, 0x21, 0x84});  // 1 00001 00001 00001 in 5-5-5
  b.bits = 16;
  b.extra = {0, 0, 0, 0};
  EXPECT_EQ(decode(b.build()).at(0, 0), 0xF8F8F8u);
  EXPECT_EQ(decode(b.build()).at(1, 0), 0x080808u);
  b.extra = {0x00, 0xF8, 0, 0};
  EXPECT_EQ(decode(b.build()).at(0, 0), 0xF8FCF8u);
  EXPECT_EQ(decode(b.build()).at(1, 0), 0x808408u);  // 10000 100001 00001
}

TEST(DecodeBmp, PaletteIndexes) {
  // 8-bit: indexes at or beyond the colours-used count take its last entry.
  const Bmp b8 = paletted(4, 1, 8, {3, 15, 16, 255}, ramp(16));
  const Decoded img8 = decode(b8.build());
  ASSERT_TRUE(img8.image);
  EXPECT_EQ(img8.d, 3);
  EXPECT_EQ(img8.at(0, 0), 0x300003u);
  for (int x = 1; x < 4; ++x) EXPECT_EQ(img8.at(x, 0), 0xF0000Fu) << x;

  // 4-bit: nibbles high first; entries beyond the palette are black.
  const Bmp b4 = paletted(3, 1, 4, {0x12, 0x70, 0, 0}, ramp(4));
  const Decoded img4 = decode(b4.build());
  EXPECT_EQ(img4.at(0, 0), 0x100001u);
  EXPECT_EQ(img4.at(1, 0), 0x200002u);
  EXPECT_EQ(img4.at(2, 0), 0x000000u);

  // More than 256 entries: the first 256 are kept and the read position
  // moves past all of them (here, to the pixels; the offset field is 0).
  Bmp big = paletted(1, 1, 8, {200, 0, 0, 0}, ramp(300));
  big.zero_offset = true;
  EXPECT_EQ(decode(big.build()).at(0, 0), 0x8000C8u);
}

TEST(DecodeBmp, CoreHeaderUsesThreeBytePaletteEntries) {
  for (unsigned bits : {1u, 4u}) {
    Bmp b;
    b.info_size = 12;
    b.bits = bits;
    b.width = 2;
    b.height = 1;
    b.extra = palette(ramp(1u << bits), /*core=*/true);
    b.pixels = {static_cast<unsigned char>(bits == 1 ? 0x40 : 0x1F), 0, 0, 0};
    const Decoded img = decode(b.build());
    ASSERT_TRUE(img.image) << bits;
    EXPECT_EQ(img.at(0, 0), bits == 1 ? 0x000000u : 0x100001u) << bits;
    EXPECT_EQ(img.at(1, 0), bits == 1 ? 0x100001u : 0xF0000Fu) << bits;
  }
}

TEST(DecodeBmp, RowsArePaddedToFourBytes) {
  // Each case: two rows of zeros, except the first bytes of the second row
  // (image row 0), which start after the padding.
  struct Case {
    const char* what; unsigned bits; int width; size_t row_bytes; unsigned char fill; uint32_t rgb;
  };
  const Case cases[] = {
      {"24-bit, width 5", 24, 5, 16, 0x7F, 0x7F7F7F},
      {"1-bit, width 33", 1, 33, 8, 0x80, 0x100001},
      {"16-bit, width 3", 16, 3, 8, 0xFF, 0xF8F8F8},
      {"8-bit, width 5", 8, 5, 8, 0x07, 0x700007},
      {"4-bit, width 9", 4, 9, 8, 0x7F, 0x700007},
      {"32-bit, width 3 (no padding)", 32, 3, 12, 0x7F, 0x7F7F7F7F},
  };
  for (const Case& c : cases) {
    Bmp b = rgb24(c.width, 2, Bytes(2 * c.row_bytes, 0));
    b.bits = c.bits;
    if (c.bits <= 8) b.extra = palette(ramp(1u << c.bits));
    if (c.bits == 16) b.extra = {0, 0, 0, 0};
    std::fill_n(b.pixels.begin() + c.row_bytes, c.bits == 1 ? 1 : 4, c.fill);
    const Decoded img = decode(b.build());
    ASSERT_TRUE(img.image) << c.what;
    EXPECT_EQ(img.at(0, 0), c.rgb) << c.what;
    EXPECT_EQ(img.at(c.width - 1, 1), 0u) << c.what;
  }

  // 4- and 8-bit rows whose compression is neither none nor their RLE carry
  // no padding.
  for (unsigned bits : {4u, 8u}) {
    Bmp b = rgb24(bits == 8 ? 2 : 4, 2, {0x01, 0x02, 0x03, 0x04});
    b.bits = bits;
    b.compression = bits == 8 ? 2 : 1;
    b.extra = palette(ramp(16));
    const Decoded img = decode(b.build());
    ASSERT_TRUE(img.image) << bits;
    EXPECT_EQ(img.at(0, 0), bits == 8 ? 0x300003u : 0x000000u) << bits;
    EXPECT_EQ(img.at(1, 0), bits == 8 ? 0x400004u : 0x300003u) << bits;
  }
}

TEST(DecodeBmp, ThirtyTwoBitKeepsStoredAlpha) {
  const Decoded img = decode([] {
    Bmp b = rgb24(2, 1, {1, 2, 3, 0, 4, 5, 6, 0x80});
    b.bits = 32;
    return b.build();
  }());
  ASSERT_TRUE(img.image);
  EXPECT_EQ(img.d, 4);
  EXPECT_EQ(img.at(0, 0), 0x03020100u);
  EXPECT_EQ(img.at(1, 0), 0x06050480u);
}

TEST(DecodeBmp, IconMaskGivesAlpha) {
  // 32 x 64 8-bit: 32 colour rows then 32 mask rows of 4 bytes.
  Bmp b;
  b.width = 32;
  b.height = 64;
  b.bits = 8;
  b.image_size = 32 * 32 + 4 * 32;
  b.extra = palette(ramp(256));
  for (int row = 0; row < 32; ++row)
    for (int x = 0; x < 32; ++x) b.pixels.push_back(static_cast<unsigned char>(row));
  for (int row = 0; row < 32; ++row) {
    // Mask row `row` is image row 31 - row: bit x set where x == row.
    Bytes bits(4, 0);
    bits[row / 8] = static_cast<unsigned char>(0x80 >> (row % 8));
    b.pixels.insert(b.pixels.end(), bits.begin(), bits.end());
  }
  const Decoded img = decode(b.build());
  ASSERT_TRUE(img.image);
  EXPECT_EQ(img.w, 32);
  EXPECT_EQ(img.h, 32);
  EXPECT_EQ(img.d, 4);
  for (int y = 0; y < 32; ++y) {
    const int row = 31 - y;
    for (int x = 0; x < 32; ++x) {
      const uint32_t rgb = ramp(256)[row];
      EXPECT_EQ(img.at(x, y), rgb << 8 | (x == row ? 0 : 255)) << x << "," << y;
    }
  }

  // A 32-bit icon: the mask replaces the stored alpha, also for a negative
  // height (the mask rows stay bottom-up).
  Bmp icon32;
  icon32.width = 2;
  icon32.height = -4;
  icon32.bits = 32;
  icon32.image_size = (8 + 4) * 4 / 2;
  icon32.pixels = {1, 1, 1, 9, 2, 2, 2, 9, 3, 3, 3, 9, 4, 4, 4, 9,  // colour rows, top first
                   0x40, 0, 0, 0, 0x80, 0, 0, 0};                  // mask rows, bottom first
  const Decoded img32 = decode(icon32.build());
  ASSERT_TRUE(img32.image);
  EXPECT_EQ(img32.h, 2);
  EXPECT_EQ(img32.at(0, 0), 0x01010100u);
  EXPECT_EQ(img32.at(1, 0), 0x020202FFu);
  EXPECT_EQ(img32.at(0, 1), 0x030303FFu);
  EXPECT_EQ(img32.at(1, 1), 0x04040400u);
}

TEST(DecodeBmp, UndecodableBitDepthsAreRefused) {
  for (unsigned bits : {2u, 3u, 7u, 48u, 64u}) {
    Bmp b = rgb24(2, 2, Bytes(64, 0xAB));
    b.bits = bits;
    EXPECT_FALSE(decode(b.build()).image) << bits;
  }
}

// ---- RLE ----------------------------------------------------------------------

namespace {

Bmp rle(unsigned bits, int width, int height, Bytes stream) {
  Bmp b;
  b.width = width;
  b.height = height;
  b.bits = bits;
  b.compression = bits == 8 ? 1 : 2;
  b.extra = palette(ramp(1u << bits));
  b.pixels = std::move(stream);
  return b;
}

// Rows top first, each pixel as its palette index (decoded colour / 0x10 in
// red, index in blue: the ramp makes the index the blue byte).
std::vector<Bytes> indexes(const Decoded& img) {
  std::vector<Bytes> rows(img.h);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) rows[y].push_back(static_cast<unsigned char>(img.at(x, y)));
  return rows;
}

}  // namespace

TEST(DecodeBmp, Rle8) {
  struct Case { const char* what; int width, height; Bytes stream; std::vector<Bytes> rows; };
  const Case cases[] = {
      {"run, absolute run with padding, end of bitmap", 8, 1,
       {5, 7, 0, 3, 1, 2, 3, 0, 0, 1}, {{7, 7, 7, 7, 7, 1, 2, 3}}},
      {"last pixel ends decoding: padding and end of bitmap never needed", 8, 1,
       {5, 7, 0, 3, 1, 2, 3}, {{7, 7, 7, 7, 7, 1, 2, 3}}},
      {"end of line between complete rows", 2, 2, {2, 4, 0, 0, 2, 5}, {{5, 5}, {4, 4}}},
      {"end of line ends the row; the rest keeps entry 0", 3, 2, {1, 4, 0, 0, 3, 5},
       {{5, 5, 5}, {4, 0, 0}}},
      {"row padded past its width, then end of line", 3, 2, {4, 4, 0, 0, 4, 5, 0, 0},
       {{5, 5, 5}, {4, 4, 4}}},
      {"a run reaching past the row is cut there", 3, 2, {5, 4, 1, 5, 0, 0, 1, 6},
       {{6, 0, 0}, {4, 4, 4}}},
      {"an absolute run past the row is cut, its bytes consumed", 2, 2,
       {0, 3, 1, 2, 3, 0, 0, 0, 2, 6}, {{6, 6}, {1, 2}}},
      {"delta skips dx + dy * width pixels", 3, 2, {1, 1, 0, 2, 1, 1, 1, 2},
       {{0, 0, 2}, {1, 0, 0}}},
      {"delta to the end of a row, then end of line", 2, 3, {0, 2, 2, 0, 0, 0, 1, 3},
       {{0, 0}, {3, 0}, {0, 0}}},
      {"end of bitmap leaves entry 0", 2, 2, {1, 9, 0, 1, 2, 9}, {{0, 0}, {9, 0}}},
      {"end of line on the last row ends decoding", 2, 1, {1, 255, 0, 0, 1, 7}, {{255, 0}}},
  };
  for (const Case& c : cases) {
    const Decoded img = decode(rle(8, c.width, c.height, c.stream).build());
    ASSERT_TRUE(img.image) << c.what;
    EXPECT_EQ(indexes(img), c.rows) << c.what;
  }

  // Runs of 200 pixels of entry 255, over a 256-entry palette.
  const Decoded runs = decode(rle(8, 200, 2, {200, 255, 0, 0, 200, 255, 0, 1}).build());
  ASSERT_TRUE(runs.image);
  for (const Bytes& row : indexes(runs)) EXPECT_EQ(row, Bytes(200, 255));
  EXPECT_EQ(runs.at(0, 0), 0xF000FFu);

  // Palette limited to 16 entries: index 200 takes entry 15.
  Bmp limited = rle(8, 1, 1, {1, 200});
  limited.colours_used = 16;
  limited.extra.resize(16 * 4);
  EXPECT_EQ(decode(limited.build()).at(0, 0), 0xF0000Fu);
}

TEST(DecodeBmp, Rle8TopDown) {
  const Decoded img = decode(rle(8, 1, -2, {1, 1, 0, 0, 1, 2}).build());
  ASSERT_TRUE(img.image);
  EXPECT_EQ(indexes(img), (std::vector<Bytes>{{1}, {2}}));
}

TEST(DecodeBmp, Rle4) {
  struct Case { const char* what; int width, height; Bytes stream; std::vector<Bytes> rows; };
  const Case cases[] = {
      {"runs alternate high and low nibble, restarting high", 5, 1, {3, 0x12, 2, 0x34},
       {{1, 2, 1, 3, 4}}},
      {"absolute run of 5: 3 bytes and a padding byte", 6, 1,
       {0, 5, 0x12, 0x34, 0x50, 0xFF, 1, 0x60}, {{1, 2, 3, 4, 5, 6}}},
      {"absolute run of 4: 2 bytes, no padding", 5, 1, {0, 4, 0x12, 0x34, 1, 0x50},
       {{1, 2, 3, 4, 5}}},
      {"end of line mid-row and run cut at the row end", 3, 2, {1, 0x70, 0, 0, 9, 0xAB},
       {{0xA, 0xB, 0xA}, {7, 0, 0}}},
      {"absolute run cut at the row end, bytes consumed", 2, 2,
       {0, 3, 0x12, 0x30, 0, 0, 2, 0xEE}, {{0xE, 0xE}, {1, 2}}},
  };
  for (const Case& c : cases) {
    const Decoded img = decode(rle(4, c.width, c.height, c.stream).build());
    ASSERT_TRUE(img.image) << c.what;
    EXPECT_EQ(indexes(img), c.rows) << c.what;
  }
}

// ---- Truncated data -------------------------------------------------------------

TEST(DecodeBmp, TruncatedDataGiveTheImageDecodedSoFar) {
  // 24-bit, 2 x 2, bottom-up: the cut falls inside the second pixel of the
  // first row of data (image row 1).
  const Bytes file = rgb24(2, 2, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}).build();
  const Decoded cut = decode(Bytes(file.begin(), file.begin() + 54 + 5));
  ASSERT_TRUE(cut.image);
  EXPECT_EQ(cut.at(0, 1), 0x030201u);
  EXPECT_EQ(cut.at(1, 1), 0u);
  EXPECT_EQ(cut.at(0, 0), 0u);
  EXPECT_EQ(cut.at(1, 0), 0u);

  // Cut inside the palette: an image, all black.
  const Bmp pal = paletted(2, 1, 8, {0, 1, 0, 0}, {0x112233, 0x445566});
  Bytes pal_file = pal.build();
  pal_file.resize(54 + 6);
  const Decoded pal_cut = decode(pal_file);
  ASSERT_TRUE(pal_cut.image);
  EXPECT_EQ(pal_cut.at(0, 0), 0u);
  EXPECT_EQ(pal_cut.at(1, 0), 0u);

  // RLE cut inside an absolute run: the pixels it holds, then entry 0.
  Bmp r = rle(8, 4, 1, {0, 4, 1, 2, 3, 4});
  r.extra[0] = 0x10;  // entry 0 is blue 0x10
  Bytes rle_file = r.build();
  rle_file.resize(rle_file.size() - 2);
  const Decoded rle_cut = decode(rle_file);
  ASSERT_TRUE(rle_cut.image);
  EXPECT_EQ(indexes(rle_cut), (std::vector<Bytes>{{1, 2, 0x10, 0x10}}));

  // A mask cut short: pixels whose bit is missing get alpha 0.
  Bmp icon;
  icon.width = 2;
  icon.height = 4;
  icon.bits = 32;
  icon.image_size = (8 + 4) * 4 / 2;
  icon.pixels = {1, 1, 1, 9, 2, 2, 2, 9, 3, 3, 3, 9, 4, 4, 4, 9, 0x00, 0, 0, 0};
  const Decoded icon_cut = decode(icon.build());
  ASSERT_TRUE(icon_cut.image);
  EXPECT_EQ(icon_cut.at(0, 1) & 0xFF, 255u);
  EXPECT_EQ(icon_cut.at(0, 0) & 0xFF, 0u);
  EXPECT_EQ(icon_cut.at(1, 0) & 0xFF, 0u);
}

TEST(DecodeBmp, EveryPrefixOfAFileDecodesWithinItsBytes) {
  // Under AddressSanitizer a read past the copy's end fails the test.
  Bmp icon;
  icon.width = 9;
  icon.height = 4;
  icon.bits = 24;
  icon.image_size = (28 + 4) * 4 / 2;
  icon.pixels = Bytes(2 * 28 + 2 * 4, 0x5A);
  Bmp pal4 = rgb24(9, 2, Bytes(10, 0x37));
  pal4.bits = 4;
  pal4.extra = palette(ramp(16));
  Bmp b16 = rgb24(3, 2, Bytes(16, 0xC3));
  b16.bits = 16;
  b16.extra = {0, 0xF8, 0, 0};
  Bmp core;
  core.info_size = 12;
  core.bits = 1;
  core.width = 9;
  core.extra = palette({0xFFFFFF, 0}, true);
  core.pixels = {0xAA, 0x80, 0, 0};
  const Bytes files[] = {
      icon.build(),
      pal4.build(),
      b16.build(),
      core.build(),
      rle(8, 5, 3, {3, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 2, 0, 1}).build(),
      rle(4, 5, 3, {3, 0x12, 0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 9, 0x77, 0, 1}).build(),
  };
  for (const Bytes& file : files) {
    const Decoded whole = decode(file);
    ASSERT_TRUE(whole.image);
    for (size_t n = 33; n < file.size(); ++n) {
      const Decoded part = decode(Bytes(file.begin(), file.begin() + n));
      if (!part.image) continue;
      ASSERT_EQ(part.w, whole.w);
      ASSERT_EQ(part.h, whole.h);
      ASSERT_EQ(part.d, whole.d);
    }
  }
}

// ---- Speed paths ------------------------------------------------------------------

TEST(DecodeBmp, EveryThreadCountGivesTheSameImage) {
  // Rows in both orders, padded and not, whole and cut inside a row.
  const unsigned saved = pixops::threads();
  pixops::detail::set_min_band_work(1);
  for (unsigned bits : {24u, 32u}) {
    for (int32_t height : {157, -157}) {
      Bmp bmp = rgb24(301, height, {});
      bmp.bits = bits;
      const size_t row = (301 * bits / 8 + 3) & ~size_t(3);
      for (size_t i = 0; i < row * 157; ++i)
        bmp.pixels.push_back(static_cast<unsigned char>(i * 7 + i / 999));
      const Bytes whole = bmp.build();
      for (const Bytes& file :
           {whole, Bytes(whole.begin(), whole.begin() + whole.size() * 2 / 3)}) {
        pixops::set_threads(1);
        const Decoded one = decode(file);
        ASSERT_TRUE(one.image);
        const Bytes expected(one.px, one.px + size_t(one.w) * one.h * one.d);
        for (unsigned n : {2u, 3u, 8u}) {
          pixops::set_threads(n);
          const Decoded many = decode(file);
          ASSERT_TRUE(many.image);
          EXPECT_EQ(Bytes(many.px, many.px + expected.size()), expected)
              << bits << "-bit, height " << height << ", " << file.size() << " bytes, " << n
              << " threads";
        }
      }
    }
  }
  pixops::set_threads(saved);
  pixops::detail::set_min_band_work(0);
}

TEST(DecodeBmp, ImagesWrittenAroundTheCachesKeepTheirBytes) {
  // An odd width starts the rows at changing offsets from a 16-byte boundary; the
  // cut file ends inside a row.
  const unsigned saved = pixops::threads();
  const int32_t width = 1001;
  for (unsigned bits : {24u, 32u}) {
    const size_t depth = bits / 8;
    const int32_t height =
        static_cast<int32_t>(pixops::detail::kStreamingFrom / (width * depth) + 1);
    Bmp bmp = rgb24(width, height, {});
    bmp.bits = bits;
    const size_t row = (width * depth + 3) & ~size_t(3);
    for (size_t i = 0; i < row * height; ++i)
      bmp.pixels.push_back(static_cast<unsigned char>(i * 7 + i / 999));
    const Bytes whole = bmp.build();
    const size_t pixels_at = whole.size() - bmp.pixels.size();
    for (size_t size : {whole.size(), whole.size() - row * 100 - 500}) {
      const Bytes file(whole.begin(), whole.begin() + size);
      Bytes expected(size_t(width) * height * depth, 0);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const size_t from = pixels_at + size_t(height - 1 - y) * row + x * depth;
          if (from + depth > size) continue;
          unsigned char* to = expected.data() + (size_t(y) * width + x) * depth;
          for (size_t c = 0; c < depth; ++c) to[c] = file[from + (c < 3 ? 2 - c : c)];
        }
      }
      for (unsigned threads : {1u, 4u}) {
        pixops::set_threads(threads);
        const Decoded image = decode(file);
        ASSERT_TRUE(image.image);
        EXPECT_TRUE(Bytes(image.px, image.px + expected.size()) == expected)
            << bits << "-bit, " << size << " bytes, " << threads << " threads";
      }
    }
  }
  pixops::set_threads(saved);
}
