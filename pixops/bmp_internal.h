// Internal to the BMP reader: the byte order swaps of 24-bit and 32-bit
// rows, on the scalar path and with SSE4.1 (the slots of paths_internal.h;
// the AVX2 path takes the SSE4.1 kernels). Every path gives the same bytes.
#ifndef PIXOPS_BMP_INTERNAL_H
#define PIXOPS_BMP_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

enum class Path;

// `count` pixels of blue, green, red to red, green, blue (3 bytes each).
void bgr_to_rgb_scalar(const unsigned char* source, unsigned char* out, size_t count);
void bgr_to_rgb_on_path(Path path, const unsigned char* source, unsigned char* out, size_t count);

// `count` pixels of blue, green, red, alpha to red, green, blue, alpha.
void bgra_to_rgba_scalar(const unsigned char* source, unsigned char* out, size_t count);
void bgra_to_rgba_on_path(Path path, const unsigned char* source, unsigned char* out,
                          size_t count);

struct BmpKernels {
  void (*bgr_to_rgb)(const unsigned char* source, unsigned char* out, size_t count);
  void (*bgra_to_rgba)(const unsigned char* source, unsigned char* out, size_t count);
};

extern const BmpKernels bmp_scalar;
extern const BmpKernels bmp_sse41;

}  // namespace pixops::detail

#endif
