// Shared pieces of the free rotation's scalar and vector paths: the frame
// setup and the per-pixel bilinear sample, in single precision with the
// groupings every path must keep.
#ifndef PIXOPS_ROTATE_SIMD_H
#define PIXOPS_ROTATE_SIMD_H

#include <cstddef>

namespace pixops::detail {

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

// Computes output rows [first_row, row_end) of the frame.
void rotate_rows_scalar(const RotationSetup& r, size_t first_row, size_t row_end);

}  // namespace pixops::detail

#endif
