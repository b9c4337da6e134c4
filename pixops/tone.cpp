// Tone curves: a 256-entry table applied to the colour bytes of every pixel
// (alpha bytes of depths 2 and 4 are never touched), the gamma, brightness and
// contrast tables built per call in double precision, and inversion.
// Copying variants return a new owning image, null for a null or empty source
// or a null table; in-place variants rewrite the buffer, call uncache() and
// return true.
#include "pixops/image_core.h"
#include "pixops/pixops.h"

#include <array>
#include <cmath>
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
using detail::with_depth;
using detail::wrap_owned;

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
  const double a = std::exp(-r * kLn255);
  const double s = a * 255.0;
  ToneTable table;
  for (int i = 0; i < 256; ++i) table[i] = round_entry(clamp_upper(std::pow(double(i), r) * s));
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

// dst = table[src] over the colour bytes of `count` pixels, alpha copied;
// src and dst may be the same buffer.
template <int D>
void map_pixels(const Byte* src, Byte* dst, size_t count, int depth, const Byte* table) {
  const int d = D != 0 ? D : depth;
  if (!has_alpha(d)) {
    const size_t n = count * size_t(d);
    for (size_t i = 0; i < n; ++i) dst[i] = table[src[i]];
    return;
  }
  const int colours = colour_channels(d);
  for (size_t p = 0; p < count; ++p, src += d, dst += d) {
    for (int c = 0; c < colours; ++c) dst[c] = table[src[c]];
    dst[d - 1] = src[d - 1];
  }
}

void map_image(const Fl_RGB_Image* source, Byte* dst, const Byte* table) {
  const size_t count = size_t(source->w()) * size_t(source->h());
  const int d = source->d();
  with_depth(d, [&](auto depth) {
    map_pixels<decltype(depth)::value>(pixels(source), dst, count, d, table);
  });
}

// Complements the colour bytes of `bytes` bytes of pixels of depth d, copying
// alpha, by XOR with an 8-byte mask; 8 is a multiple of every depth with
// alpha, and depths without alpha complement every byte.
void complement(const Byte* src, Byte* dst, size_t bytes, int d) {
  Byte mask[8];
  const int colours = colour_channels(d);
  for (int i = 0; i < 8; ++i) mask[i] = (!has_alpha(d) || i % d < colours) ? 0xFF : 0x00;
  uint64_t word_mask;
  std::memcpy(&word_mask, mask, 8);
  const size_t words = bytes / 8;
  for (size_t k = 0; k < words; ++k) {
    uint64_t word;
    std::memcpy(&word, src + 8 * k, 8);
    word ^= word_mask;
    std::memcpy(dst + 8 * k, &word, 8);
  }
  for (size_t i = words * 8; i < bytes; ++i) dst[i] = src[i] ^ mask[i % 8];
}

}  // namespace

Fl_RGB_Image* apply_lut(const Fl_RGB_Image* image, const unsigned char* table) {
  if (!usable(image) || table == nullptr) return nullptr;
  Fl_RGB_Image* result = new_owned(image->w(), image->h(), image->d());
  if (result != nullptr) map_image(image, mutable_pixels(result), table);
  return result;
}

bool apply_lut_in_place(Fl_RGB_Image* image, const unsigned char* table) {
  if (!usable(image) || table == nullptr) return false;
  map_image(image, mutable_pixels(image), table);
  image->uncache();
  return true;
}

Fl_RGB_Image* apply_gamma(const Fl_RGB_Image* image, double gamma) {
  if (!usable(image)) return nullptr;
  return apply_lut(image, gamma_table(gamma).data());
}

bool apply_gamma_in_place(Fl_RGB_Image* image, double gamma) {
  if (!usable(image)) return false;
  return apply_lut_in_place(image, gamma_table(gamma).data());
}

Fl_RGB_Image* adjust_brightness(const Fl_RGB_Image* image, double percent) {
  if (!usable(image)) return nullptr;
  return apply_lut(image, brightness_table(percent).data());
}

bool adjust_brightness_in_place(Fl_RGB_Image* image, double percent) {
  if (!usable(image)) return false;
  return apply_lut_in_place(image, brightness_table(percent).data());
}

Fl_RGB_Image* adjust_contrast(const Fl_RGB_Image* image, double percent) {
  if (!usable(image)) return nullptr;
  return apply_lut(image, contrast_table(percent).data());
}

bool adjust_contrast_in_place(Fl_RGB_Image* image, double percent) {
  if (!usable(image)) return false;
  return apply_lut_in_place(image, contrast_table(percent).data());
}

Fl_RGB_Image* invert(const Fl_RGB_Image* image) {
  if (!usable(image)) return nullptr;
  Fl_RGB_Image* result = new_owned(image->w(), image->h(), image->d());
  if (result != nullptr) {
    complement(pixels(image), mutable_pixels(result), image_bytes(image), image->d());
  }
  return result;
}

bool invert_in_place(Fl_RGB_Image* image) {
  if (!usable(image)) return false;
  complement(pixels(image), mutable_pixels(image), image_bytes(image), image->d());
  image->uncache();
  return true;
}

}  // namespace pixops
