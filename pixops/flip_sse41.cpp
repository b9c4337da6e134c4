// SSE4.1 pixel-order reversal: one 16-byte shuffle per vector for depths 1, 2
// and 4; three vectors in and three out (sixteen pixels) for depth 3.
#include "pixops/flip_kernels.h"

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

namespace pixops::detail {

#if defined(__SSE4_1__)

namespace {

using Byte = unsigned char;

// Shuffle controls reversing sixteen 3-byte pixels: output vector o takes
// from input vector v the bytes masks[o][v] names (0x80 where it takes none).
struct RgbMasks {
  Byte masks[3][3][16];
};

constexpr RgbMasks make_rgb_masks() {
  RgbMasks r{};
  for (int o = 0; o < 3; ++o) {
    for (int v = 0; v < 3; ++v) {
      for (int j = 0; j < 16; ++j) {
        const int out = 16 * o + j;
        const int in = (15 - out / 3) * 3 + out % 3;
        r.masks[o][v][j] = static_cast<Byte>(in / 16 == v ? in % 16 : 0x80);
      }
    }
  }
  return r;
}

constexpr RgbMasks kRgbMasks = make_rgb_masks();

__m128i load(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(Byte* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Reverses whole vectors of `per_vector` pixels with one shuffle each.
template <typename Shuffle>
size_t reverse_vectors(const Byte* src, Byte* dst, size_t count, size_t per_vector,
                       Shuffle shuffle) {
  const size_t vectors = count / per_vector;
  const Byte* from = src + count * (16 / per_vector);
  for (size_t i = 0; i < vectors; ++i) store(dst + 16 * i, shuffle(load(from - 16 * (i + 1))));
  return vectors * per_vector;
}

size_t reverse_rgb(const Byte* src, Byte* dst, size_t count) {
  __m128i m[3][3];
  for (int o = 0; o < 3; ++o) {
    for (int v = 0; v < 3; ++v) m[o][v] = load(kRgbMasks.masks[o][v]);
  }
  const size_t blocks = count / 16;
  const Byte* from = src + count * 3;
  for (size_t i = 0; i < blocks; ++i) {
    const Byte* in = from - 48 * (i + 1);
    const __m128i v[3] = {load(in), load(in + 16), load(in + 32)};
    for (int o = 0; o < 3; ++o) {
      const __m128i out = _mm_or_si128(
          _mm_or_si128(_mm_shuffle_epi8(v[0], m[o][0]), _mm_shuffle_epi8(v[1], m[o][1])),
          _mm_shuffle_epi8(v[2], m[o][2]));
      store(dst + 48 * i + 16 * o, out);
    }
  }
  return blocks * 16;
}

}  // namespace

size_t reverse_pixels_sse41(const unsigned char* src, unsigned char* dst, size_t count,
                            int depth) {
  switch (depth) {
    case 1: {
      const __m128i order = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
      return reverse_vectors(src, dst, count, 16,
                             [order](__m128i v) { return _mm_shuffle_epi8(v, order); });
    }
    case 2: {
      const __m128i order = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
      return reverse_vectors(src, dst, count, 8,
                             [order](__m128i v) { return _mm_shuffle_epi8(v, order); });
    }
    case 3:
      return reverse_rgb(src, dst, count);
    case 4:
      return reverse_vectors(src, dst, count, 4,
                             [](__m128i v) { return _mm_shuffle_epi32(v, 0x1B); });
    default:
      return 0;
  }
}

#else

size_t reverse_pixels_sse41(const unsigned char*, unsigned char*, size_t, int) { return 0; }

#endif

}  // namespace pixops::detail
