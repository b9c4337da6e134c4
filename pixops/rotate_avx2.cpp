// AVX2 path of the free rotation: eight adjacent output pixels of a row in
// the lanes of one vector. Positions, weights and the interpolation use the
// scalar groupings in single precision without fused multiply-add, so every
// byte equals the scalar one. Each lane fetches its two corner pairs with
// two 8-byte reads (a pixel and its right neighbour); chunks whose read
// would pass the source end, and the tail of each span, go through the
// scalar sample; frames the lanes cannot address go to the scalar path.
#include "rotate_internal.h"
#include "vector_slot_internal.h"

#include <cstdint>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace pixops::detail {

#if defined(__AVX2__)

namespace {

struct Lanes {
  __m256 ca, sa, left_offset, left_back, x_limit, y_limit;
  __m256i stride, depth, last_pair;
};

inline int64_t read8(const unsigned char* p) {
  int64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The 8-byte pairs at offsets[0..7], pixels 0..3 in `low`, 4..7 in `high`.
inline void fetch_pairs(const unsigned char* source, const int32_t* offsets, __m256i* low,
                        __m256i* high) {
  *low = _mm256_setr_epi64x(read8(source + offsets[0]), read8(source + offsets[1]),
                            read8(source + offsets[2]), read8(source + offsets[3]));
  *high = _mm256_setr_epi64x(read8(source + offsets[4]), read8(source + offsets[5]),
                             read8(source + offsets[6]), read8(source + offsets[7]));
}

// Channel k of the left (second = false) or right pixel of each pair, as
// floats in pixel order 0..7. A pair holds the left pixel in bytes 0..D-1
// and the right one in bytes D..2D-1.
inline __m256 channel(__m256i low, __m256i high, int byte) {
  // Within a 128-bit lane: bytes `byte` and 8 + `byte` -> dwords 0 and 1.
  const __m256i pick = _mm256_setr_epi8(byte, -1, -1, -1, 8 + byte, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, byte, -1, -1, -1, 8 + byte, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1);
  // low -> dwords (0, 1 | 2, 3), high -> (4, 5 | 6, 7) in lanes (0..1 | 4..5).
  const __m256i a = _mm256_shuffle_epi8(low, pick);
  const __m256i b = _mm256_shuffle_epi8(high, pick);
  const __m256i ab = _mm256_unpacklo_epi64(a, b);  // 0 1 4 5 | 2 3 6 7
  const __m256i ordered = _mm256_permute4x64_epi64(ab, 0xd8);  // 0 1 2 3 | 4 5 6 7
  return _mm256_cvtepi32_ps(ordered);
}

// Stores eight pixels from the int32 channel results t[0..D-1]; packs
// saturate to 0..255, which is the scalar limit.
template <int D>
inline void store_pixels(unsigned char* out, const __m256i* t, __m256i mask) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c01 = _mm256_packus_epi32(_mm256_and_si256(t[0], mask),
                                          D > 1 ? _mm256_and_si256(t[1], mask) : zero);
  const __m256i c23 = D > 2 ? _mm256_packus_epi32(_mm256_and_si256(t[2], mask),
                                                  D > 3 ? _mm256_and_si256(t[3], mask) : zero)
                            : zero;
  // Per 128-bit lane (pixels 0..3, then 4..7): c0 p0..p3, c1 p0..p3, c2 .., c3 ..
  const __m256i planar = _mm256_packus_epi16(c01, c23);
  const __m256i interleave =
      D == 4 ? _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15)
      : D == 3 ? _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1, 0, 4, 8, 1,
                                  5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1)
      : D == 2 ? _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 1,
                                  5, 2, 6, 3, 7, -1, -1, -1, -1, -1, -1, -1, -1)
               : _mm256_setr_epi8(0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,
                                  1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i lanes = _mm256_shuffle_epi8(planar, interleave);
  if constexpr (D == 4) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), lanes);
  } else {
    const __m256i order = D == 3 ? _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7)
                        : D == 2 ? _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7)
                                 : _mm256_setr_epi32(0, 4, 1, 2, 3, 5, 6, 7);
    const __m256i packed = _mm256_permutevar8x32_epi32(lanes, order);
    if constexpr (D == 3) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
    } else if constexpr (D == 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    }
  }
}

