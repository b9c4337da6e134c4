// The resampling passes with AVX2: one 256-bit vector holds four double sums.
#include "pixops/resize_engine_vector.h"

#include <immintrin.h>

#include <cstring>

namespace pixops::detail {

namespace {

struct Avx2 {
  using V = __m256d;
  static V zero() { return _mm256_setzero_pd(); }
  static V broadcast(const double* p) { return _mm256_broadcast_sd(p); }
  static V load(const double* p) { return _mm256_load_pd(p); }
  static void store(double* p, V v) { _mm256_store_pd(p, v); }
  static V add(V a, V b) { return _mm256_add_pd(a, b); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V from_bytes(const uint8_t* p) {
    int32_t word;
    std::memcpy(&word, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(word)));
  }
  static __m128i to_int32(V sum) {
    const V v = _mm256_add_pd(sum, _mm256_set1_pd(0.5));
    const V clamped = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(clamped);
  }
};

}  // namespace

void horizontal_pass_avx2(const ResampleWeights& weights, const uint8_t* source, size_t rows,
                          unsigned source_width, unsigned depth, uint8_t* destination,
                          unsigned destination_width) {
  VectorPasses<Avx2>::horizontal(weights, source, rows, source_width, depth, destination,
                                 destination_width);
}

void vertical_pass_avx2(const ResampleWeights& weights, const uint8_t* source, size_t row_bytes,
                        uint8_t* destination) {
  VectorPasses<Avx2>::vertical(weights, source, row_bytes, destination);
}

}  // namespace pixops::detail
