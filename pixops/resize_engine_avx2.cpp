// The resampling passes with AVX2: one 256-bit vector holds four double sums.
#include "resize_engine_internal.h"
#include "vector_slot_internal.h"

#if defined(__AVX2__)
#include "resize_engine_vector_internal.h"
#include "resize_engine_x86_internal.h"

#include <immintrin.h>

#include <cstring>
#endif

namespace pixops::detail {

#if defined(__AVX2__)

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
  // 16 bytes, four groups of four, to four vectors at out: each byte b is
  // placed under the exponent of 2^52 and 2^52 taken away again, exactly b.
  static void store_quad(__m128i quad, double* out) {
    const __m256i both = _mm256_broadcastsi128_si256(quad);
    const __m256i exponent = _mm256_set1_epi64x(0x4330000000000000);
    const V offset = _mm256_castsi256_pd(exponent);
    for (int g = 0; g < 4; ++g) {
      const char b = static_cast<char>(4 * g), z = static_cast<char>(0x80);
      const __m256i spread =
          _mm256_setr_epi8(b, z, z, z, z, z, z, z, b + 1, z, z, z, z, z, z, z, b + 2, z, z, z, z, z,
                           z, z, b + 3, z, z, z, z, z, z, z);
      const __m256i bits = _mm256_or_si256(_mm256_shuffle_epi8(both, spread), exponent);
      _mm256_store_pd(out + 4 * g, _mm256_sub_pd(_mm256_castsi256_pd(bits), offset));
    }
  }
  static __m128i to_int32(V sum) {
    const V v = _mm256_add_pd(sum, _mm256_set1_pd(0.5));
    const V clamped = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(clamped);
  }
};

// The arithmetic above with the byte plumbing every x86 path shares.
struct Avx2Passes : Avx2, X86Lanes<Avx2> {};

}  // namespace

#endif

const ResizeKernels resize_avx2 =
    PIXOPS_AVX2_KERNELS(VectorPasses<Avx2Passes>::horizontal, VectorPasses<Avx2Passes>::vertical);

}  // namespace pixops::detail
