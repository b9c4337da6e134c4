// The resampling passes of every path, written once over a 4-double vector
// type. resize_engine.cpp (the scalar path, in the compiler's portable vector
// types), resize_engine_sse41.cpp and resize_engine_avx2.cpp instantiate
// them with their own `Isa`, a type local to that file; the template is in an
// unnamed namespace as well, so each instantiation is compiled for its own
// instruction set only.
//
// Exactness: every output sample is still the sum, in window order, of
// byte * weight in double precision, starting from 0 and rounded by the same
// clamp-then-truncate as the scalar pass. The vectors only carry several such
// sums side by side (four rows in the horizontal pass, adjacent byte columns
// in the vertical pass); multiplies and adds stay separate.
//
// Isa provides: type V (4 doubles); zero(); broadcast(const double*);
// load(const double*) and store(double*, V), 32-byte aligned; add(V, V);
// mul(V, V); from_bytes(const uint8_t*), 4 bytes to 4 doubles; pack4(V), 4
// sums rounded and clamped like sample_to_byte into the bytes of one 32-bit
// word, lowest lane first; interleave_rows(rows, samples, lanes), which sets
// lanes[s * 4 + r] = rows[r][s] for the four rows, so each source sample of
// four rows is one vector; deinterleave(packed, samples, rows, count), its
// inverse for bytes: byte r of packed[s] goes to rows[r][s], for the first
// `count` rows.
#ifndef PIXOPS_RESIZE_ENGINE_VECTOR_INTERNAL_H
#define PIXOPS_RESIZE_ENGINE_VECTOR_INTERNAL_H

#include "owned_array_internal.h"
#include "resize_engine_internal.h"

#include <cstdint>
#include <cstring>

namespace pixops::detail {
namespace {

template <class Isa>
struct VectorPasses {
  using V = typename Isa::V;

  // The first 32-byte aligned double of storage that has 3 doubles to spare.
  static double* aligned_32(double* storage) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(storage);
    return storage + ((32 - p % 32) % 32) / sizeof(double);
  }

  // Scratch of the horizontal pass: interleaved source rows (doubles aligned
  // for vector loads) and the packed output bytes of the same four rows;
  // ok() is false when either cannot be allocated.
  struct Scratch {
    Scratch(size_t in_samples, size_t out_samples)
        : storage(in_samples * 4 + 3), packed_storage(out_samples), lanes(aligned_32(storage.get())),
          packed(packed_storage.get()) {}
    bool ok() const { return storage.ok() && packed_storage.ok(); }
    const OwnedArray<double> storage;
    const OwnedArray<uint32_t> packed_storage;
    double* const lanes;
    uint32_t* const packed;
  };

  // ---- horizontal: four rows at a time, one row per vector lane ----------------

  // PIXELS adjacent output pixels of DEPTH channels for the four rows, from
  // windows with the same number of taps: packed[p * DEPTH + c] gets the four
  // rows' bytes of channel c of pixel p.
  template <unsigned DEPTH, unsigned PIXELS>
  static void filter_pixels(const ResampleWindow* windows, unsigned taps, const double* lanes,
                            uint32_t* packed) {
    const double* in[PIXELS];
    V sums[PIXELS][DEPTH];
    for (unsigned p = 0; p < PIXELS; ++p) {
      in[p] = lanes + static_cast<size_t>(windows[p].left) * DEPTH * 4;
      for (unsigned c = 0; c < DEPTH; ++c) sums[p][c] = Isa::zero();
    }
    for (unsigned k = 0; k < taps; ++k) {
      for (unsigned p = 0; p < PIXELS; ++p) {
        const V weight = Isa::broadcast(windows[p].weights + k);
        for (unsigned c = 0; c < DEPTH; ++c) {
          sums[p][c] = Isa::add(sums[p][c], Isa::mul(Isa::load(in[p] + c * 4), weight));
        }
        in[p] += DEPTH * 4;
      }
    }
    for (unsigned p = 0; p < PIXELS; ++p) {
      for (unsigned c = 0; c < DEPTH; ++c) {
        packed[p * DEPTH + c] = Isa::pack4(sums[p][c]);
      }
    }
  }

  // Pixels are taken in groups of 8 / DEPTH while their windows are equally
  // long, which holds everywhere but near the edges: more independent sums in
  // flight.
  template <unsigned DEPTH>
  static void filter_rows(const ResampleWeights& weights, const double* lanes,
                          unsigned destination_width, uint32_t* packed) {
    constexpr unsigned kGroup = 8 / DEPTH;
    unsigned i = 0;
    while (i < destination_width) {
      const ResampleWindow* windows = weights.windows + i;
      const unsigned taps = window_taps(windows[0]);
      bool equal = i + kGroup <= destination_width;
      for (unsigned p = 1; equal && p < kGroup; ++p) equal = window_taps(windows[p]) == taps;
      uint32_t* out = packed + static_cast<size_t>(i) * DEPTH;
      if (equal) {
        filter_pixels<DEPTH, kGroup>(windows, taps, lanes, out);
        i += kGroup;
      } else {
        filter_pixels<DEPTH, 1>(windows, taps, lanes, out);
        i += 1;
      }
    }
  }

