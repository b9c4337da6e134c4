// Internal to the BMP reader: the byte order swaps of 24-bit and 32-bit
// rows, on the scalar path and with SSE4.1 (which an AVX2 CPU runs as well).
// Every path gives the same bytes.
#ifndef PIXOPS_BMP_INTERNAL_H
#define PIXOPS_BMP_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

enum class Path;

// `count` pixels of blue, green, red to red, green, blue (3 bytes each).
void bgr_to_rgb_scalar(const unsigned char* source, unsigned char* out, size_t count);
void bgr_to_rgb_sse41(const unsigned char* source, unsigned char* out, size_t count);
void bgr_to_rgb_on_path(Path path, const unsigned char* source, unsigned char* out, size_t count);

// `count` pixels of blue, green, red, alpha to red, green, blue, alpha.
void bgra_to_rgba_scalar(const unsigned char* source, unsigned char* out, size_t count);
void bgra_to_rgba_sse41(const unsigned char* source, unsigned char* out, size_t count);
void bgra_to_rgba_on_path(Path path, const unsigned char* source, unsigned char* out,
                          size_t count);

}  // namespace pixops::detail

#endif
