// SSE4.1 fold-back of an RGBA working canvas into grey+alpha, sixteen pixels
// per step: the channel sum is formed in 32-bit lanes and divided by 3 with a
// multiply and shift that is exact for every sum up to 765. Overlapping
// buffers and the last pixels go through the scalar loop.
#include "merge_internal.h"
#include "vector_slot_internal.h"

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

namespace pixops::detail {

#if defined(__SSE4_1__)

namespace {

// Four RGBA pixels -> four 32-bit lanes holding grey | alpha << 8.
inline __m128i fold_four(__m128i pixels) {
  const __m128i low = _mm_set1_epi32(0xff);
  const __m128i r = _mm_and_si128(pixels, low);
  const __m128i g = _mm_and_si128(_mm_srli_epi32(pixels, 8), low);
  const __m128i b = _mm_and_si128(_mm_srli_epi32(pixels, 16), low);
  const __m128i a = _mm_srli_epi32(pixels, 24);
  const __m128i sum = _mm_add_epi32(_mm_add_epi32(r, g), b);
  // floor(s / 3) == (s * 43691) >> 17 for 0 <= s < 98304.
  const __m128i grey = _mm_srli_epi32(_mm_mullo_epi32(sum, _mm_set1_epi32(43691)), 17);
  return _mm_or_si128(grey, _mm_slli_epi32(a, 8));
}

void fold_rgba_to_grey_alpha(const unsigned char* rgba, unsigned char* out, size_t count) {
  const bool apart = rgba + count * 4 <= out || out + count * 2 <= rgba;
  const size_t blocks = apart ? count / 16 : 0;
  for (size_t i = 0; i < blocks; ++i) {
    const __m128i* in = reinterpret_cast<const __m128i*>(rgba + i * 64);
    const __m128i p0 = fold_four(_mm_loadu_si128(in + 0));
    const __m128i p1 = fold_four(_mm_loadu_si128(in + 1));
    const __m128i p2 = fold_four(_mm_loadu_si128(in + 2));
    const __m128i p3 = fold_four(_mm_loadu_si128(in + 3));
    __m128i* dst = reinterpret_cast<__m128i*>(out + i * 32);
    _mm_storeu_si128(dst + 0, _mm_packus_epi32(p0, p1));
    _mm_storeu_si128(dst + 1, _mm_packus_epi32(p2, p3));
  }
  const size_t done = blocks * 16;
  fold_rgba_to_grey_alpha_scalar(rgba + done * 4, out + done * 2, count - done);
}

}  // namespace

#endif

const MergeKernels merge_sse41 = PIXOPS_SSE41_KERNELS(fold_rgba_to_grey_alpha, nullptr);

}  // namespace pixops::detail
