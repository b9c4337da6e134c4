// Tone-table application shared by every tone curve, on the scalar path and
// with AVX2. Both paths give the same bytes.
#ifndef PIXOPS_TONE_INTERNAL_H
#define PIXOPS_TONE_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

enum class Path;

// dst = table[src] over the colour bytes of `bytes` bytes of depth-`depth`
// pixels, alpha bytes copied (bytes is a whole number of pixels for depths
// with alpha). src and dst may be the same buffer; table holds 256 entries.
void map_tones_scalar(const unsigned char* src, unsigned char* dst, size_t bytes, int depth,
                      const unsigned char* table);
void map_tones_avx2(const unsigned char* src, unsigned char* dst, size_t bytes, int depth,
                    const unsigned char* table);
void map_tones_on_path(Path path, const unsigned char* src, unsigned char* dst, size_t bytes,
                       int depth, const unsigned char* table);

}  // namespace pixops::detail

#endif
