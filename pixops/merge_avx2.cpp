// AVX2 over-blend of RGBA pixels onto RGBA pixels, eight at a time: the
// scalar blend's single-precision operations in the same order, lane by
// lane (the division as a division, no fused multiply-adds), with its
// branches as selects. The last pixels go through the scalar loop.
#include "merge_internal.h"
#include "vector_slot_internal.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace pixops::detail {

#if defined(__AVX2__)

namespace {

// Channel `shift / 8` of eight RGBA pixels as fractions of a byte.
inline __m256 channel_fraction(__m256i pixels, __m128i shift) {
  const __m256i bytes = _mm256_and_si256(_mm256_srl_epi32(pixels, shift), _mm256_set1_epi32(0xff));
  return _mm256_mul_ps(_mm256_cvtepi32_ps(bytes), _mm256_set1_ps(0.003921569f));
}

// trunc(u * 255) limited to 0..255, NaN as 0, in the low byte of each lane.
inline __m256i to_bytes(__m256 unit) {
  const __m256 v = _mm256_mul_ps(unit, _mm256_set1_ps(255.0f));
  const __m256 limited =
      _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  return _mm256_cvttps_epi32(limited);
}

void over_rgba(unsigned char* canvas, const unsigned char* source, size_t count,
                    float opacity) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 infinity = _mm256_set1_ps(__builtin_inff());
  const __m256 op = _mm256_set1_ps(opacity);
  const bool scaled = opacity < 1.0f;
  const bool source_when_clear = opacity > 0.0f;
  const __m128i shifts[4] = {_mm_cvtsi32_si128(0), _mm_cvtsi32_si128(8), _mm_cvtsi32_si128(16),
                             _mm_cvtsi32_si128(24)};
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i* c_at = reinterpret_cast<__m256i*>(canvas + i * 4);
    const __m256i c = _mm256_loadu_si256(c_at);
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i * 4));
    const __m256 ca = channel_fraction(c, shifts[3]);
    __m256 sa = channel_fraction(s, shifts[3]);
    if (scaled) sa = _mm256_mul_ps(sa, op);
    const __m256 oa = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, ca), sa), ca);
    const __m256 inv = _mm256_div_ps(one, oa);
    const __m256 blended = _mm256_and_ps(_mm256_cmp_ps(oa, _mm256_setzero_ps(), _CMP_NEQ_UQ),
                                         _mm256_cmp_ps(inv, infinity, _CMP_LT_OQ));
    const __m256 keep = _mm256_sub_ps(one, sa);
    __m256i out = _mm256_slli_epi32(to_bytes(oa), 24);
    for (int n = 0; n < 3; ++n) {
      const __m256 cn = channel_fraction(c, shifts[n]);
      const __m256 sn = channel_fraction(s, shifts[n]);
      const __m256 mixed = _mm256_mul_ps(
          _mm256_add_ps(_mm256_mul_ps(sn, sa), _mm256_mul_ps(_mm256_mul_ps(ca, cn), keep)), inv);
      const __m256 value = _mm256_blendv_ps(source_when_clear ? sn : cn, mixed, blended);
      out = _mm256_or_si256(out, _mm256_sll_epi32(to_bytes(value), shifts[n]));
    }
    _mm256_storeu_si256(c_at, out);
  }
  over_rgba_scalar(canvas + i * 4, source + i * 4, count - i, opacity);
}

}  // namespace

#endif

const MergeKernels merge_avx2 = PIXOPS_AVX2_KERNELS(nullptr, over_rgba);

}  // namespace pixops::detail
