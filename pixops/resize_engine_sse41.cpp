// The resampling passes with SSE4.1: a pair of 128-bit vectors holds four
// double sums.
#include "resize_engine_internal.h"
#include "vector_slot_internal.h"

#if defined(__SSE4_1__)
#include "resize_engine_vector_internal.h"
#include "resize_engine_x86_internal.h"

#include <smmintrin.h>

#include <cstring>
#endif

namespace pixops::detail {

#if defined(__SSE4_1__)

namespace {

struct Sse41 {
  struct V {
    // Lanes 0 and 1 sit in lo, 2 and 3 in hi; the order must match memory, as pack4 emits the
    // lowest lane first.
    __m128d lo, hi;
  };
  static V zero() { return {_mm_setzero_pd(), _mm_setzero_pd()}; }
  static V broadcast(const double* p) {
    const __m128d v = _mm_load1_pd(p);
    return {v, v};
  }
  // Both halves need 16-byte alignment, which a 32-byte aligned p gives p + 2 as well.
  static V load(const double* p) { return {_mm_load_pd(p), _mm_load_pd(p + 2)}; }
  static void store(double* p, V v) {
    _mm_store_pd(p, v.lo);
    _mm_store_pd(p + 2, v.hi);
  }
  static V add(V a, V b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
  static V mul(V a, V b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
  static V from_bytes(const uint8_t* p) {
    int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i ints = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(word));
    // The conversion reads only the low two ints, so ints 2 and 3 are shifted down 8 bytes first.
    return {_mm_cvtepi32_pd(ints), _mm_cvtepi32_pd(_mm_srli_si128(ints, 8))};
  }
  // 16 bytes, four groups of four, to four vectors at out.
  static void store_quad(__m128i quad, double* out) {
    // Each round widens the low four bytes, then shifts them out: g = 1 writes bytes 4 to 7 to
    // out[4] to out[7].
    for (int g = 0; g < 4; ++g) {
      const __m128i ints = _mm_cvtepu8_epi32(quad);
      _mm_store_pd(out + 4 * g, _mm_cvtepi32_pd(ints));
      _mm_store_pd(out + 4 * g + 2, _mm_cvtepi32_pd(_mm_srli_si128(ints, 8)));
      quad = _mm_srli_si128(quad, 4);
    }
  }
  static __m128i to_int32(V sum) {
    const __m128d half = _mm_set1_pd(0.5), zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0);
    // Clamping precedes truncation, as in sample_to_byte: 99.5 becomes 100, 300 becomes 255 and -3
    // becomes 0. With zero as the second operand, a NaN also gives 0.
    const __m128d lo = _mm_min_pd(_mm_max_pd(_mm_add_pd(sum.lo, half), zero), top);
    const __m128d hi = _mm_min_pd(_mm_max_pd(_mm_add_pd(sum.hi, half), zero), top);
    // Each conversion leaves its two ints in the low 64 bits; joining those halves restores lane
    // order.
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
  }
};

// The arithmetic above with the byte plumbing every x86 path shares.
struct Sse41Passes : Sse41, X86Lanes<Sse41> {};

}  // namespace

#endif

const ResizeKernels resize_sse41 =
    PIXOPS_SSE41_KERNELS(VectorPasses<Sse41Passes>::horizontal, VectorPasses<Sse41Passes>::vertical);

}  // namespace pixops::detail
