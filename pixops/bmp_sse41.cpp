// SSE4.1 byte order swaps of the BMP reader's 24-bit and 32-bit rows, a group
// of pixels filling whole 16-byte vectors at a time: 16 pixels of 3 bytes in
// three vectors, 4 pixels of 4 bytes in one. Loads and stores stay within
// the row's pixels; the pixels after the last whole group go through the
// scalar loop. The streaming kernels write the groups from the first one that
// starts on a 16-byte boundary with non-temporal stores (the pixels before it
// through the scalar loop) and fence them before returning; 4-byte pixels
// that never meet such a boundary are written through the caches.
#include "bmp_internal.h"
#include "vector_slot_internal.h"

#if defined(__SSE4_1__)
#include "sse41_bytes_internal.h"
#endif

namespace pixops::detail {

#if defined(__SSE4_1__)

namespace {

// A 16-byte store through the caches, or around them.
template <Stores stores>
void store_as(Byte* at, __m128i value) {
  if constexpr (stores == Stores::streaming) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(at), value);
  } else {
    store(at, value);
  }
}

// Swapping sixteen 3-byte pixels: output byte k is input byte
// 3 * (k / 3) + 2 - k % 3.
constexpr ThreeVectorMasks kBgrMasks =
    three_vector_masks([](int out) { return out - out % 3 + 2 - out % 3; });

struct Bgr {
  static constexpr size_t size = 3, pixels = 16;
  ThreeVectorShuffle shuffle{kBgrMasks};

  static void scalar(const Byte* source, Byte* out, size_t count) {
    bgr_to_rgb_scalar(source, out, count);
  }

  template <Stores stores>
  void swap(const Byte* source, Byte* out) const {
    const __m128i v[3] = {load(source), load(source + 16), load(source + 32)};
    for (int o = 0; o < 3; ++o) store_as<stores>(out + 16 * o, shuffle.output(v, o));
  }
};

struct Bgra {
  static constexpr size_t size = 4, pixels = 4;
  __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);

  static void scalar(const Byte* source, Byte* out, size_t count) {
    bgra_to_rgba_scalar(source, out, count);
  }

  template <Stores stores>
  void swap(const Byte* source, Byte* out) const {
    store_as<stores>(out, _mm_shuffle_epi8(load(source), order));
  }
};

// Swaps the whole groups of the `count` pixels; returns how many pixels
// they held.
template <Stores stores, typename Group>
size_t swap_groups(const Group& group, const Byte* source, Byte* out, size_t count) {
  size_t i = 0;
  for (; i + Group::pixels <= count; i += Group::pixels)
    group.template swap<stores>(source + i * Group::size, out + i * Group::size);
  return i;
}

// The number of pixels of `size` bytes from `out` before the first one that
// starts on a 16-byte boundary; 16 when none of the first 16 does.
size_t pixels_before_boundary(const Byte* out, size_t size) {
  size_t k = 0;
  while (k < 16 && (reinterpret_cast<size_t>(out) + k * size) % 16 != 0) ++k;
  return k;
}

template <typename Group, Stores stores>
void swap_row(const Byte* source, Byte* out, size_t count) {
  constexpr size_t size = Group::size;
  const Group group;
  size_t done = 0;
  if constexpr (stores == Stores::streaming) {
    const size_t head = pixels_before_boundary(out, size);
    if (head < 16) {
      done = head < count ? head : count;
      Group::scalar(source, out, done);
      done += swap_groups<Stores::streaming>(group, source + done * size, out + done * size,
                                             count - done);
      _mm_sfence();
    }
  }
  done += swap_groups<Stores::cached>(group, source + done * size, out + done * size,
                                      count - done);
  Group::scalar(source + done * size, out + done * size, count - done);
}

}  // namespace

#endif

const BmpKernels bmp_sse41 =
    PIXOPS_SSE41_KERNELS(swap_row<Bgr, Stores::cached>, swap_row<Bgra, Stores::cached>,
                         swap_row<Bgr, Stores::streaming>, swap_row<Bgra, Stores::streaming>);

}  // namespace pixops::detail
