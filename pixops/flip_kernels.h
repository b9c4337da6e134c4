// Pixel-order reversal shared by the horizontal flips and the half turn: the
// scalar loop, the SSE4.1 block path, and the dispatcher that combines them.
// Both paths give the same bytes.
#ifndef PIXOPS_FLIP_KERNELS_H
#define PIXOPS_FLIP_KERNELS_H

#include <cstddef>

namespace pixops::detail {

// dst pixel k = src pixel count-1-k for pixels of `depth` bytes; the buffers
// do not overlap.
void reverse_pixels_scalar(const unsigned char* src, unsigned char* dst, size_t count,
                           int depth);

// The same for the first N pixels of dst, N a whole number of 16-byte vectors
// (48 bytes for depth 3), which it returns; the rest of dst is the reversal of
// src's first count - N pixels. 0 for depths outside 1 to 4 and where the
// library was built without the path.
size_t reverse_pixels_sse41(const unsigned char* src, unsigned char* dst, size_t count,
                            int depth);

// The vector path where the CPU allows it, the scalar loop for the rest.
void reverse_pixels(const unsigned char* src, unsigned char* dst, size_t count, int depth);

}  // namespace pixops::detail

#endif
