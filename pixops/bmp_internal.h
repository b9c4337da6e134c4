// Internal to the BMP reader: the byte order swaps of 24-bit and 32-bit
// rows, on the scalar path and with SSE4.1 (the slots of paths_internal.h;
// the AVX2 path takes the SSE4.1 kernels). Every path gives the same bytes,
// with either kind of stores.
#ifndef PIXOPS_BMP_INTERNAL_H
#define PIXOPS_BMP_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

enum class Path;

// How a swap writes its output: through the caches, or around them with
// streaming stores, for results much larger than the caches, which would
// only evict what they hold and read every line before writing it. A
// streaming swap's stores are complete when it returns.
enum class Stores { cached, streaming };

// Output bytes from which decode_bmp writes around the caches. A 4K image
// (25 MB) then decodes about as fast as a copy of its bytes, twice as fast as
// through the caches; a 1080p one (6 MB) is faster through them, an 11 MB one
// already is not.
constexpr size_t kStreamingFrom = size_t(8) << 20;

// `count` pixels of blue, green, red to red, green, blue (3 bytes each).
void bgr_to_rgb_scalar(const unsigned char* source, unsigned char* out, size_t count);
void bgr_to_rgb_on_path(Path path, Stores stores, const unsigned char* source, unsigned char* out,
                        size_t count);

// `count` pixels of blue, green, red, alpha to red, green, blue, alpha.
void bgra_to_rgba_scalar(const unsigned char* source, unsigned char* out, size_t count);
void bgra_to_rgba_on_path(Path path, Stores stores, const unsigned char* source,
                          unsigned char* out, size_t count);

struct BmpKernels {
  void (*bgr_to_rgb)(const unsigned char* source, unsigned char* out, size_t count);
  void (*bgra_to_rgba)(const unsigned char* source, unsigned char* out, size_t count);
  void (*bgr_to_rgb_streaming)(const unsigned char* source, unsigned char* out, size_t count);
  void (*bgra_to_rgba_streaming)(const unsigned char* source, unsigned char* out, size_t count);
};

extern const BmpKernels bmp_scalar;
extern const BmpKernels bmp_sse41;

}  // namespace pixops::detail

#endif