// Output pixels j .. j+7 of a row; false when the chunk must be sampled by
// the scalar code because a read would reach past the source end.
template <int D>
inline bool chunk(const RotationSetup& r, const Lanes& l, __m256 kx, __m256 ky, size_t j,
                  unsigned char* out) {
  const __m256 jf = _mm256_cvtepi32_ps(_mm256_add_epi32(
      _mm256_set1_epi32(static_cast<int>(j)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  const __m256 sx = _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(jf, l.left_offset), l.ca), kx);
  const __m256 sy = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(l.left_back, jf), l.sa), ky);
  const __m256 zero = _mm256_setzero_ps();
  const __m256 inside = _mm256_and_ps(
      _mm256_and_ps(_mm256_cmp_ps(sx, zero, _CMP_GE_OQ), _mm256_cmp_ps(sy, zero, _CMP_GE_OQ)),
      _mm256_and_ps(_mm256_cmp_ps(sx, l.x_limit, _CMP_LT_OQ),
                    _mm256_cmp_ps(sy, l.y_limit, _CMP_LT_OQ)));
  if (_mm256_movemask_ps(inside) == 0) {
    std::memset(out, 0, 8 * D);
    return true;
  }
  const __m256i mask = _mm256_castps_si256(inside);

  // Lanes outside the picture read offset 0 and are cleared when stored.
  const __m256i x0 = _mm256_cvttps_epi32(sx);
  const __m256i y0 = _mm256_cvttps_epi32(sy);
  const __m256i at00 = _mm256_and_si256(
      _mm256_add_epi32(_mm256_mullo_epi32(y0, l.stride), _mm256_mullo_epi32(x0, l.depth)), mask);
  const __m256i at01 = _mm256_and_si256(_mm256_add_epi32(at00, l.stride), mask);
  if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(at01, l.last_pair))) != 0)
    return false;
  alignas(32) int32_t offsets[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at00);
  _mm256_store_si256(reinterpret_cast<__m256i*>(offsets + 8), at01);
  __m256i top_low, top_high, bottom_low, bottom_high;
  fetch_pairs(r.source, offsets, &top_low, &top_high);
  fetch_pairs(r.source, offsets + 8, &bottom_low, &bottom_high);

  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 x0f = _mm256_cvtepi32_ps(x0);
  const __m256 y0f = _mm256_cvtepi32_ps(y0);
  const __m256 fx = _mm256_sub_ps(sx, x0f);
  const __m256 gx = _mm256_add_ps(x0f, _mm256_sub_ps(one, sx));
  const __m256 fy = _mm256_sub_ps(sy, y0f);
  const __m256 gy = _mm256_add_ps(_mm256_sub_ps(one, sy), y0f);
  const __m256 half = _mm256_set1_ps(0.5f);
  __m256i t[D];
  for (int k = 0; k < D; ++k) {
    const __m256 p00 = channel(top_low, top_high, k);
    const __m256 p10 = channel(top_low, top_high, D + k);
    const __m256 p01 = channel(bottom_low, bottom_high, k);
    const __m256 p11 = channel(bottom_low, bottom_high, D + k);
    const __m256 lower = _mm256_add_ps(_mm256_mul_ps(p11, fx), _mm256_mul_ps(p01, gx));
    const __m256 upper = _mm256_add_ps(_mm256_mul_ps(p00, gx), _mm256_mul_ps(p10, fx));
    const __m256 v =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(lower, fy), _mm256_mul_ps(upper, gy)), half);
    t[k] = _mm256_cvttps_epi32(v);
  }
  store_pixels<D>(out, t, mask);
  return true;
}

template <int D>
void rotate_rows(const RotationSetup& r, size_t source_bytes, size_t first_row, size_t end_row) {
  Lanes l;
  l.ca = _mm256_set1_ps(r.ca);
  l.sa = _mm256_set1_ps(r.sa);
  l.left_offset = _mm256_set1_ps(r.left_offset);
  l.left_back = _mm256_set1_ps(r.left_back);
  l.x_limit = _mm256_set1_ps(r.x_limit);
  l.y_limit = _mm256_set1_ps(r.y_limit);
  l.stride = _mm256_set1_epi32(static_cast<int>(r.source_width * D));
  l.depth = _mm256_set1_epi32(D);
  l.last_pair = _mm256_set1_epi32(static_cast<int>(source_bytes - 8));
  for_each_tile_span(r, first_row, end_row, [&](size_t i, size_t first, size_t end) {
    const RowStart start = row_start(r, i);
    const __m256 kx = _mm256_set1_ps(start.kx);
    const __m256 ky = _mm256_set1_ps(start.ky);
    unsigned char* out = r.target + i * r.width * D;
    size_t j = first;
    for (; j + 8 <= end; j += 8) {
      if (!chunk<D>(r, l, kx, ky, j, out + j * D)) sample_span(r, start, j, j + 8, out + j * D);
    }
    sample_span(r, start, j, end, out + j * D);
  });
}

void rotate_rows_where_addressable(const RotationSetup& r, size_t first_row, size_t end_row) {
  const size_t source_bytes = r.source_width * r.source_height * r.depth;
  const bool addressable = source_bytes >= 8 && source_bytes <= INT32_MAX &&
                           r.width <= INT32_MAX - 8;
  switch (addressable ? r.depth : 0) {
    case 1: rotate_rows<1>(r, source_bytes, first_row, end_row); return;
    case 2: rotate_rows<2>(r, source_bytes, first_row, end_row); return;
    case 3: rotate_rows<3>(r, source_bytes, first_row, end_row); return;
    case 4: rotate_rows<4>(r, source_bytes, first_row, end_row); return;
    default: rotate_rows_scalar(r, first_row, end_row); return;
  }
}

}  // namespace

#endif

const RotateKernels rotate_avx2 = PIXOPS_AVX2_KERNELS(rotate_rows_where_addressable);

}  // namespace pixops::detail
