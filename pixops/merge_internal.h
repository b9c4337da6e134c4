// Folding an RGBA working canvas back into a grey+alpha buffer: grey becomes
// (R + G + B) / 3 (integer division), alpha is copied. The vector path handles
// sixteen pixels at a time and gives exactly the one-pixel path's bytes.
#ifndef PIXOPS_MERGE_INTERNAL_H
#define PIXOPS_MERGE_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

// One pixel at a time; `rgba` holds 4 * count bytes, `out` 2 * count.
void fold_rgba_to_grey_alpha_scalar(const unsigned char* rgba, unsigned char* out, size_t count);

// Folds the largest multiple of sixteen pixels with SSE4.1 and returns how
// many it folded; 0 where the library has no such path. The buffers must not
// overlap.
size_t fold_rgba_to_grey_alpha_sse41(const unsigned char* rgba, unsigned char* out, size_t count);

// The packed path where the CPU allows it and the buffers do not overlap,
// the one-pixel path for the rest.
void fold_rgba_to_grey_alpha(const unsigned char* rgba, unsigned char* out, size_t count);

}  // namespace pixops::detail

#endif
