// Folding an RGBA working canvas back into a grey+alpha buffer: grey becomes
// (R + G + B) / 3 (integer division), alpha is copied. The SSE4.1 path folds
// sixteen pixels at a time and gives exactly the scalar path's bytes.
#ifndef PIXOPS_MERGE_INTERNAL_H
#define PIXOPS_MERGE_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

enum class Path;

// `rgba` holds 4 * count bytes, `out` 2 * count; the buffers may overlap
// (the scalar loop then runs, pixel by pixel in order).
void fold_rgba_to_grey_alpha_scalar(const unsigned char* rgba, unsigned char* out, size_t count);
void fold_rgba_to_grey_alpha_sse41(const unsigned char* rgba, unsigned char* out, size_t count);
void fold_rgba_to_grey_alpha_on_path(Path path, const unsigned char* rgba, unsigned char* out,
                                     size_t count);

}  // namespace pixops::detail

#endif
