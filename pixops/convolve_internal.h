// The copying convolution's row filter on the scalar path and with AVX2.
// Both give the same bytes.
#ifndef PIXOPS_CONVOLVE_INTERNAL_H
#define PIXOPS_CONVOLVE_INTERNAL_H

#include "pixops/pixops.h"

#include <cstddef>

namespace pixops::detail {

enum class Path;

// The stored byte of a weighted sum: sum * factor + bias in double, limited
// to 0..255 (NaN as 0) and truncated toward zero. Static: every file that
// uses it gets its own copy, built for its own instruction set.
static inline unsigned char filtered_byte(double sum, float factor, float bias) {
  double v = sum * static_cast<double>(factor) + static_cast<double>(bias);
  if (!(v >= 0.0)) v = 0.0;
  if (v > 255.0) v = 255.0;
  return static_cast<unsigned char>(static_cast<int>(v));
}

// The copying filter's output rows [first_row, end_row) of a w x h x d image
// from `source` into `target` (whole images; the alpha bytes of those rows
// are left undefined). `kernel` is usable: sizes and count agree, matrix set.
void convolve_rows_scalar(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                          size_t d, const ConvolutionKernel& kernel, size_t first_row,
                          size_t end_row);
void convolve_rows_avx2(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                        size_t d, const ConvolutionKernel& kernel, size_t first_row,
                        size_t end_row);
void convolve_rows_on_path(Path path, const unsigned char* source, unsigned char* target,
                           size_t w, size_t h, size_t d, const ConvolutionKernel& kernel,
                           size_t first_row, size_t end_row);

// convolve() on an explicit path.
Fl_RGB_Image* convolve_on_path(Path path, const Fl_RGB_Image* image,
                               const ConvolutionKernel* kernel);

}  // namespace pixops::detail

#endif
