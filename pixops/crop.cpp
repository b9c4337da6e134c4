// Crop: copies a rectangle of an image into a new owning image of the same
// depth. Bounds are checked in 64 bits so huge widths cannot wrap; an empty
// rectangle inside the image gives an empty image rather than null.
#include "image_core_internal.h"
#include "pixops/pixops.h"

#include <cstring>
#include <memory>
#include <utility>

namespace pixops {

namespace {

// The rectangle lies within a width x height image (an edge may touch it).
bool fits(int64_t width, int64_t height, uint32_t x, uint32_t y, uint32_t cw, uint32_t ch) {
  return x <= width && y <= height && int64_t(x) + cw <= width && int64_t(y) + ch <= height;
}

}  // namespace

Fl_RGB_Image* crop(const Fl_RGB_Image* image, uint32_t x, uint32_t y, uint32_t width,
                   uint32_t height) {
  if (!detail::well_shaped(image) || !fits(image->w(), image->h(), x, y, width, height))
    return nullptr;
  // An empty rectangle reads no pixels, so it needs none.
  const bool empty = width == 0 || height == 0;
  if (!empty && !detail::usable(image)) return nullptr;

  const size_t d = size_t(image->d());
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(width, height, d);
  if (!buffer) return nullptr;
  const size_t src_row = size_t(image->w()) * d;
  const size_t out_row = size_t(width) * d;
  if (!empty) {
    const unsigned char* src = detail::pixels(image) + size_t(y) * src_row + size_t(x) * d;
    for (size_t r = 0; r < height; ++r) {
      std::memcpy(buffer.get() + r * out_row, src + r * src_row, out_row);
    }
  }
  return detail::wrap_owned(std::move(buffer), int(width), int(height), int(d));
}

}  // namespace pixops
