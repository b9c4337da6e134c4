// The pixel movers of the flips and turns: pixel-order reversal (horizontal
// flips, half turn) and the quarter turns, on the scalar path and with SSE4.1
// (the slots of paths_internal.h). Every path gives the same bytes.
#ifndef PIXOPS_FLIP_INTERNAL_H
#define PIXOPS_FLIP_INTERNAL_H

#include <cstddef>

namespace pixops::detail {

enum class Path;

// dst pixel k = src pixel count-1-k for pixels of `depth` bytes; the buffers
// do not overlap.
void reverse_pixels_scalar(const unsigned char* src, unsigned char* dst, size_t count,
                           int depth);
void reverse_pixels_on_path(Path path, const unsigned char* src, unsigned char* dst, size_t count,
                            int depth);

// Quarter turns of a width x height image: source pixel (x, r) goes to result
// row x, column height-1-r (clockwise) or to row width-1-x, column r; result
// rows are height * depth bytes. Only the source pixels with x0 <= x < x1 and
// r0 <= r < r1 are moved, so a turn can be split into bands of source rows
// (or columns) that write disjoint bytes.
void turn_scalar(const unsigned char* src, int width, int height, int depth, unsigned char* out,
                 bool clockwise, int x0, int x1, int r0, int r1);
void turn_on_path(Path path, const unsigned char* src, int width, int height, int depth,
                  unsigned char* out, bool clockwise, int x0, int x1, int r0, int r1);

struct FlipKernels {
  void (*reverse_pixels)(const unsigned char* src, unsigned char* dst, size_t count, int depth);
  void (*turn)(const unsigned char* src, int width, int height, int depth, unsigned char* out,
               bool clockwise, int x0, int x1, int r0, int r1);
};

extern const FlipKernels flip_scalar;
extern const FlipKernels flip_sse41;

}  // namespace pixops::detail

#endif
