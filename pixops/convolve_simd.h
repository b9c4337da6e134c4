// Shared pieces of the convolution's scalar and vector paths.
#ifndef PIXOPS_CONVOLVE_SIMD_H
#define PIXOPS_CONVOLVE_SIMD_H

#include "pixops/pixops.h"

#include <cstddef>

namespace pixops::detail {

// The stored byte of a weighted sum: sum * factor + bias in double, limited
// to 0..255 (NaN as 0) and truncated toward zero.
inline unsigned char filtered_byte(double sum, float factor, float bias) {
  double v = sum * static_cast<double>(factor) + static_cast<double>(bias);
  if (!(v >= 0.0)) v = 0.0;
  if (v > 255.0) v = 255.0;
  return static_cast<unsigned char>(static_cast<int>(v));
}

}  // namespace pixops::detail

#endif
