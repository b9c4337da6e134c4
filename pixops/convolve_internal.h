// Shared pieces of the convolution's scalar and vector paths.
#ifndef PIXOPS_CONVOLVE_INTERNAL_H
#define PIXOPS_CONVOLVE_INTERNAL_H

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

// The copying filter's colour bytes from `source` into `target` (w x h x d,
// alpha bytes left undefined) with AVX2, row by row with adjacent bytes in
// lanes and each byte's sum in the scalar order. False when the path is not
// built or the row cache it needs would be too large; nothing is written then.
bool convolve_copy_avx2(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                        size_t d, const ConvolutionKernel& kernel);

// convolve() on the scalar path only, whatever the CPU: the reference the
// vector path is tested against.
Fl_RGB_Image* convolve_scalar(const Fl_RGB_Image* image, const ConvolutionKernel* kernel);

}  // namespace pixops::detail

#endif
