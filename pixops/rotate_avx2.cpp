// AVX2 path of the free rotation: eight adjacent output pixels of a row in
// the lanes of one vector. Positions, weights and the interpolation use the
// scalar groupings in single precision without fused multiply-add, so every
// byte equals the scalar one. Corner pixels are gathered as 32-bit words;
// chunks whose last corner would read past the source end, and the tail of
// each row, go through the scalar sample.
#include "pixops/rotate_simd.h"

#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace pixops::detail {

#if defined(__AVX2__)

namespace {

struct Lanes {
  __m256 ca, sa, left_offset, left_back, x_limit, y_limit;
  __m256i stride, depth, last_word;
};

// Channel k of eight gathered pixel words, as floats.
inline __m256 channel(__m256i words, int k) {
  return _mm256_cvtepi32_ps(
      _mm256_and_si256(_mm256_srlv_epi32(words, _mm256_set1_epi32(8 * k)), _mm256_set1_epi32(0xff)));
}

// The eight pixel words (channel k in byte k) packed to d bytes each.
template <int D>
inline void store_pixels(unsigned char* out, __m256i words) {
  if constexpr (D == 4) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
  } else {
    const __m256i pick =
        D == 3 ? _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
                                  4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)
        : D == 2 ? _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1,
                                    4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1)
                 : _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,
                                    4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i order = D == 3 ? _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7)
                        : D == 2 ? _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7)
                                 : _mm256_setr_epi32(0, 4, 1, 2, 3, 5, 6, 7);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, pick), order);
    if constexpr (D == 3) {
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out),
                             _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0), packed);
    } else if constexpr (D == 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    }
  }
}

// Output pixels j .. j+7 of a row; false when the chunk must be sampled by
// the scalar code because a corner word would reach past the source end.
template <int D>
inline bool chunk(const RotationSetup& r, const Lanes& l, __m256 kx, __m256 ky, size_t j,
                  unsigned char* out) {
  const __m256 jf = _mm256_cvtepi32_ps(
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(j)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  const __m256 sx = _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(jf, l.left_offset), l.ca), kx);
  const __m256 sy = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(l.left_back, jf), l.sa), ky);
  const __m256 zero = _mm256_setzero_ps();
  const __m256 inside = _mm256_and_ps(
      _mm256_and_ps(_mm256_cmp_ps(sx, zero, _CMP_GE_OQ), _mm256_cmp_ps(sy, zero, _CMP_GE_OQ)),
      _mm256_and_ps(_mm256_cmp_ps(sx, l.x_limit, _CMP_LT_OQ),
                    _mm256_cmp_ps(sy, l.y_limit, _CMP_LT_OQ)));
  if (_mm256_movemask_ps(inside) == 0) return true;  // the frame is already 0 there
  const __m256i mask = _mm256_castps_si256(inside);

  const __m256i x0 = _mm256_cvttps_epi32(sx);
  const __m256i y0 = _mm256_cvttps_epi32(sy);
  const __m256i at00 = _mm256_and_si256(
      _mm256_add_epi32(_mm256_mullo_epi32(y0, l.stride), _mm256_mullo_epi32(x0, l.depth)), mask);
  const __m256i at01 = _mm256_add_epi32(at00, l.stride);
  const __m256i at11 = _mm256_add_epi32(at01, l.depth);
  if (_mm256_movemask_ps(_mm256_castsi256_ps(
          _mm256_and_si256(_mm256_cmpgt_epi32(at11, l.last_word), mask))) != 0)
    return false;

  const int* base = reinterpret_cast<const int*>(r.source);
  const __m256i none = _mm256_setzero_si256();
  const __m256i w00 = _mm256_mask_i32gather_epi32(none, base, at00, mask, 1);
  const __m256i w10 = _mm256_mask_i32gather_epi32(none, base, _mm256_add_epi32(at00, l.depth), mask, 1);
  const __m256i w01 = _mm256_mask_i32gather_epi32(none, base, at01, mask, 1);
  const __m256i w11 = _mm256_mask_i32gather_epi32(none, base, at11, mask, 1);

  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 x0f = _mm256_cvtepi32_ps(x0);
  const __m256 y0f = _mm256_cvtepi32_ps(y0);
  const __m256 fx = _mm256_sub_ps(sx, x0f);
  const __m256 gx = _mm256_add_ps(x0f, _mm256_sub_ps(one, sx));
  const __m256 fy = _mm256_sub_ps(sy, y0f);
  const __m256 gy = _mm256_add_ps(_mm256_sub_ps(one, sy), y0f);
  const __m256 half = _mm256_set1_ps(0.5f);
  __m256i words = _mm256_setzero_si256();
  for (int k = 0; k < D; ++k) {
    const __m256 lower = _mm256_add_ps(_mm256_mul_ps(channel(w11, k), fx),
                                       _mm256_mul_ps(channel(w01, k), gx));
    const __m256 upper = _mm256_add_ps(_mm256_mul_ps(channel(w00, k), gx),
                                       _mm256_mul_ps(channel(w10, k), fx));
    const __m256 v = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(lower, fy), _mm256_mul_ps(upper, gy)), half);
    __m256i t = _mm256_cvttps_epi32(v);
    t = _mm256_min_epi32(_mm256_max_epi32(t, none), _mm256_set1_epi32(255));
    words = _mm256_or_si256(words, _mm256_sllv_epi32(t, _mm256_set1_epi32(8 * k)));
  }
  store_pixels<D>(out, _mm256_and_si256(words, mask));
  return true;
}

template <int D>
void rotate_rows(const RotationSetup& r, size_t source_bytes) {
  Lanes l;
  l.ca = _mm256_set1_ps(r.ca);
  l.sa = _mm256_set1_ps(r.sa);
  l.left_offset = _mm256_set1_ps(r.left_offset);
  l.left_back = _mm256_set1_ps(r.left_back);
  l.x_limit = _mm256_set1_ps(r.x_limit);
  l.y_limit = _mm256_set1_ps(r.y_limit);
  l.stride = _mm256_set1_epi32(static_cast<int>(r.source_width * D));
  l.depth = _mm256_set1_epi32(D);
  l.last_word = _mm256_set1_epi32(static_cast<int>(source_bytes - 4));
  for (size_t i = 0; i < r.height; ++i) {
    const RowStart start = row_start(r, i);
    const __m256 kx = _mm256_set1_ps(start.kx);
    const __m256 ky = _mm256_set1_ps(start.ky);
    unsigned char* out = r.target + i * r.width * D;
    size_t j = 0;
    for (; j + 8 <= r.width; j += 8) {
      if (!chunk<D>(r, l, kx, ky, j, out + j * D)) sample_span(r, start, j, j + 8, out + j * D);
    }
    sample_span(r, start, j, r.width, out + j * D);
  }
}

}  // namespace

bool rotate_rows_avx2(const RotationSetup& r) {
  const size_t source_bytes = r.source_width * r.source_height * r.depth;
  if (source_bytes < 4 || source_bytes > INT32_MAX || r.width > INT32_MAX - 8) return false;
  switch (r.depth) {
    case 1: rotate_rows<1>(r, source_bytes); return true;
    case 2: rotate_rows<2>(r, source_bytes); return true;
    case 3: rotate_rows<3>(r, source_bytes); return true;
    case 4: rotate_rows<4>(r, source_bytes); return true;
    default: return false;
  }
}

#else

bool rotate_rows_avx2(const RotationSetup&) { return false; }

#endif

}  // namespace pixops::detail
