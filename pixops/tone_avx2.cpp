// AVX2 tone-table lookup, 32 bytes per step. The 256-entry table is sixteen
// 16-entry rows; each row is looked up by the low nibble with one byte
// shuffle, then the high nibble picks the row through a tree of byte blends
// on bits 4, 5, 6 and 7. Alpha bytes are blended back from the source. The
// bytes after the last whole block go through the scalar loop.
#include "tone_internal.h"
#include "vector_slot_internal.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace pixops::detail {

#if defined(__AVX2__)

namespace {

// Bytes whose top bit is set mark the alpha bytes of a 32-byte block (32 is a
// multiple of both depths with alpha, so the pattern repeats block by block).
__m256i alpha_marks(int depth) {
  alignas(32) unsigned char marks[32];
  for (int i = 0; i < 32; ++i) {
    const bool alpha = (depth == 2 || depth == 4) && i % depth == depth - 1;
    marks[i] = alpha ? 0x80 : 0x00;
  }
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(marks));
}

void map_tones(const unsigned char* src, unsigned char* dst, size_t bytes, int depth,
                    const unsigned char* table) {
  if (depth < 1 || depth > 4) {
    map_tones_scalar(src, dst, bytes, depth, table);
    return;
  }
  __m256i rows[16];
  for (int k = 0; k < 16; ++k) {
    rows[k] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
  }
  const bool keeps_alpha = depth == 2 || depth == 4;
  const __m256i marks = alpha_marks(depth);
  const __m256i low_nibble = _mm256_set1_epi8(0x0F);
  const size_t blocks = bytes / 32;
  for (size_t i = 0; i < blocks; ++i) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32 * i));
    const __m256i index = _mm256_and_si256(x, low_nibble);
    // Shifting 16-bit lanes left by 7 - b moves bit b of every byte to its top
    // bit, which is all a byte blend looks at.
    const __m256i bit4 = _mm256_slli_epi16(x, 3);
    const __m256i bit5 = _mm256_slli_epi16(x, 2);
    const __m256i bit6 = _mm256_slli_epi16(x, 1);
    // Depth first, so only a few partial results are alive at a time.
    auto pick2 = [&](int k) {
      return _mm256_blendv_epi8(_mm256_shuffle_epi8(rows[k], index),
                                _mm256_shuffle_epi8(rows[k + 1], index), bit4);
    };
    auto pick4 = [&](int k) { return _mm256_blendv_epi8(pick2(k), pick2(k + 2), bit5); };
    auto pick8 = [&](int k) { return _mm256_blendv_epi8(pick4(k), pick4(k + 4), bit6); };
    __m256i mapped = _mm256_blendv_epi8(pick8(0), pick8(8), x);
    if (keeps_alpha) mapped = _mm256_blendv_epi8(mapped, x, marks);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32 * i), mapped);
  }
  const size_t done = blocks * 32;
  map_tones_scalar(src + done, dst + done, bytes - done, depth, table);
}

}  // namespace

#endif

const ToneKernels tone_avx2 = PIXOPS_AVX2_KERNELS(map_tones);

}  // namespace pixops::detail
