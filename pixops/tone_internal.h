// Tone-table application shared by every tone curve: the scalar loop, the
// AVX2 block path and the dispatcher that combines them. Both paths give the
// same bytes.
#ifndef PIXOPS_TONE_INTERNAL_H
#define PIXOPS_TONE_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

// dst = table[src] over the colour bytes of `bytes` bytes of depth-`depth`
// pixels, alpha bytes copied (bytes is a whole number of pixels for depths
// with alpha). src and dst may be the same buffer; table holds 256 entries.
void map_tones_scalar(const unsigned char* src, unsigned char* dst, size_t bytes, int depth,
                      const unsigned char* table);

// The same for the largest multiple of 32 bytes, which it returns; 0 for
// depths outside 1 to 4 and where the library was built without the path.
size_t map_tones_avx2(const unsigned char* src, unsigned char* dst, size_t bytes, int depth,
                      const unsigned char* table);

// The vector path where the CPU allows it, the scalar loop for the rest.
void map_tones(const unsigned char* src, unsigned char* dst, size_t bytes, int depth,
               const unsigned char* table);

}  // namespace pixops::detail

#endif