  static bool horizontal(const ResampleWeights& weights, const uint8_t* source, size_t rows,
                         unsigned source_width, unsigned depth, uint8_t* destination,
                         unsigned destination_width) {
    const size_t in_samples = static_cast<size_t>(source_width) * depth;
    const size_t out_samples = static_cast<size_t>(destination_width) * depth;
    const Scratch scratch(in_samples, out_samples);
    if (!scratch.ok()) return false;
    for (size_t y = 0; y < rows; y += 4) {
      const unsigned count = rows - y < 4 ? static_cast<unsigned>(rows - y) : 4;
      // A group short of four rows repeats its last row in the spare lanes.
      const uint8_t* in[4];
      uint8_t* out[4];
      for (unsigned r = 0; r < 4; ++r) {
        const size_t row = y + (r < count ? r : count - 1);
        in[r] = source + row * in_samples;
        out[r] = destination + row * out_samples;
      }
      Isa::interleave_rows(in, in_samples, scratch.lanes);
      switch (depth) {
        case 1:
          filter_rows<1>(weights, scratch.lanes, destination_width, scratch.packed);
          break;
        case 2:
          filter_rows<2>(weights, scratch.lanes, destination_width, scratch.packed);
          break;
        case 3:
          filter_rows<3>(weights, scratch.lanes, destination_width, scratch.packed);
          break;
        default:
          filter_rows<4>(weights, scratch.lanes, destination_width, scratch.packed);
          break;
      }
      Isa::deinterleave(scratch.packed, out_samples, out, count);
    }
    return true;
  }

  // ---- vertical: strips of adjacent byte columns -------------------------------
  //
  // The pass runs over vertical strips narrow enough that a window's source
  // rows, converted to doubles, stay in the first-level data cache: every
  // output byte reads one double of each of them. The strip's rows live in a
  // ring of window_size slots (row r in slot r % window_size: the rows of one
  // window never share a slot), so each source row is converted about once
  // however many windows use it.

  static constexpr size_t kRingBytes = 32768;

  struct Ring {
    Ring(uint32_t slots, size_t strip)
        : slots(slots),
          stride((strip + 3) & ~size_t(3)),
          storage(slots * stride + 3),
          held_storage(slots),
          taps_storage(slots),
          rows(aligned_32(storage.get())),
          held(held_storage.get()),
          taps(taps_storage.get()) {}
    bool ok() const { return storage.ok() && held_storage.ok() && taps_storage.ok(); }

    void forget() {
      for (uint32_t s = 0; s < slots; ++s) held[s] = -1;
    }
    // Source row `row` of the strip as doubles.
    const double* row(const uint8_t* source, int32_t source_first, size_t row_bytes, size_t x0,
                      size_t width, int32_t row) {
      const uint32_t slot = static_cast<uint32_t>(row) % slots;
      double* out = rows + slot * stride;
      if (held[slot] != row) {
        const uint8_t* in = source + static_cast<size_t>(row - source_first) * row_bytes + x0;
        size_t x = 0;
        for (; x + 4 <= width; x += 4) Isa::store(out + x, Isa::from_bytes(in + x));
        for (; x < width; ++x) out[x] = in[x];
        held[slot] = row;
      }
      return out;
    }

    const uint32_t slots;
    const size_t stride;
    const OwnedArray<double> storage;
    const OwnedArray<int64_t> held_storage;
    const OwnedArray<const double*> taps_storage;
    double* const rows;
    int64_t* const held;
    const double** const taps;  // the current window's rows, in tap order
  };

  // BLOCKS groups of 4 adjacent byte columns starting at x of the strip.
  template <unsigned BLOCKS>
  static void filter_columns(const ResampleWindow& window, unsigned taps, const double* const* rows,
                             size_t x, uint8_t* out) {
    V sums[BLOCKS];
    for (unsigned b = 0; b < BLOCKS; ++b) sums[b] = Isa::zero();
    for (unsigned k = 0; k < taps; ++k) {
      const V weight = Isa::broadcast(window.weights + k);
      const double* in = rows[k] + x;
      for (unsigned b = 0; b < BLOCKS; ++b) {
        sums[b] = Isa::add(sums[b], Isa::mul(Isa::load(in + 4 * b), weight));
      }
    }
    for (unsigned b = 0; b < BLOCKS; ++b) {
      const uint32_t bytes = Isa::pack4(sums[b]);
      std::memcpy(out + x + 4 * b, &bytes, 4);
    }
  }

  // Output rows [begin, end); output row i goes to destination + (i - begin)
  // * row_bytes and source row r is read at source + (r - source_first) *
  // row_bytes, so a band of rows can stand for the whole image.
  static bool vertical(const ResampleWeights& weights, uint32_t begin, uint32_t end,
                       const uint8_t* source, int32_t source_first, size_t row_bytes,
                       uint8_t* destination) {
    const uint32_t slots = weights.window_size;
    size_t strip = (kRingBytes / (slots * sizeof(double))) & ~size_t(31);
    if (strip < 32) strip = 32;
    Ring ring(slots, strip);
    if (!ring.ok()) return false;
    for (size_t x0 = 0; x0 < row_bytes; x0 += strip) {
      const size_t width = row_bytes - x0 < strip ? row_bytes - x0 : strip;
      ring.forget();
      for (uint32_t i = begin; i < end; ++i) {
        const ResampleWindow& window = weights.windows[i];
        const unsigned taps = window_taps(window);
        for (unsigned k = 0; k < taps; ++k) {
          ring.taps[k] = ring.row(source, source_first, row_bytes, x0, width,
                                  window.left + static_cast<int32_t>(k));
        }
        uint8_t* out = destination + (i - begin) * row_bytes + x0;
        size_t x = 0;
        for (; x + 32 <= width; x += 32) filter_columns<8>(window, taps, ring.taps, x, out);
        for (; x + 4 <= width; x += 4) filter_columns<1>(window, taps, ring.taps, x, out);
        for (; x < width; ++x) {
          double sum = 0.0;
          for (unsigned k = 0; k < taps; ++k) sum += ring.taps[k][x] * window.weights[k];
          out[x] = sample_to_byte(sum);
        }
      }
    }
    return true;
  }
};

}  // namespace
}  // namespace pixops::detail

#endif
