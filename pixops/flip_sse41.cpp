// SSE4.1 pixel movers. Reversal: one 16-byte shuffle per vector for depths 1,
// 2 and 4; three vectors in and three out (sixteen pixels) for depth 3.
// Quarter turns: 4 x 4 pixel blocks transposed as 32-bit lanes, three-byte
// pixels spread to four bytes on loading and packed again on storing. What
// the vectors do not cover goes to the scalar movers.
#include "flip_internal.h"
#include "vector_slot_internal.h"

#if defined(__SSE4_1__)
#include "sse41_bytes_internal.h"

#include <cstring>
#endif

namespace pixops::detail {

#if defined(__SSE4_1__)

namespace {

// Reversing sixteen 3-byte pixels: output byte k is byte k % 3 of input
// pixel 15 - k / 3.
constexpr ThreeVectorMasks kRgbMasks =
    three_vector_masks([](int out) { return (15 - out / 3) * 3 + out % 3; });

// Reverses whole vectors of `per_vector` pixels with one shuffle each. The
// loops here run from the last result vector down, so the source is read
// forwards, which the hardware prefetcher follows better within short rows.
template <typename Shuffle>
size_t reverse_vectors(const Byte* src, Byte* dst, size_t count, size_t per_vector,
                       Shuffle shuffle) {
  const size_t vectors = count / per_vector;
  const Byte* from = src + count * (16 / per_vector);
  for (size_t i = vectors; i-- > 0;) store(dst + 16 * i, shuffle(load(from - 16 * (i + 1))));
  return vectors * per_vector;
}

size_t reverse_rgb(const Byte* src, Byte* dst, size_t count) {
  const ThreeVectorShuffle shuffle{kRgbMasks};
  const size_t blocks = count / 16;
  const Byte* from = src + count * 3;
  for (size_t i = blocks; i-- > 0;) {
    const Byte* in = from - 48 * (i + 1);
    const __m128i v[3] = {load(in), load(in + 16), load(in + 32)};
    for (int o = 0; o < 3; ++o) store(dst + 48 * i + 16 * o, shuffle.output(v, o));
  }
  return blocks * 16;
}

// Four pixels of a source row as four 32-bit lanes (exact loads: nothing
// beyond the four pixels is read).
template <int D>
__m128i load_quad(const Byte* p) {
  if (D == 4) return load(p);
  __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  int tail;
  std::memcpy(&tail, p + 8, 4);
  v = _mm_insert_epi32(v, tail, 2);
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  return _mm_shuffle_epi8(v, spread);
}

// Four lanes back to four packed pixels (exact stores).
template <int D>
void store_quad(Byte* p, __m128i v) {
  if (D == 4) {
    store(p, v);
    return;
  }
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  v = _mm_shuffle_epi8(v, pack);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  const int tail = _mm_extract_epi32(v, 2);
  std::memcpy(p + 8, &tail, 4);
}

inline int smaller(int a, int b) { return a < b ? a : b; }

// Blocks of 4 x 4 pixels, in tiles of 512 source rows by 64 columns (the tile
// shape the rotate_90 and rotate_270 runs of bench/transform_bench.cpp, on its
// 3840 x 2160 frame, time fastest: tall enough that every result row gets
// long runs, narrow enough that the source lines of a tile stay in the
// second-level cache). A block takes source rows r..r+3 at
// columns x..x+3; transposed, its lanes become result rows for x..x+3, each
// four pixels long, in source row order counter-clockwise and reversed
// clockwise. The blocks cover columns x0 .. x1b-1 and rows r0 .. r1b-1.
template <int D, bool Clockwise>
void turn_blocks(const Byte* src, int w, int h, Byte* out, int x0, int x1b, int r0, int r1b) {
  constexpr int tile_rows = 512;
  constexpr int tile_cols = 64;
  const size_t src_row = size_t(w) * D;
  const size_t out_row = size_t(h) * D;
  for (int ty = r0; ty < r1b; ty += tile_rows) {
    const int ty1 = smaller(r1b, ty + tile_rows);
    for (int tx = x0; tx < x1b; tx += tile_cols) {
      const int tx1 = smaller(x1b, tx + tile_cols);
      for (int x = tx; x < tx1; x += 4) {
        for (int r = ty; r < ty1; r += 4) {
          const Byte* s = src + size_t(r) * src_row + size_t(x) * D;
          __m128i a = load_quad<D>(s);
          __m128i b = load_quad<D>(s + src_row);
          __m128i c = load_quad<D>(s + 2 * src_row);
          __m128i d = load_quad<D>(s + 3 * src_row);
          if (Clockwise) {
            const __m128i top = a, second = b;
            a = d;
            d = top;
            b = c;
            c = second;
          }
          const __m128i ab_lo = _mm_unpacklo_epi32(a, b);
          const __m128i cd_lo = _mm_unpacklo_epi32(c, d);
          const __m128i ab_hi = _mm_unpackhi_epi32(a, b);
          const __m128i cd_hi = _mm_unpackhi_epi32(c, d);
          const __m128i rows[4] = {
              _mm_unpacklo_epi64(ab_lo, cd_lo), _mm_unpackhi_epi64(ab_lo, cd_lo),
              _mm_unpacklo_epi64(ab_hi, cd_hi), _mm_unpackhi_epi64(ab_hi, cd_hi)};
          // The block's first result column: clockwise rows r+3..r land at h-4-r..h-1-r.
          const size_t col = size_t(Clockwise ? h - 4 - r : r) * D;
          for (int i = 0; i < 4; ++i) {
            const size_t row = size_t(Clockwise ? x + i : w - 1 - (x + i));
            store_quad<D>(out + row * out_row + col, rows[i]);
          }
        }
      }
    }
  }
}

void turn(const unsigned char* src, int width, int height, int depth, unsigned char* out,
                bool clockwise, int x0, int x1, int r0, int r1) {
  const int x1b = x0 + (x1 - x0) / 4 * 4;
  const int r1b = r0 + (r1 - r0) / 4 * 4;
  const bool blocks = (depth == 3 || depth == 4) && x1b > x0 && r1b > r0;
  if (!blocks) {
    turn_scalar(src, width, height, depth, out, clockwise, x0, x1, r0, r1);
    return;
  }
  if (depth == 3) {
    clockwise ? turn_blocks<3, true>(src, width, height, out, x0, x1b, r0, r1b)
              : turn_blocks<3, false>(src, width, height, out, x0, x1b, r0, r1b);
  } else {
    clockwise ? turn_blocks<4, true>(src, width, height, out, x0, x1b, r0, r1b)
              : turn_blocks<4, false>(src, width, height, out, x0, x1b, r0, r1b);
  }
  // The strip right of the blocks, then the one below them.
  turn_scalar(src, width, height, depth, out, clockwise, x1b, x1, r0, r1);
  turn_scalar(src, width, height, depth, out, clockwise, x0, x1b, r1b, r1);
}

void reverse_pixels(const unsigned char* src, unsigned char* dst, size_t count, int depth) {
  size_t done = 0;
  switch (depth) {
    case 1: {
      const __m128i order = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
      done = reverse_vectors(src, dst, count, 16,
                             [order](__m128i v) { return _mm_shuffle_epi8(v, order); });
      break;
    }
    case 2: {
      const __m128i order = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
      done = reverse_vectors(src, dst, count, 8,
                             [order](__m128i v) { return _mm_shuffle_epi8(v, order); });
      break;
    }
    case 3:
      done = reverse_rgb(src, dst, count);
      break;
    case 4:
      done = reverse_vectors(src, dst, count, 4,
                             [](__m128i v) { return _mm_shuffle_epi32(v, 0x1B); });
      break;
    default:
      break;
  }
  // The vectors filled the first `done` result pixels from the source's last ones.
  reverse_pixels_scalar(src, dst + done * size_t(depth), count - done, depth);
}

}  // namespace

#endif

const FlipKernels flip_sse41 = PIXOPS_SSE41_KERNELS(reverse_pixels, turn);

}  // namespace pixops::detail
