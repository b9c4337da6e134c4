// AVX2 path of the copying convolution: the row engine of
// convolve_internal.h compiled for AVX2 (this file's only instruction-set
// flag), where the compiler spreads each run of adjacent bytes over 256-bit
// vectors. Multiplies and adds stay separate (-ffp-contract=off), so the
// double form's sums are the scalar ones bit for bit.
#include "convolve_internal.h"
#include "vector_slot_internal.h"

namespace pixops::detail {

#if defined(__AVX2__)

namespace {

void convolve_rows(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                   size_t d, const ConvolutionKernel& kernel, size_t first_row, size_t end_row) {
  convolve_rows_with_engine(source, target, w, h, d, kernel, first_row, end_row);
}

}  // namespace

#endif

const ConvolveKernels convolve_avx2 = PIXOPS_AVX2_KERNELS(convolve_rows);

}  // namespace pixops::detail
