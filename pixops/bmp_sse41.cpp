// SSE4.1 byte order swaps of the BMP reader's 24-bit and 32-bit rows, with
// one byte shuffle a vector. 24-bit pixels go four at a time: 16 bytes are
// read and written for the 12 of four pixels, the next store overwriting the
// four extra, so the last pixels (and those that leave less room) go through
// the scalar loop.
#include "bmp_internal.h"

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

namespace pixops::detail {

#if defined(__SSE4_1__)

void bgr_to_rgb_sse41(const unsigned char* source, unsigned char* out, size_t count) {
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  size_t i = 0;
  for (; i + 6 <= count; i += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 3), _mm_shuffle_epi8(pixels, swap));
  }
  bgr_to_rgb_scalar(source + i * 3, out + i * 3, count - i);
}

void bgra_to_rgba_sse41(const unsigned char* source, unsigned char* out, size_t count) {
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_shuffle_epi8(pixels, swap));
  }
  bgra_to_rgba_scalar(source + i * 4, out + i * 4, count - i);
}

#else

void bgr_to_rgb_sse41(const unsigned char* source, unsigned char* out, size_t count) {
  bgr_to_rgb_scalar(source, out, count);
}

void bgra_to_rgba_sse41(const unsigned char* source, unsigned char* out, size_t count) {
  bgra_to_rgba_scalar(source, out, count);
}

#endif

}  // namespace pixops::detail
