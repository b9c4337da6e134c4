// Flips and quarter turns. Pixels move as whole d-byte groups (alpha travels
// with its pixel) and no value changes. The copying variants return a new
// owning image, null for a null or empty source; the in-place flips rewrite the
// image's own buffer, call uncache() and return true.
#include "pixops/image_core.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pixops {
namespace {

using detail::mutable_pixels;
using detail::new_owned;
using detail::pixels;
using detail::usable;
using detail::with_depth;
using detail::wrap_owned;

using Byte = unsigned char;

template <int D>
size_t pixel_size(int depth) {
  return D != 0 ? size_t(D) : size_t(depth);
}

// dst pixel k = src pixel count-1-k; the two ranges do not overlap.
template <int D>
void reverse_copy(const Byte* src, Byte* dst, size_t count, int depth) {
  const size_t step = pixel_size<D>(depth);
  for (size_t k = 0; k < count; ++k) {
    std::memcpy(dst + k * step, src + (count - 1 - k) * step, step);
  }
}

// Exchanges pixel j with pixel count-1-j for j below count/2.
template <int D>
void reverse_in_place(Byte* p, size_t count, int depth) {
  const size_t step = pixel_size<D>(depth);
  Byte held[D != 0 ? D : 1];
  for (size_t j = 0; j < count / 2; ++j) {
    Byte* a = p + j * step;
    Byte* b = p + (count - 1 - j) * step;
    if (D != 0) {
      std::memcpy(held, a, step);
      std::memcpy(a, b, step);
      std::memcpy(b, held, step);
    } else {
      std::swap_ranges(a, a + step, b);
    }
  }
}

// Swaps two non-overlapping byte ranges through a small stack buffer.
void swap_bytes(Byte* a, Byte* b, size_t n) {
  Byte held[4096];
  while (n > 0) {
    const size_t chunk = std::min(n, sizeof held);
    std::memcpy(held, a, chunk);
    std::memcpy(a, b, chunk);
    std::memcpy(b, held, chunk);
    a += chunk;
    b += chunk;
    n -= chunk;
  }
}

// Moves source pixel (x, r) to base + x * row_step + r * col_step, square tile
// by square tile so both the source column and the result row stay in cache.
template <int D>
void turn(const Byte* src, int width, int height, int depth, Byte* base, ptrdiff_t row_step,
          ptrdiff_t col_step) {
  constexpr int tile = 64;
  const size_t step = pixel_size<D>(depth);
  const size_t src_row = size_t(width) * step;
  for (int r0 = 0; r0 < height; r0 += tile) {
    const int r1 = std::min(height, r0 + tile);
    for (int x0 = 0; x0 < width; x0 += tile) {
      const int x1 = std::min(width, x0 + tile);
      for (int x = x0; x < x1; ++x) {
        const Byte* s = src + size_t(x) * step;
        Byte* o = base + ptrdiff_t(x) * row_step;
        for (int r = r0; r < r1; ++r) {
          std::memcpy(o + ptrdiff_t(r) * col_step, s + size_t(r) * src_row, step);
        }
      }
    }
  }
}

size_t row_bytes(const Fl_RGB_Image* image) { return size_t(image->w()) * size_t(image->d()); }

Fl_RGB_Image* quarter_turn(const Fl_RGB_Image* image, bool clockwise) {
  if (!usable(image)) return nullptr;
  const int w = image->w();
  const int h = image->h();
  const int d = image->d();
  Fl_RGB_Image* result = new_owned(h, w, d);
  if (result == nullptr) return nullptr;
  const ptrdiff_t step = d;
  const ptrdiff_t out_row = ptrdiff_t(h) * step;
  Byte* out = mutable_pixels(result);
  // Clockwise: (x, r) -> row x, column h-1-r. Counter-clockwise: row w-1-x, column r.
  Byte* base = clockwise ? out + (h - 1) * step : out + (w - 1) * out_row;
  const ptrdiff_t row_step = clockwise ? out_row : -out_row;
  const ptrdiff_t col_step = clockwise ? -step : step;
  with_depth(d, [&](auto depth) {
    turn<decltype(depth)::value>(pixels(image), w, h, d, base, row_step, col_step);
  });
  return result;
}

}  // namespace

Fl_RGB_Image* flip_vertical(const Fl_RGB_Image* image) {
  if (!usable(image)) return nullptr;
  Fl_RGB_Image* result = new_owned(image->w(), image->h(), image->d());
  if (result == nullptr) return nullptr;
  const size_t row = row_bytes(image);
  const size_t h = size_t(image->h());
  for (size_t y = 0; y < h; ++y) {
    std::memcpy(mutable_pixels(result) + y * row, pixels(image) + (h - 1 - y) * row, row);
  }
  return result;
}

bool flip_vertical_in_place(Fl_RGB_Image* image) {
  if (!usable(image)) return false;
  const size_t row = row_bytes(image);
  const size_t h = size_t(image->h());
  Byte* p = mutable_pixels(image);
  for (size_t j = 0; j < h / 2; ++j) swap_bytes(p + j * row, p + (h - 1 - j) * row, row);
  image->uncache();
  return true;
}

Fl_RGB_Image* flip_horizontal(const Fl_RGB_Image* image) {
  if (!usable(image)) return nullptr;
  Fl_RGB_Image* result = new_owned(image->w(), image->h(), image->d());
  if (result == nullptr) return nullptr;
  const size_t row = row_bytes(image);
  const int d = image->d();
  with_depth(d, [&](auto depth) {
    for (size_t y = 0; y < size_t(image->h()); ++y) {
      reverse_copy<decltype(depth)::value>(pixels(image) + y * row,
                                           mutable_pixels(result) + y * row, size_t(image->w()),
                                           d);
    }
  });
  return result;
}

bool flip_horizontal_in_place(Fl_RGB_Image* image) {
  if (!usable(image)) return false;
  const size_t row = row_bytes(image);
  const int d = image->d();
  Byte* p = mutable_pixels(image);
  with_depth(d, [&](auto depth) {
    for (size_t y = 0; y < size_t(image->h()); ++y) {
      reverse_in_place<decltype(depth)::value>(p + y * row, size_t(image->w()), d);
    }
  });
  image->uncache();
  return true;
}

Fl_RGB_Image* rotate_90(const Fl_RGB_Image* image) { return quarter_turn(image, true); }

Fl_RGB_Image* rotate_180(const Fl_RGB_Image* image) {
  if (!usable(image)) return nullptr;
  Fl_RGB_Image* result = new_owned(image->w(), image->h(), image->d());
  if (result == nullptr) return nullptr;
  const size_t count = size_t(image->w()) * size_t(image->h());
  const int d = image->d();
  with_depth(d, [&](auto depth) {
    reverse_copy<decltype(depth)::value>(pixels(image), mutable_pixels(result), count, d);
  });
  return result;
}

Fl_RGB_Image* rotate_270(const Fl_RGB_Image* image) { return quarter_turn(image, false); }

}  // namespace pixops
