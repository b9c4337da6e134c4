// The free rotation's sampling on the scalar path and with AVX2, and the
// pieces both share: the frame setup and the per-pixel bilinear sample, in
// single precision with the groupings every path must keep. The helpers are
// in an unnamed namespace: every file that uses them gets its own copy, built
// for its own instruction set.
#ifndef PIXOPS_ROTATE_INTERNAL_H
#define PIXOPS_ROTATE_INTERNAL_H

#include <cstddef>
#include <cstring>

class Fl_RGB_Image;

namespace pixops::detail {

enum class Path;

struct RotationSetup {
  const unsigned char* source;
  size_t source_width;
  size_t source_height;
  unsigned char* target;
  size_t width;   // frame width
  size_t height;  // frame height
  size_t depth;
  float ca, sa, cx, cy;
  float top_offset;   // T - cy
  float left_offset;  // L - cx
  float left_back;    // cx - L
  float x_limit;      // w - 1: sampled positions stay below it
  float y_limit;      // h - 1
};

struct RowStart {
  float kx, ky;
};

namespace {

// The source position of output column 0 of row i, split so that column j
// adds (j + (L - cx)) * ca to kx and ((cx - L) - j) * sa to ky.
inline RowStart row_start(const RotationSetup& r, size_t i) {
  const float dy = static_cast<float>(i) + r.top_offset;
  return {dy * r.sa + r.cx, dy * r.ca + r.cy};
}

// A bilinear interpolation result: v + 0.5 truncated, limited to 0..255.
inline unsigned char rounded_sample(float v) {
  const int t = static_cast<int>(v);
  return static_cast<unsigned char>(t < 0 ? 0 : (t > 255 ? 255 : t));
}

// Writes the d channels sampled at (sx, sy), which lies in [0, w-1) x [0, h-1).
inline void sample_bilinear(const RotationSetup& r, float sx, float sy, unsigned char* out) {
  const int x0 = static_cast<int>(sx);
  const int y0 = static_cast<int>(sy);
  const float fx = sx - static_cast<float>(x0);
  const float gx = static_cast<float>(x0) + (1.0f - sx);
  const float fy = sy - static_cast<float>(y0);
  const float gy = (1.0f - sy) + static_cast<float>(y0);
  const size_t d = r.depth;
  const unsigned char* p00 = r.source + (static_cast<size_t>(y0) * r.source_width + x0) * d;
  const unsigned char* p01 = p00 + r.source_width * d;
  for (size_t k = 0; k < d; ++k) {
    const float v = (static_cast<float>(p01[d + k]) * fx + static_cast<float>(p01[k]) * gx) * fy +
                    (static_cast<float>(p00[k]) * gx + static_cast<float>(p00[d + k]) * fx) * gy +
                    0.5f;
    out[k] = rounded_sample(v);
  }
}

// Samples output columns [first, end) of the row that starts at `start`
// into `out` (the row's pixel `first`); pixels whose position lies outside
// the sampling area are written 0.
inline void sample_span(const RotationSetup& r, const RowStart& start, size_t first, size_t end,
                        unsigned char* out) {
  for (size_t j = first; j < end; ++j, out += r.depth) {
    const float sx = (static_cast<float>(j) + r.left_offset) * r.ca + start.kx;
    const float sy = (r.left_back - static_cast<float>(j)) * r.sa + start.ky;
    if (sx >= 0.0f && sy >= 0.0f && sx < r.x_limit && sy < r.y_limit)
      sample_bilinear(r, sx, sy, out);
    else
      std::memset(out, 0, r.depth);
  }
}

// Calls span(i, first, end) for every output row i of [first_row, end_row)
// and column range of the frame, tile by tile: a square tile of the frame
// reads a compact patch of the source, where whole rows would sweep across
// most of its pages.
template <typename Span>
inline void for_each_tile_span(const RotationSetup& r, size_t first_row, size_t end_row,
                               Span&& span) {
  constexpr size_t kTile = 64;
  for (size_t top = first_row; top < end_row; top += kTile) {
    const size_t bottom = top + kTile < end_row ? top + kTile : end_row;
    for (size_t left = 0; left < r.width; left += kTile) {
      const size_t right = left + kTile < r.width ? left + kTile : r.width;
      for (size_t i = top; i < bottom; ++i) span(i, left, right);
    }
  }
}

}  // namespace

// Samples output rows [first_row, end_row) of the frame (every byte of them).
// The source has at least 2 x 2 pixels.
void rotate_rows_scalar(const RotationSetup& r, size_t first_row, size_t end_row);
void rotate_rows_on_path(Path path, const RotationSetup& r, size_t first_row, size_t end_row);

struct RotateKernels {
  void (*rotate_rows)(const RotationSetup& r, size_t first_row, size_t end_row);
};

extern const RotateKernels rotate_scalar;
extern const RotateKernels rotate_avx2;

// rotate() on an explicit path.
Fl_RGB_Image* rotate_on_path(Path path, const Fl_RGB_Image* image, float angle);

}  // namespace pixops::detail

#endif
