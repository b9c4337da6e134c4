// BMP reader: decode_bmp turns BMP data held in memory into a depth-3 (RGB) or
// depth-4 (RGBA) image.
//
// Understood: the 12-byte core header and Windows headers of 40 bytes and
// more; 1-, 4-, 8-, 16-, 24- and 32-bit rows, bottom-up or top-down; RLE8 and
// RLE4; the icon layout in which a 1-bit transparency mask follows the colour
// rows. 32-bit pixels are always blue, green, red, alpha; 16-bit pixels are
// 5-6-5 when the red mask is 0xF800 and 5-5-5 otherwise, widened by shifting
// (the low bits stay 0).
//
// The data are untrusted. Every read is checked against `size`, and the
// reader refuses (null):
// - a missing "BM" signature, 32 bytes or fewer, or a Windows header cut
//   before its colours-used field;
// - a zero width or height, a negative width, and a bit depth other than
//   1, 4, 8, 16, 24 or 32 (its rows cannot be decoded);
// - more than 2^28 pixels (the largest image is then 1 GiB at depth 4).
// Everything else gives an image, and no pixel is ever left uninitialised:
// - data that end early (palette, rows, RLE stream or mask) give the image
//   decoded so far; missing palette entries are black, missing pixels are 0
//   and missing mask bits give alpha 0;
// - in RLE images every pixel that no run writes (skipped by a delta or an
//   end of line, after the end of bitmap or the end of the data) takes
//   palette entry 0;
// - 1- and 4-bit indexes beyond the palette stay 0. A palette of more than
//   256 entries keeps its first 256.
//
// Two points where this reader follows what common writers produce:
// - RLE: an end-of-line pair ends the current row and decoding goes on at the
//   start of the next one; a run that reaches past the end of its row is cut
//   there, and runs that find the row full are dropped (an absolute run's
//   bytes are still consumed). A delta skips dx + dy * width pixels in
//   decoding order.
// - The red mask of a 16-bit image is read at offset 54 inside info headers
//   of 52 bytes or more, right after a 40-byte header with bit-field
//   compression, and otherwise from the word after the palette.
#include "bmp_internal.h"
#include "paths_internal.h"
#include "image_core_internal.h"
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace pixops {
namespace {

using detail::Stores;

constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3;

// Bit depths whose rows this reader can decode; any other depth would give a
// picture with nothing in it, so it is refused instead.
bool decodable_depth(unsigned bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The input, read only through bounds-checked accessors; reads past the end
// give 0.
class Input {
 public:
  Input(const unsigned char* data, uint32_t size) : data_(data), size_(size) {}
  uint64_t size() const { return size_; }
  bool has(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
  uint64_t left(uint64_t at) const { return at < size_ ? size_ - at : 0; }
  const unsigned char* at(uint64_t at) const { return data_ + at; }  // at <= size
  unsigned u8(uint64_t at) const { return has(at, 1) ? data_[at] : 0; }
  unsigned u16(uint64_t at) const { return u8(at) | u8(at + 1) << 8; }
  uint32_t u32(uint64_t at) const { return u16(at) | uint32_t(u16(at + 2)) << 16; }
  int32_t s32(uint64_t at) const { return static_cast<int32_t>(u32(at)); }

 private:
  const unsigned char* data_;
  uint32_t size_;
};

struct Header {
  int64_t info_size = 0;
  int64_t width = 0;
  int64_t height = 0;  // absolute value of the stored height
  bool top_down = false;
  unsigned bits = 0;
  uint32_t compression = 0;  // low 16 bits of the field
  uint32_t image_size = 0;
  uint32_t colours_used = 0;
  // Smaller headers are read as the 12-byte core header.
  bool windows() const { return info_size >= 40; }
};

bool read_header(const Input& in, Header* h) {
  h->info_size = in.s32(14);
  if (h->windows()) {
    if (!in.has(14, 36)) return false;
    h->width = in.s32(18);
    int64_t height = in.s32(22);
    h->top_down = height < 0;
    h->height = height < 0 ? -height : height;
    h->bits = in.u16(28);
    h->compression = in.u32(30) & 0xFFFF;
    h->image_size = in.u32(34);
    h->colours_used = in.u32(46);
  } else {
    h->width = in.u16(18);
    h->height = in.u16(20);
    h->bits = in.u16(24);
  }
  return true;
}

uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

// Icon layout: the declared height counts the colour rows and as many 1-bit
// mask rows, and the image data size covers both.
bool has_mask(const Header& h) {
  if (!h.windows() || h.compression != 0 || h.bits < 8 || h.width <= 32 / h.bits) return false;
  const uint64_t w = static_cast<uint64_t>(h.width);
  const uint64_t pair = pad4(h.bits / 8 * w) + pad4((w + 7) / 8);
  const uint64_t total = 2 * uint64_t(h.image_size);
  return total % pair == 0 && total / pair == static_cast<uint64_t>(h.height);
}

// Colours as R, G, B; entries the data do not hold stay black.
struct Palette {
  unsigned char rgb[256][3] = {};
  unsigned count = 0;  // entries stored, at most 256
};

uint64_t palette_start(const Header& h) {
  return h.info_size < 12 ? 26 : 14 + static_cast<uint64_t>(h.info_size);
}

// Reads the palette and returns the read position after its last entry.
uint64_t read_palette(const Input& in, const Header& h, Palette* pal) {
  uint64_t entries = h.colours_used;
  if (entries == 0 && h.bits <= 8) entries = uint64_t(1) << h.bits;
  const uint64_t entry_size = h.info_size > 12 ? 4 : 3;
  const uint64_t start = palette_start(h);
  pal->count = static_cast<unsigned>(std::min<uint64_t>(entries, 256));
  for (unsigned i = 0; i < pal->count; ++i) {
    const uint64_t at = start + i * entry_size;
    if (!in.has(at, 3)) break;
    pal->rgb[i][0] = *in.at(at + 2);
    pal->rgb[i][1] = *in.at(at + 1);
    pal->rgb[i][2] = *in.at(at);
  }
  return start + entries * entry_size;
}

// The 16-bit layout, from the red mask; `pos` is the position after the
// palette and moves past the mask word when the word is read from there.
bool is_565(const Input& in, const Header& h, uint64_t* pos) {
  uint64_t at = *pos;
  if (h.info_size >= 52) {
    at = 54;
  } else {
    if (h.windows() && h.compression == kBitFields) at = 14 + static_cast<uint64_t>(h.info_size);
    *pos += 4;
  }
  return in.u32(at) == 0xF800;
}

// What one uncompressed row needs.
struct RowFormat {
  unsigned bits;
  bool is565;
  uint64_t row_bytes;
};

uint64_t row_bytes(const Header& h) {
  const uint64_t w = static_cast<uint64_t>(h.width);
  switch (h.bits) {
    case 1: return pad4((w + 7) / 8);
    case 4: return h.compression == 0 ? pad4((w + 1) / 2) : (w + 1) / 2;
    case 8: return h.compression == 0 ? pad4(w) : w;
    case 16: return pad4(2 * w);
    case 24: return pad4(3 * w);
    case 32: return 4 * w;
    default: return 0;
  }
}

// Pixel x of a 1-bit row, most significant bit first.
unsigned bit_at(const unsigned char* row, uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Pixel k of a pair packed in `byte`, the high nibble first.
unsigned nibble(unsigned byte, uint32_t k) { return (k & 1) ? byte & 15 : byte >> 4; }

inline void put_rgb(unsigned char* dst, const unsigned char* rgb) {
  dst[0] = rgb[0];
  dst[1] = rgb[1];
  dst[2] = rgb[2];
}

// Decodes the first n pixels of a row (n is what the available bytes hold)
// into dst with a stride of d bytes; 24- and 32-bit pixels are written with
// `stores`.
void decode_row(const RowFormat& f, const Palette& pal, Stores stores, const unsigned char* src,
                uint32_t n, unsigned char* dst, int d) {
  switch (f.bits) {
    case 1:
      for (uint32_t x = 0; x < n; ++x, dst += d)
        put_rgb(dst, pal.rgb[bit_at(src, x)]);
      break;
    case 4:
      for (uint32_t x = 0; x < n; ++x, dst += d)
        put_rgb(dst, pal.rgb[nibble(src[x >> 1], x)]);
      break;
    case 8: {
      const unsigned last = pal.count > 0 ? pal.count - 1 : 0;
      for (uint32_t x = 0; x < n; ++x, dst += d)
        put_rgb(dst, pal.rgb[std::min<unsigned>(src[x], last)]);
      break;
    }
    case 16:
      for (uint32_t x = 0; x < n; ++x, dst += d, src += 2) {
        const unsigned lo = src[0], hi = src[1];
        if (f.is565) {
          dst[0] = hi & 0xF8;
          dst[1] = ((hi << 5) & 0xE0) | ((lo >> 3) & 0x1C);
        } else {
          dst[0] = (hi << 1) & 0xF8;
          dst[1] = ((hi << 6) & 0xC0) | ((lo >> 2) & 0x38);
        }
        dst[2] = (lo << 3) & 0xF8;
      }
      break;
    case 24:
      if (d == 3) {
        detail::bgr_to_rgb_on_path(detail::active_path(), stores, src, dst, n);
        break;
      }
      for (uint32_t x = 0; x < n; ++x, dst += d, src += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      break;
    case 32:
      detail::bgra_to_rgba_on_path(detail::active_path(), stores, src, dst, n);
      break;
    default:
      break;
  }
}

// Pixels of a row whose bytes are all within `bytes`.
uint32_t pixels_held(unsigned bits, uint64_t bytes, uint32_t width) {
  return static_cast<uint32_t>(std::min<uint64_t>(width, bytes * 8 / bits));
}

// The image rows in decoding order: row i of the data is image row y(i).
struct Rows {
  unsigned char* buffer;
  uint32_t w, h;
  int d;
  bool top_down;
  unsigned char* row(uint64_t i) const {
    const uint64_t y = top_down ? i : h - 1 - i;
    return buffer + y * w * d;
  }
};

// Rows are decoded on their own, so they split over the thread pool. The
// pixels of rows the data do not hold in full are cleared.
uint64_t decode_plain(const Input& in, uint64_t pos, const RowFormat& f, const Palette& pal,
                      const Rows& rows) {
  const size_t row_work = size_t(2) * rows.w * rows.d;
  const uint64_t image_bytes = uint64_t(rows.h) * rows.w * rows.d;
  const Stores stores =
      image_bytes >= detail::kStreamingFrom ? Stores::streaming : Stores::cached;
  detail::for_each_band(rows.h, row_work, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
      const uint64_t at = pos + i * f.row_bytes;
      const uint32_t n =
          at < in.size() ? pixels_held(f.bits, std::min(in.left(at), f.row_bytes), rows.w) : 0;
      unsigned char* row = rows.row(i);
      if (n > 0) decode_row(f, pal, stores, in.at(at), n, row, rows.d);
      std::memset(row + size_t(n) * rows.d, 0, size_t(rows.w - n) * rows.d);
    }
  });
  return pos + uint64_t(rows.h) * f.row_bytes;
}

// Mask rows follow the colour rows, bottom-up: a set bit is transparent.
void decode_mask(const Input& in, uint64_t pos, const Rows& rows) {
  const uint64_t mask_bytes = pad4((uint64_t(rows.w) + 7) / 8);
  for (uint32_t y = rows.h; y-- > 0; pos += mask_bytes) {
    const uint32_t held = pixels_held(1, std::min(in.left(pos), mask_bytes), rows.w);
    unsigned char* alpha = rows.buffer + uint64_t(y) * rows.w * rows.d + 3;
    for (uint32_t x = 0; x < rows.w; ++x, alpha += rows.d) {
      const bool opaque = x < held && !bit_at(in.at(pos), x);
      *alpha = opaque ? 255 : 0;
    }
  }
}

// RLE8 and RLE4. The cursor is (x, r): x in [0, w], r the row in decoding
// order. Runs are cut at the end of their row; only an end of line or a
// delta leaves a full row.
void decode_rle(const Input& in, uint64_t pos, bool four_bit, const Palette& pal,
                const Rows& rows) {
  const uint32_t w = rows.w;
  const unsigned last = pal.count > 0 ? pal.count - 1 : 0;
  auto colour = [&](unsigned index) {
    return pal.rgb[four_bit ? index : std::min(index, last)];
  };
  for (uint32_t x = 0; x < w; ++x) put_rgb(rows.buffer + uint64_t(x) * 3, pal.rgb[0]);
  for (uint32_t y = 1; y < rows.h; ++y)
    std::memcpy(rows.buffer + uint64_t(y) * w * 3, rows.buffer, uint64_t(w) * 3);

  uint64_t r = 0;
  uint32_t x = 0;
  while (r < rows.h && !(x == w && r + 1 == rows.h) && in.has(pos, 2)) {
    const unsigned a = *in.at(pos), b = *in.at(pos + 1);
    pos += 2;
    if (a > 0) {
      const uint32_t n = std::min(a, w - x);
      unsigned char* dst = rows.row(r) + uint64_t(x) * 3;
      for (uint32_t k = 0; k < n; ++k, dst += 3)
        put_rgb(dst, colour(four_bit ? nibble(b, k) : b));
      x += n;
    } else if (b == 0) {
      x = 0;
      ++r;
    } else if (b == 1) {
      break;
    } else if (b == 2) {
      if (!in.has(pos, 2)) break;
      const uint64_t skip = *in.at(pos) + uint64_t(*in.at(pos + 1)) * w;
      pos += 2;
      if (skip > 0) {
        const uint64_t linear = r * w + x + skip;
        r = (linear - 1) / w;
        x = static_cast<uint32_t>(linear - r * w);
      }
    } else {
      const uint64_t bytes = four_bit ? (b + 1) / 2 : b;
      const uint32_t held = pixels_held(four_bit ? 4 : 8, std::min(in.left(pos), bytes), b);
      const uint32_t n = std::min(held, w - x);
      const unsigned char* src = in.at(pos);
      unsigned char* dst = rows.row(r) + uint64_t(x) * 3;
      for (uint32_t k = 0; k < n; ++k, dst += 3)
        put_rgb(dst, colour(four_bit ? nibble(src[k >> 1], k) : src[k]));
      x += n;
      if (held < b) break;
      pos += bytes + (bytes & 1);
    }
  }
}

}  // namespace

namespace detail {

void bgr_to_rgb_scalar(const unsigned char* source, unsigned char* out, size_t count) {
  for (size_t x = 0; x < count; ++x, out += 3, source += 3) {
    out[0] = source[2];
    out[1] = source[1];
    out[2] = source[0];
  }
}

void bgra_to_rgba_scalar(const unsigned char* source, unsigned char* out, size_t count) {
  for (size_t x = 0; x < count; ++x, out += 4, source += 4) {
    out[0] = source[2];
    out[1] = source[1];
    out[2] = source[0];
    out[3] = source[3];
  }
}

// The scalar path writes through the caches either way.
const BmpKernels bmp_scalar = {bgr_to_rgb_scalar, bgra_to_rgba_scalar, bgr_to_rgb_scalar,
                               bgra_to_rgba_scalar};

namespace {
const PathTable<BmpKernels> bmp_paths = {&bmp_scalar, &bmp_sse41, nullptr};
}  // namespace

void bgr_to_rgb_on_path(Path path, Stores stores, const unsigned char* source, unsigned char* out,
                        size_t count) {
  const auto kernel = stores == Stores::streaming ? &BmpKernels::bgr_to_rgb_streaming
                                                  : &BmpKernels::bgr_to_rgb;
  kernel_on_path(bmp_paths, kernel, path)(source, out, count);
}

void bgra_to_rgba_on_path(Path path, Stores stores, const unsigned char* source,
                          unsigned char* out, size_t count) {
  const auto kernel = stores == Stores::streaming ? &BmpKernels::bgra_to_rgba_streaming
                                                  : &BmpKernels::bgra_to_rgba;
  kernel_on_path(bmp_paths, kernel, path)(source, out, count);
}

}  // namespace detail

Fl_RGB_Image* decode_bmp(const unsigned char* data, uint32_t size) {
  if (data == nullptr || size <= 32 || data[0] != 'B' || data[1] != 'M') return nullptr;
  const Input in(data, size);
  Header h;
  if (!read_header(in, &h)) return nullptr;
  if (h.width < 0) return nullptr;
  const bool mask = has_mask(h);
  const int64_t height = mask ? h.height / 2 : h.height;
  if (h.width == 0 || height == 0 || !decodable_depth(h.bits)) return nullptr;
  if (static_cast<uint64_t>(h.width) > kMaxPixels ||
      static_cast<uint64_t>(height) > kMaxPixels / static_cast<uint64_t>(h.width))
    return nullptr;

  Palette pal;
  uint64_t pos = read_palette(in, h, &pal);
  RowFormat format{h.bits, false, row_bytes(h)};
  if (h.bits == 16) format.is565 = is_565(in, h, &pos);
  const int32_t offset = in.s32(10);
  if (offset > 0) pos = static_cast<uint64_t>(offset);

  const int d = (h.bits == 32 || mask) ? 4 : 3;
  std::unique_ptr<unsigned char[]> buffer =
      detail::alloc_pixels(static_cast<size_t>(h.width), static_cast<size_t>(height), d);
  if (!buffer) return nullptr;
  const Rows rows{buffer.get(), static_cast<uint32_t>(h.width), static_cast<uint32_t>(height), d,
                  h.top_down};
  if (h.bits == 8 && h.compression == kRle8) {
    decode_rle(in, pos, false, pal, rows);
  } else if (h.bits == 4 && h.compression == kRle4) {
    decode_rle(in, pos, true, pal, rows);
  } else {
    pos = decode_plain(in, pos, format, pal, rows);
    if (mask) decode_mask(in, pos, rows);
  }
  return detail::wrap_owned(std::move(buffer), static_cast<int>(rows.w), static_cast<int>(rows.h),
                            d);
}

}  // namespace pixops
