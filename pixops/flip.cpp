// Flips and quarter turns. Pixels move as whole d-byte groups (alpha travels
// with its pixel) and no value changes. The copying variants return a new
// owning image, null for a null or empty source; the in-place flips rewrite the
// image's own buffer, call uncache() and return true. Rows (columns for the
// quarter turns) split over the thread pool.
#include "paths_internal.h"
#include "flip_internal.h"
#include "image_core_internal.h"
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pixops {
namespace {

using detail::for_each_band;
using detail::for_each_item;
using detail::mutable_pixels;
using detail::new_owned;
using detail::pixels;
using detail::usable;
using detail::with_depth;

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

// Scalar quarter-turn mover over a region of the source, square tile by
// square tile so the source columns and result rows of a tile stay in cache.
template <int D>
void turn_region(const Byte* src, int w, int h, int depth, Byte* out, bool clockwise, int x0,
                 int x1, int r0, int r1) {
  constexpr int tile = 64;
  const size_t step = pixel_size<D>(depth);
  const size_t src_row = size_t(w) * step;
  const size_t out_row = size_t(h) * step;
  for (int ty = r0; ty < r1; ty += tile) {
    const int ty1 = std::min(r1, ty + tile);
    for (int tx = x0; tx < x1; tx += tile) {
      const int tx1 = std::min(x1, tx + tile);
      for (int x = tx; x < tx1; ++x) {
        const Byte* s = src + size_t(x) * step;
        Byte* o = out + size_t(clockwise ? x : w - 1 - x) * out_row;
        for (int r = ty; r < ty1; ++r) {
          const int col = clockwise ? h - 1 - r : r;
          std::memcpy(o + size_t(col) * step, s + size_t(r) * src_row, step);
        }
      }
    }
  }
}

}  // namespace

namespace detail {

void reverse_pixels_scalar(const unsigned char* src, unsigned char* dst, size_t count,
                           int depth) {
  with_depth(depth, [&](auto fixed) {
    reverse_copy<decltype(fixed)::value>(src, dst, count, depth);
  });
}

void turn_scalar(const unsigned char* src, int width, int height, int depth, unsigned char* out,
                 bool clockwise, int x0, int x1, int r0, int r1) {
  with_depth(depth, [&](auto fixed) {
    turn_region<decltype(fixed)::value>(src, width, height, depth, out, clockwise, x0, x1, r0,
                                        r1);
  });
}

const FlipKernels flip_scalar = {reverse_pixels_scalar, turn_scalar};

namespace {
const PathTable<FlipKernels> flip_paths = {&flip_scalar, &flip_sse41, nullptr};
}  // namespace

void reverse_pixels_on_path(Path path, const unsigned char* src, unsigned char* dst, size_t count,
                            int depth) {
  kernel_on_path(flip_paths, &FlipKernels::reverse_pixels, path)(src, dst, count, depth);
}

void turn_on_path(Path path, const unsigned char* src, int width, int height, int depth,
                  unsigned char* out, bool clockwise, int x0, int x1, int r0, int r1) {
  kernel_on_path(flip_paths, &FlipKernels::turn, path)(src, width, height, depth, out, clockwise,
                                                       x0, x1, r0, r1);
}

}  // namespace detail

namespace {

void reverse_pixels(const Byte* src, Byte* dst, size_t count, int depth) {
  detail::reverse_pixels_on_path(detail::active_path(), src, dst, count, depth);
}

// Reverses the pixel order of a row in its own buffer: both ends are reversed
// through a stack buffer a chunk at a time and written crosswise, so the bulk
// of the work runs through reverse_pixels.
void reverse_row_in_place(Byte* row, size_t count, int depth) {
  Byte held[8192];
  const size_t d = size_t(depth);
  const size_t chunk = sizeof held / (2 * d);
  if (chunk == 0) {
    for (size_t j = 0; j < count / 2; ++j) {
      std::swap_ranges(row + j * d, row + (j + 1) * d, row + (count - 1 - j) * d);
    }
    return;
  }
  size_t lo = 0;
  size_t hi = count;
  while (hi - lo > 2 * chunk) {
    reverse_pixels(row + (hi - chunk) * d, held, chunk, depth);
    reverse_pixels(row + lo * d, row + (hi - chunk) * d, chunk, depth);
    std::memcpy(row + lo * d, held, chunk * d);
    lo += chunk;
    hi -= chunk;
  }
  reverse_pixels(row + lo * d, held, hi - lo, depth);
  std::memcpy(row + lo * d, held, (hi - lo) * d);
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

size_t row_bytes(const Fl_RGB_Image* image) { return size_t(image->w()) * size_t(image->d()); }

Fl_RGB_Image* quarter_turn(const Fl_RGB_Image* image, bool clockwise) {
  if (!usable(image)) return nullptr;
  const int w = image->w();
  const int h = image->h();
  const int d = image->d();
  Fl_RGB_Image* result = new_owned(h, w, d);
  if (result == nullptr) return nullptr;
  // Bands of source columns, four at a time: each band writes whole result
  // rows, and the vector path's 4 x 4 blocks stay whole.
  const size_t quads = (size_t(w) + 3) / 4;
  for_each_band(quads, 8 * size_t(h) * d, [&](size_t first, size_t end) {
    const int x0 = int(first * 4);
    const int x1 = int(std::min(end * 4, size_t(w)));
    detail::turn_on_path(detail::active_path(), pixels(image), w, h, d, mutable_pixels(result),
                         clockwise, x0, x1, 0, h);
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
  const Byte* from = pixels(image);
  Byte* to = mutable_pixels(result);
  for_each_item(h, 2 * row,
                [=](size_t y) { std::memcpy(to + y * row, from + (h - 1 - y) * row, row); });
  return result;
}

bool flip_vertical_in_place(Fl_RGB_Image* image) {
  if (!usable(image)) return false;
  const size_t row = row_bytes(image);
  const size_t h = size_t(image->h());
  Byte* p = mutable_pixels(image);
  for_each_item(h / 2, 4 * row,
                [=](size_t j) { swap_bytes(p + j * row, p + (h - 1 - j) * row, row); });
  image->uncache();
  return true;
}

Fl_RGB_Image* flip_horizontal(const Fl_RGB_Image* image) {
  if (!usable(image)) return nullptr;
  Fl_RGB_Image* result = new_owned(image->w(), image->h(), image->d());
  if (result == nullptr) return nullptr;
  const size_t row = row_bytes(image);
  const Byte* from = pixels(image);
  Byte* to = mutable_pixels(result);
  const size_t w = size_t(image->w());
  const int d = image->d();
  for_each_item(size_t(image->h()), 2 * row,
                [=](size_t y) { reverse_pixels(from + y * row, to + y * row, w, d); });
  return result;
}

bool flip_horizontal_in_place(Fl_RGB_Image* image) {
  if (!usable(image)) return false;
  const size_t row = row_bytes(image);
  Byte* p = mutable_pixels(image);
  const size_t w = size_t(image->w());
  const int d = image->d();
  for_each_item(size_t(image->h()), 2 * row,
                [=](size_t y) { reverse_row_in_place(p + y * row, w, d); });
  image->uncache();
  return true;
}

Fl_RGB_Image* rotate_90(const Fl_RGB_Image* image) { return quarter_turn(image, true); }

Fl_RGB_Image* rotate_180(const Fl_RGB_Image* image) {
  if (!usable(image)) return nullptr;
  Fl_RGB_Image* result = new_owned(image->w(), image->h(), image->d());
  if (result == nullptr) return nullptr;
  // Result pixels [first, end) are source pixels count-end .. count-1-first reversed.
  const size_t count = size_t(image->w()) * size_t(image->h());
  const size_t d = size_t(image->d());
  const Byte* from = pixels(image);
  Byte* to = mutable_pixels(result);
  for_each_band(count, 2 * d, [=](size_t first, size_t end) {
    reverse_pixels(from + (count - end) * d, to + first * d, end - first, int(d));
  });
  return result;
}

Fl_RGB_Image* rotate_270(const Fl_RGB_Image* image) { return quarter_turn(image, false); }

}  // namespace pixops
