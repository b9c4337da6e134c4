// Small images for the resampling tests: owning images built from bytes, and
// their bytes read back.
#ifndef TESTS_PIXOPS_RESAMPLE_FIXTURES_H
#define TESTS_PIXOPS_RESAMPLE_FIXTURES_H

#include "pixops/image_core.h"

#include <FL/Fl_Image.H>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace resample_test {

using Bytes = std::vector<uint8_t>;
using Image = std::unique_ptr<Fl_RGB_Image>;

// Builds FLTK images from byte vectors, random bytes or a single value, and copies their pixels
// back out for comparison. Both generators pass through make_image, which fills a buffer from
// alloc_pixels and hands it to wrap_owned. The vector must not exceed width * height * depth
// bytes, since its own size sets the copy length.
inline Image make_image(const Bytes& bytes, int width, int height, int depth) {
  unsigned char* buffer = pixops::detail::alloc_pixels(width, height, depth);
  std::memcpy(buffer, bytes.data(), bytes.size());
  return Image(pixops::detail::wrap_owned(buffer, width, height, depth));
}

inline Image random_image(int width, int height, int depth, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(static_cast<size_t>(width) * height * depth);
  // Keeps the low eight bits of each draw; the same seed and sizes repeat the same image.
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return make_image(bytes, width, height, depth);
}

inline Image uniform_image(int width, int height, int depth, uint8_t value) {
  return make_image(Bytes(static_cast<size_t>(width) * height * depth, value), width, height, depth);
}

inline Bytes bytes_of(const Fl_RGB_Image* image) {
  const uint8_t* p = pixops::detail::pixels(image);
  return Bytes(p, p + pixops::detail::image_bytes(image));
}

}  // namespace resample_test

#endif
