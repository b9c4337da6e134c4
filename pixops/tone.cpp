// Tone curves: a 256-entry table applied to the colour bytes of every pixel
// (alpha bytes of depths 2 and 4 are never touched), the gamma, brightness and
// contrast tables built per call in double precision, and inversion.
// Copying variants return a new owning image, null for a null or empty source
// or a null table; in-place variants rewrite the buffer, call uncache() and
// return true. Each byte is mapped on its own, so the buffer splits over the
// thread pool.
#include "paths_internal.h"
#include "image_core_internal.h"
#include "parallel_internal.h"
#include "portable_math_internal.h"
#include "pixops/pixops.h"
#include "tone_internal.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pixops {
namespace {

using detail::colour_channels;
using detail::has_alpha;
using detail::image_bytes;
using detail::mutable_pixels;
using detail::new_owned;
using detail::pixels;
using detail::usable;

using Byte = unsigned char;
using ToneTable = std::array<Byte, 256>;

// The double nearest ln 255.
constexpr double kLn255 = 5.541263545158426;

// 255 unless v < 255, so NaN also becomes 255.
double clamp_upper(double v) { return v < 255.0 ? v : 255.0; }
// 0 unless v > 0.
double clamp_lower(double v) { return v > 0.0 ? v : 0.0; }
// Halves go up; v is already within 0..255.
Byte round_entry(double v) { return static_cast<Byte>(std::floor(v + 0.5)); }

ToneTable gamma_table(double gamma) {
  const double r = 1.0 / gamma;
  const double a = detail::portable_exp(-r * kLn255);
  const double s = a * 255.0;
  ToneTable table;
  for (int i = 0; i < 256; ++i) table[i] = round_entry(clamp_upper(detail::portable_pow(double(i), r) * s));
  return table;
}

ToneTable brightness_table(double percent) {
  const double f = (100.0 + percent) * 0.01;
  ToneTable table;
  table[0] = 0;
  for (int i = 1; i < 256; ++i) table[i] = round_entry(clamp_lower(clamp_upper(i * f)));
  return table;
}

ToneTable contrast_table(double percent) {
  const double f = (100.0 + percent) * 0.01;
  ToneTable table;
  for (int i = 0; i < 256; ++i) {
    table[i] = round_entry(clamp_lower(clamp_upper((i - 128) * f + 128.0)));
  }
  return table;
}

// 0xFF for the colour bytes and 0x00 for the alpha bytes of 8 bytes of
// pixels; 8 is a multiple of every depth with alpha, and depths without alpha
// are colour throughout, so the pattern repeats word by word.
uint64_t colour_mask(int depth, Byte bytes[8]) {
  const int colours = colour_channels(depth);
  for (int i = 0; i < 8; ++i) bytes[i] = (!has_alpha(depth) || i % depth < colours) ? 0xFF : 0x00;
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// Complements the colour bytes of `bytes` bytes of pixels, copying alpha.
void complement(const Byte* src, Byte* dst, size_t bytes, int depth) {
  Byte mask[8];
  const uint64_t word_mask = colour_mask(depth, mask);
  const size_t words = bytes / 8;
  for (size_t k = 0; k < words; ++k) {
    uint64_t word;
    std::memcpy(&word, src + 8 * k, 8);
    word ^= word_mask;
    std::memcpy(dst + 8 * k, &word, 8);
  }
  for (size_t i = words * 8; i < bytes; ++i) dst[i] = src[i] ^ mask[i % 8];
}

// map(src, dst, bytes, depth) over the buffer in the thread pool's bands.
// Bands start at multiples of 96 bytes, a whole number of pixels of every
// depth and of 8-byte words and 32-byte vectors, so each band sees the colour
// and alpha bytes where the whole buffer would.
template <typename Map>
void map_in_bands(Map map, const Byte* src, Byte* dst, size_t bytes, int depth) {
  constexpr size_t kBlock = 96;
  const size_t blocks = (bytes + kBlock - 1) / kBlock;
  detail::for_each_band(blocks, 2 * kBlock, [&](size_t first, size_t end) {
    const size_t from = first * kBlock;
    const size_t to = end * kBlock < bytes ? end * kBlock : bytes;
    map(src + from, dst + from, to - from, depth);
  });
}

// The copying and in-place forms of a byte mapping
// map(src, dst, bytes, depth); src and dst may be the same buffer.
template <typename Map>
Fl_RGB_Image* mapped_copy(const Fl_RGB_Image* image, Map map) {
  if (!usable(image)) return nullptr;
  Fl_RGB_Image* result = new_owned(image->w(), image->h(), image->d());
  if (result != nullptr)
    map_in_bands(map, pixels(image), mutable_pixels(result), image_bytes(image), image->d());
  return result;
}

template <typename Map>
bool map_in_place(Fl_RGB_Image* image, Map map) {
  if (!usable(image)) return false;
  map_in_bands(map, pixels(image), mutable_pixels(image), image_bytes(image), image->d());
  image->uncache();
  return true;
}

// The mapping through a 256-entry table.
auto through(const Byte* table) {
  return [table](const Byte* src, Byte* dst, size_t bytes, int depth) {
    detail::map_tones_on_path(detail::active_path(), src, dst, bytes, depth, table);
  };
}

}  // namespace

namespace detail {

void map_tones_scalar(const unsigned char* src, unsigned char* dst, size_t bytes, int depth,
                      const unsigned char* table) {
  // A private copy of the table: stores into dst cannot change it, so the
  // compiler need not reload it after every store.
  Byte t[256];
  std::memcpy(t, table, sizeof t);
  Byte mask[8];
  const uint64_t keep = ~colour_mask(depth, mask);
  const size_t words = bytes / 8;
  for (size_t k = 0; k < words; ++k) {
    uint64_t word;
    std::memcpy(&word, src + 8 * k, 8);
    uint64_t mapped = 0;
    for (int b = 0; b < 64; b += 8) mapped |= uint64_t(t[(word >> b) & 0xFF]) << b;
    mapped = (mapped & ~keep) | (word & keep);
    std::memcpy(dst + 8 * k, &mapped, 8);
  }
  for (size_t i = words * 8; i < bytes; ++i) dst[i] = mask[i % 8] != 0 ? t[src[i]] : src[i];
}

const ToneKernels tone_scalar = {map_tones_scalar};

namespace {
const PathTable<ToneKernels> tone_paths = {&tone_scalar, nullptr, &tone_avx2};
}  // namespace

void map_tones_on_path(Path path, const unsigned char* src, unsigned char* dst, size_t bytes,
                       int depth, const unsigned char* table) {
  kernel_on_path(tone_paths, &ToneKernels::map_tones, path)(src, dst, bytes, depth, table);
}

}  // namespace detail

Fl_RGB_Image* apply_lut(const Fl_RGB_Image* image, const unsigned char* table) {
  return table != nullptr ? mapped_copy(image, through(table)) : nullptr;
}

bool apply_lut_in_place(Fl_RGB_Image* image, const unsigned char* table) {
  return table != nullptr && map_in_place(image, through(table));
}

Fl_RGB_Image* apply_gamma(const Fl_RGB_Image* image, double gamma) {
  return apply_lut(image, gamma_table(gamma).data());
}

bool apply_gamma_in_place(Fl_RGB_Image* image, double gamma) {
  return apply_lut_in_place(image, gamma_table(gamma).data());
}

Fl_RGB_Image* adjust_brightness(const Fl_RGB_Image* image, double percent) {
  return apply_lut(image, brightness_table(percent).data());
}

bool adjust_brightness_in_place(Fl_RGB_Image* image, double percent) {
  return apply_lut_in_place(image, brightness_table(percent).data());
}

Fl_RGB_Image* adjust_contrast(const Fl_RGB_Image* image, double percent) {
  return apply_lut(image, contrast_table(percent).data());
}

bool adjust_contrast_in_place(Fl_RGB_Image* image, double percent) {
  return apply_lut_in_place(image, contrast_table(percent).data());
}

Fl_RGB_Image* invert(const Fl_RGB_Image* image) { return mapped_copy(image, complement); }

bool invert_in_place(Fl_RGB_Image* image) { return map_in_place(image, complement); }

}  // namespace pixops
