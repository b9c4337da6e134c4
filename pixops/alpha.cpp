// Alpha channel operations on RGB and RGBA images: alpha maps (one byte per
// pixel), RGBA copies with scaled or mapped alpha, and alpha scaling in place.
// Grey images (depths 1 and 2) are refused. A factor is clamped to 0..1 with
// NaN counting as 0; scaling a byte by it truncates the float product. Every
// pixel is done on its own, so the loops split over the thread pool.
#include "image_core_internal.h"
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace pixops {

namespace {

using detail::for_each_item;

float clamp_factor(float factor) {
  if (std::isnan(factor)) return 0.0f;
  return std::fmin(std::fmax(factor, 0.0f), 1.0f);
}

// Pixels in the image (w * h; the image exists and its sides are not negative).
size_t pixel_count(const Fl_RGB_Image* image) {
  return static_cast<size_t>(image->w()) * static_cast<size_t>(image->h());
}

unsigned char scale_byte(unsigned char value, float f) {
  return static_cast<unsigned char>(static_cast<float>(value) * f);
}

// A source these operations accept: depth 3 or 4, and pixels to read unless
// the image is empty (empty images give empty results where allowed).
bool colour_source(const Fl_RGB_Image* image) {
  return detail::well_formed(image) && (image->d() == 3 || image->d() == 4);
}

// A new w x h x 4 buffer holding the image's pixels, alpha 255 for RGB.
std::unique_ptr<unsigned char[]> rgba_copy(const Fl_RGB_Image* image) {
  const size_t count = pixel_count(image);
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(image->w(), image->h(), 4);
  if (!buffer || count == 0) return buffer;
  unsigned char* out = buffer.get();
  const unsigned char* in = detail::pixels(image);
  if (image->d() == 4) {
    detail::for_each_band(count, 8, [out, in](size_t first, size_t end) {
      std::memcpy(out + first * 4, in + first * 4, (end - first) * 4);
    });
    return buffer;
  }
  for_each_item(count, 7, [out, in](size_t i) {
    out[i * 4 + 0] = in[i * 3 + 0];
    out[i * 4 + 1] = in[i * 3 + 1];
    out[i * 4 + 2] = in[i * 3 + 2];
    out[i * 4 + 3] = 255;
  });
  return buffer;
}

Fl_RGB_Image* wrap_rgba(std::unique_ptr<unsigned char[]> buffer, const Fl_RGB_Image* image) {
  return detail::wrap_owned(std::move(buffer), image->w(), image->h(), 4);
}

}  // namespace

uint32_t alpha_map_from_image(unsigned char** out, const Fl_RGB_Image* image, float factor) {
  if (out == nullptr || !detail::usable(image) || image->d() <= 2) return 0;
  const size_t count = pixel_count(image);
  // The length is reported in 32 bits; a larger map could not be described.
  if (count > UINT32_MAX) return 0;
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_bytes(count);
  if (!buffer) return 0;
  unsigned char* map = buffer.get();

  const float f = clamp_factor(factor);
  const unsigned char* in = detail::pixels(image);
  const size_t depth = static_cast<size_t>(image->d());
  if (depth == 3) {
    const float weight = f * detail::kOneThird;
    for_each_item(count, 4, [map, in, weight](size_t i) {
      const unsigned char* p = in + i * 3;
      const float sum = (static_cast<float>(p[0]) + static_cast<float>(p[1])) +
                        static_cast<float>(p[2]);
      map[i] = static_cast<unsigned char>(sum * weight);
    });
  } else {
    // A map taken from an RGBA image is its alpha.
    for_each_item(count, depth + 1, [map, in, depth, f](size_t i) {
      map[i] = scale_byte(in[i * depth + depth - 1], f);
    });
  }
  *out = buffer.release();
  return static_cast<uint32_t>(count);
}

uint32_t make_alpha_map(unsigned char** out, uint32_t width, uint32_t height, uint8_t level) {
  if (out == nullptr) return 0;
  const uint64_t count = static_cast<uint64_t>(width) * height;
  // The length is reported in 32 bits; a product that does not fit is refused
  // rather than wrapped into a short map; an empty map is no map (0 says so,
  // and nothing is handed out).
  if (count == 0 || count > UINT32_MAX) return 0;
  std::unique_ptr<unsigned char[]> map = detail::alloc_bytes(count);
  if (!map) return 0;
  std::memset(map.get(), level == 0 ? 0 : 255, count);
  *out = map.release();
  return static_cast<uint32_t>(count);
}

Fl_RGB_Image* apply_alpha_factor(const Fl_RGB_Image* image, float factor) {
  if (!colour_source(image)) return nullptr;
  const float f = clamp_factor(factor);
  std::unique_ptr<unsigned char[]> buffer = rgba_copy(image);
  if (!buffer) return nullptr;
  const size_t count = pixel_count(image);
  unsigned char* const rgba = buffer.get();
  for_each_item(count, 4,
                [rgba, f](size_t i) { rgba[i * 4 + 3] = scale_byte(rgba[i * 4 + 3], f); });
  return wrap_rgba(std::move(buffer), image);
}

Fl_RGB_Image* apply_alpha_map(const Fl_RGB_Image* image, const unsigned char* map,
                              uint32_t length) {
  if (!colour_source(image)) return nullptr;
  std::unique_ptr<unsigned char[]> buffer = rgba_copy(image);
  if (!buffer) return nullptr;
  const size_t count = pixel_count(image);
  if (map != nullptr && count != 0 && length == count) {
    unsigned char* const rgba = buffer.get();
    for_each_item(count, 5, [rgba, map](size_t i) { rgba[i * 4 + 3] = map[i]; });
  }
  return wrap_rgba(std::move(buffer), image);
}

bool apply_alpha_factor_in_place(Fl_RGB_Image* image, float factor) {
  if (!colour_source(image)) return false;
  const float f = clamp_factor(factor);
  const size_t bytes = detail::image_bytes(image);
  if (bytes == 0) return true;
  unsigned char* p = detail::mutable_pixels(image);
  if (image->d() == 4) {
    for_each_item(bytes / 4, 4, [p, f](size_t i) { p[i * 4 + 3] = scale_byte(p[i * 4 + 3], f); });
  } else {
    // No alpha to scale: the colours are scaled, darkening towards black.
    for_each_item(bytes, 1, [p, f](size_t i) { p[i] = scale_byte(p[i], f); });
  }
  return true;
}

}  // namespace pixops
