// SSE4.1 byte order swaps of the BMP reader's 24-bit and 32-bit rows, four
// pixels a byte shuffle. For 24-bit pixels 16 bytes are read and written for
// the 12 of four pixels (the last four bytes copied unchanged and then
// overwritten by the next store), so the last pixels, whose 16 bytes would
// leave the row, go through the scalar loop.
#include "bmp_internal.h"
#include "vector_slot_internal.h"

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

namespace pixops::detail {

#if defined(__SSE4_1__)

namespace {

// Shuffles pixels of `size` bytes (3 or 4) from source to out, four at a
// time with `swap` placing their bytes, while a 16-byte load and store stay
// within the `count` pixels; returns how many it did.
size_t shuffle_pixels(const unsigned char* source, unsigned char* out, size_t count, size_t size,
                      __m128i swap) {
  size_t i = 0;
  for (; i * size + 16 <= count * size; i += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * size));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * size), _mm_shuffle_epi8(pixels, swap));
  }
  return i;
}

void bgr_to_rgb(const unsigned char* source, unsigned char* out, size_t count) {
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  const size_t done = shuffle_pixels(source, out, count, 3, swap);
  bgr_to_rgb_scalar(source + done * 3, out + done * 3, count - done);
}

void bgra_to_rgba(const unsigned char* source, unsigned char* out, size_t count) {
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  const size_t done = shuffle_pixels(source, out, count, 4, swap);
  bgra_to_rgba_scalar(source + done * 4, out + done * 4, count - done);
}

}  // namespace

#endif

const BmpKernels bmp_sse41 = PIXOPS_SSE41_KERNELS(bgr_to_rgb, bgra_to_rgba);

}  // namespace pixops::detail
