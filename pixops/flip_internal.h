// The pixel movers of the flips and turns: pixel-order reversal (horizontal
// flips, half turn) and the quarter turns, each as a scalar loop, an SSE4.1
// block path and a dispatcher that combines them. Both paths give the same
// bytes.
#ifndef PIXOPS_FLIP_INTERNAL_H
#define PIXOPS_FLIP_INTERNAL_H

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

// Quarter turns: source pixel (x, r) of a width x height image goes to result
// row x, column height-1-r (clockwise) or to row width-1-x, column r; result
// rows are height * depth bytes.
//
// The scalar mover for the source pixels with x0 <= x < x1 and r0 <= r < r1.
void turn_scalar(const unsigned char* src, int width, int height, int depth, unsigned char* out,
                 bool clockwise, int x0, int x1, int r0, int r1);

// Turns the source pixels with x < width / 4 * 4 and r < height / 4 * 4 in
// 4 x 4 blocks and returns true; false, having done nothing, for depths other
// than 3 and 4 and where the library was built without the path.
bool turn_blocks_sse41(const unsigned char* src, int width, int height, int depth,
                       unsigned char* out, bool clockwise);

// The whole turn: the block path where the CPU allows it, scalar moves for
// the rest.
void turn(const unsigned char* src, int width, int height, int depth, unsigned char* out,
          bool clockwise);

}  // namespace pixops::detail

#endif
