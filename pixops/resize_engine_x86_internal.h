// The byte plumbing of the resampling passes on x86 vector paths, shared by
// resize_engine_sse41.cpp and resize_engine_avx2.cpp: X86Lanes<Isa> supplies
// pack4, interleave_rows and deinterleave of the passes' Isa interface
// (resize_engine_vector_internal.h) from Isa's to_int32(V), 4 sums as 4
// int32 0..255, and store_quad(__m128i, double*), 16 bytes, four groups of
// four, to 4 vectors stored in a row. Each file instantiates it with its own
// Isa, a type local to that file, and the template is in an unnamed
// namespace, so nothing here is shared between objects.
#ifndef PIXOPS_RESIZE_ENGINE_X86_INTERNAL_H
#define PIXOPS_RESIZE_ENGINE_X86_INTERNAL_H

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

namespace pixops::detail {
namespace {

template <class Isa>
struct X86Lanes {
  static uint32_t pack4(typename Isa::V sum) {
    const __m128i v = Isa::to_int32(sum);
    const __m128i words = _mm_packus_epi32(v, v);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  }

  static void interleave_rows(const uint8_t* const rows[4], size_t samples, double* lanes) {
    size_t s = 0;
    for (; s + 16 <= samples; s += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + s));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + s));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + s));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + s));
      const __m128i ab_lo = _mm_unpacklo_epi8(a, b), ab_hi = _mm_unpackhi_epi8(a, b);
      const __m128i cd_lo = _mm_unpacklo_epi8(c, d), cd_hi = _mm_unpackhi_epi8(c, d);
      const __m128i quads[4] = {_mm_unpacklo_epi16(ab_lo, cd_lo), _mm_unpackhi_epi16(ab_lo, cd_lo),
                                _mm_unpacklo_epi16(ab_hi, cd_hi), _mm_unpackhi_epi16(ab_hi, cd_hi)};
      for (int q = 0; q < 4; ++q) Isa::store_quad(quads[q], lanes + (s + 4 * q) * 4);
    }
    for (; s < samples; ++s) {
      for (int r = 0; r < 4; ++r) lanes[s * 4 + r] = rows[r][s];
    }
  }

  static void deinterleave(const uint32_t* packed, size_t samples, uint8_t* const rows[4],
                           unsigned count) {
    const __m128i gather = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    size_t s = 0;
    for (; s + 16 <= samples; s += 16) {
      __m128i q[4];
      for (int j = 0; j < 4; ++j) {
        q[j] = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + s + 4 * j)), gather);
      }
      const __m128i t01_lo = _mm_unpacklo_epi32(q[0], q[1]),
                    t01_hi = _mm_unpackhi_epi32(q[0], q[1]);
      const __m128i t23_lo = _mm_unpacklo_epi32(q[2], q[3]),
                    t23_hi = _mm_unpackhi_epi32(q[2], q[3]);
      const __m128i out[4] = {
          _mm_unpacklo_epi64(t01_lo, t23_lo), _mm_unpackhi_epi64(t01_lo, t23_lo),
          _mm_unpacklo_epi64(t01_hi, t23_hi), _mm_unpackhi_epi64(t01_hi, t23_hi)};
      for (unsigned r = 0; r < count; ++r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[r] + s), out[r]);
      }
    }
    for (; s < samples; ++s) {
      for (unsigned r = 0; r < count; ++r) rows[r][s] = static_cast<uint8_t>(packed[s] >> (8 * r));
    }
  }
};

}  // namespace
}  // namespace pixops::detail

#endif
