// Byte moving shared by the SSE4.1 files: an unaligned 16-byte load and
// store, and the shuffles that put sixteen 3-byte pixels (48 bytes, three
// vectors) into a new byte order. In an unnamed namespace, as
// paths_internal.h asks of code the vector files share.
#ifndef PIXOPS_SSE41_BYTES_INTERNAL_H
#define PIXOPS_SSE41_BYTES_INTERNAL_H

#include <smmintrin.h>

namespace pixops::detail {
namespace {

using Byte = unsigned char;

inline __m128i load(const Byte* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

inline void store(Byte* at, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}

// Output vector o takes from input vector v the bytes masks[o][v] names
// (0x80 where it takes none).
struct ThreeVectorMasks {
  Byte masks[3][3][16];
};

// The masks that give output byte k (0..47) from input byte source_byte(k).
template <typename SourceByte>
constexpr ThreeVectorMasks three_vector_masks(SourceByte source_byte) {
  ThreeVectorMasks r{};
  for (int o = 0; o < 3; ++o) {
    for (int v = 0; v < 3; ++v) {
      for (int j = 0; j < 16; ++j) {
        const int in = source_byte(16 * o + j);
        r.masks[o][v][j] = static_cast<Byte>(in / 16 == v ? in % 16 : 0x80);
      }
    }
  }
  return r;
}

// The masks loaded once; output(v, o) is output vector o of input vectors v.
class ThreeVectorShuffle {
 public:
  explicit ThreeVectorShuffle(const ThreeVectorMasks& masks) {
    for (int o = 0; o < 3; ++o) {
      for (int v = 0; v < 3; ++v) m_[o][v] = load(masks.masks[o][v]);
    }
  }

  __m128i output(const __m128i (&v)[3], int o) const {
    return _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(v[0], m_[o][0]), _mm_shuffle_epi8(v[1], m_[o][1])),
        _mm_shuffle_epi8(v[2], m_[o][2]));
  }

 private:
  __m128i m_[3][3];
};

}  // namespace
}  // namespace pixops::detail

#endif
