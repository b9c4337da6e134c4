// Tone-table application shared by every tone curve, on the scalar path and
// with AVX2 (the slots of paths_internal.h). Both paths give the same bytes.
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
void map_tones_on_path(Path path, const unsigned char* src, unsigned char* dst, size_t bytes,
                       int depth, const unsigned char* table);

struct ToneKernels {
  void (*map_tones)(const unsigned char* src, unsigned char* dst, size_t bytes, int depth,
                    const unsigned char* table);
};

extern const ToneKernels tone_scalar;
extern const ToneKernels tone_avx2;

}  // namespace pixops::detail

#endif
