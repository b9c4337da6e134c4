// The merges' vector paths, each giving exactly the scalar path's bytes:
// folding an RGBA working canvas back into a grey+alpha buffer (grey becomes
// (R + G + B) / 3, integer division, alpha is copied; SSE4.1, sixteen pixels
// at a time) and the over-blend of RGBA pixels onto RGBA pixels (AVX2, eight
// at a time). The kernels are the slots of paths_internal.h.
#ifndef PIXOPS_MERGE_INTERNAL_H
#define PIXOPS_MERGE_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

enum class Path;

// `rgba` holds 4 * count bytes, `out` 2 * count; the buffers may overlap
// (the scalar loop then runs, pixel by pixel in order).
void fold_rgba_to_grey_alpha_scalar(const unsigned char* rgba, unsigned char* out, size_t count);
void fold_rgba_to_grey_alpha_on_path(Path path, const unsigned char* rgba, unsigned char* out,
                                     size_t count);

// Over-blends `count` RGBA source pixels onto as many RGBA canvas pixels,
// with the opacity already limited to 0..1: merge_over_buffer's blend. The
// buffers do not overlap.
void over_rgba_scalar(unsigned char* canvas, const unsigned char* source, size_t count,
                      float opacity);
void over_rgba_on_path(Path path, unsigned char* canvas, const unsigned char* source,
                       size_t count, float opacity);

struct MergeKernels {
  void (*fold_rgba_to_grey_alpha)(const unsigned char* rgba, unsigned char* out, size_t count);
  void (*over_rgba)(unsigned char* canvas, const unsigned char* source, size_t count,
                    float opacity);
};

extern const MergeKernels merge_scalar;
extern const MergeKernels merge_sse41;
extern const MergeKernels merge_avx2;

}  // namespace pixops::detail

#endif
