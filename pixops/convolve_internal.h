// The copying convolution's row filter on the scalar path and with AVX2.
//
// Both paths run the row engine below, written once so that the compiler
// vectorises it for the instruction set of the file that includes it: the
// baseline for the scalar path, AVX2 in convolve_avx2.cpp (the slots of
// paths_internal.h). The engine is in an unnamed namespace, so each file gets
// its own copy.
//
// The engine keeps each source row it needs in a cache, padded on both
// sides with the pixels that wrap around, so every tap of every byte is a
// plain load, and works on runs of adjacent bytes of an output row (colour
// and alpha alike; the caller restores alpha). Two forms give the bytes of
// the ordered double sum of the filter's definition:
// - the double form adds the products in that order, kernel columns outer
//   and rows inner, without fused multiply-add;
// - the integer form, for kernels whose weights are all small multiples of
//   one power of two, 2^E (such as every preset but "blur"): each product
//   byte * weight is exact in double, and so is every partial sum of the
//   ordered sum, being a multiple of 2^E below 2^53 * 2^E. The ordered sum
//   is then exactly 2^E times the integer sum of byte * (weight / 2^E),
//   which 16-bit lanes hold without overflow, in any order.
#ifndef PIXOPS_CONVOLVE_INTERNAL_H
#define PIXOPS_CONVOLVE_INTERNAL_H

#include "lanes_internal.h"
#include "owned_array_internal.h"
#include "pixops/pixops.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace pixops::detail {

enum class Path;

namespace {

// A limited result: v below 0 or NaN as 0, above 255 as 255, truncated.
inline unsigned char limited_byte(double v) {
  v = v >= 0.0 ? v : 0.0;
  v = v <= 255.0 ? v : 255.0;
  return static_cast<unsigned char>(static_cast<int>(v));
}

// The stored byte of a weighted sum: sum * factor + bias in double, limited.
inline unsigned char filtered_byte(double sum, float factor, float bias) {
  return limited_byte(sum * static_cast<double>(factor) + static_cast<double>(bias));
}

}  // namespace

// A kernel weight that is not zero, in visiting order.
struct ConvolutionTap {
  size_t row;      // kernel row j: the cached row it reads
  size_t offset;   // kernel column i * depth: where it reads in that row
  double weight;   // the weight as a double
  int16_t step;    // integer form: weight / 2^E
};

// What the row engine needs of a kernel, worked out once per call.
struct ConvolutionPlan {
  ConvolutionTap taps[255];
  size_t tap_count;
  size_t width, height;  // of the kernel
  float factor, bias;
  // The integer form: whether it applies, and the stored byte of an integer
  // sum s as limited_byte(s * scale + bias), scale = 2^E * factor (exact).
  // When scale and bias are whole numbers that keep s * scale + bias within
  // 16 bits, `whole` is set and that value is formed in the 16-bit lanes.
  bool integer;
  double scale;
  bool whole;
  int16_t whole_scale, whole_bias;
};

// Fills the plan of a usable kernel (sizes and count agree, matrix set) for
// pixels of `depth` bytes.
void plan_convolution(const ConvolutionKernel& kernel, size_t depth, ConvolutionPlan* plan);

// The ordered sum of the definition pixel by pixel, needing no memory: the
// engine's fallback where its row cache cannot be had.
void convolve_rows_direct(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                          size_t d, const ConvolutionKernel& kernel, size_t first_row,
                          size_t end_row);

// The copying filter's output rows [first_row, end_row) of a w x h x d image
// from `source` into `target` (whole images; the alpha bytes of those rows
// are left undefined). `kernel` is usable.
void convolve_rows_scalar(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                          size_t d, const ConvolutionKernel& kernel, size_t first_row,
                          size_t end_row);
void convolve_rows_on_path(Path path, const unsigned char* source, unsigned char* target,
                           size_t w, size_t h, size_t d, const ConvolutionKernel& kernel,
                           size_t first_row, size_t end_row);

struct ConvolveKernels {
  void (*convolve_rows)(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                        size_t d, const ConvolutionKernel& kernel, size_t first_row,
                        size_t end_row);
};

extern const ConvolveKernels convolve_scalar;
extern const ConvolveKernels convolve_avx2;

// convolve() on an explicit path.
Fl_RGB_Image* convolve_on_path(Path path, const Fl_RGB_Image* image,
                               const ConvolutionKernel* kernel);

namespace {

// Vectors of the compiler's vector extension, as wide as the registers of
// the instruction set the file is built for (16 bytes on the baseline, 32 in
// convolve_avx2.cpp). The helpers taking and returning them are internal and
// inlined, so GCC's note that such calls pass vectors differently with and
// without AVX does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#if defined(__AVX2__)
constexpr size_t kVectorBytes = 32;
#else
constexpr size_t kVectorBytes = 16;
#endif
constexpr size_t kDoubleLanes = kVectorBytes / sizeof(double);
constexpr size_t kInt16Lanes = kVectorBytes / sizeof(int16_t);

typedef double Doubles __attribute__((vector_size(kVectorBytes)));
typedef int32_t Int32s __attribute__((vector_size(kDoubleLanes * 4)));
typedef unsigned char DoubleBytes __attribute__((vector_size(kDoubleLanes)));
typedef int16_t Int16s __attribute__((vector_size(kVectorBytes)));
typedef unsigned char Int16Bytes __attribute__((vector_size(kInt16Lanes)));

// Row caches above this size are left to the direct loop.
constexpr size_t kMaxRowCacheBytes = size_t(1) << 28;

// Source rows as T, padded: pixel p of a cached row is source column
// (p - kw/2) mod w. Row t of the unwrapped sequence (source row
// (t - kh/2) mod h) lives in slot t % kh, so the kh rows of one output row
// never share a slot. The cache of a w x h x d source under a kw x kh
// kernel; ok() is false when it would be larger than kMaxRowCacheBytes or
// cannot be allocated.
template <typename T>
struct RowCache {
  RowCache(const unsigned char* source, size_t w, size_t h, size_t d, size_t kw, size_t kh)
      : source(source),
        w(w),
        h(h),
        d(d),
        lead(kw / 2),
        slots(kh),
        stride((w + kw - 1) * d),
        bounded(stride <= kMaxRowCacheBytes / sizeof(T) / kh),
        rows(bounded ? kh * stride : 0),
        held(kh) {
    if (!ok()) return;
    for (size_t s = 0; s < kh; ++s) held[s] = SIZE_MAX;
  }
  bool ok() const { return bounded && rows.ok() && held.ok(); }

  const unsigned char* const source;
  const size_t w, h, d, lead, slots, stride;
  const bool bounded;
  const OwnedArray<T> rows;
  const OwnedArray<size_t> held;  // the unwrapped row in each slot, or SIZE_MAX
};

// out[b] = in[b] for n bytes. With AVX2 four bytes at a time become four
// doubles by two conversions, which the compiler does not find by itself.
template <typename T>
void widen_bytes(const unsigned char* in, size_t n, T* out) {
  size_t b = 0;
#if defined(__AVX2__)
  if constexpr (sizeof(T) == sizeof(double)) {
    for (; b + 4 <= n; b += 4) {
      int32_t four;
      std::memcpy(&four, in + b, sizeof four);
      const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
      std::memcpy(out + b, &v, sizeof v);
    }
  }
#endif
  for (; b < n; ++b) out[b] = static_cast<T>(in[b]);
}

// Pad pixel p of a cached row: source column (p - lead) mod w.
template <typename T>
void pad_pixel(const unsigned char* in, size_t w, size_t d, size_t lead, size_t p, T* out) {
  const size_t x = (p + w - lead % w) % w;
  for (size_t c = 0; c < d; ++c) out[p * d + c] = static_cast<T>(in[x * d + c]);
}

template <typename T>
const T* cached_row(RowCache<T>* cache, size_t t) {
  const size_t slot = t % cache->slots;
  T* out = cache->rows.get() + slot * cache->stride;
  if (cache->held[slot] == t) return out;
  const size_t back = (cache->slots / 2) % cache->h;
  const size_t y = (t + cache->h - back) % cache->h;
  const size_t w = cache->w, d = cache->d, lead = cache->lead;
  const unsigned char* in = cache->source + y * w * d;
  const size_t n = w * d;
  T* middle = out + lead * d;
  widen_bytes(in, n, middle);
  // The pads: kw/2 pixels on the left, the rest of kw - 1 on the right.
  const size_t pixels = cache->stride / d;
  for (size_t p = 0; p < lead; ++p) pad_pixel(in, w, d, lead, p, out);
  for (size_t p = lead + w; p < pixels; ++p) pad_pixel(in, w, d, lead, p, out);
  cache->held[slot] = t;
  return out;
}

// limited_byte of each lane.
inline void store_limited(Doubles v, unsigned char* out) {
  const Doubles zero = {};
  const Doubles top = zero + 255.0;
  v = select_lanes(v >= zero, v, zero);  // NaN compares false and becomes 0
  v = select_lanes(v <= top, v, top);
  const DoubleBytes bytes = __builtin_convertvector(__builtin_convertvector(v, Int32s), DoubleBytes);
  std::memcpy(out, &bytes, sizeof bytes);
}

// limited_byte of each lane of four vectors, into 4 * kDoubleLanes bytes.
// With AVX2 the narrowing to bytes goes through saturating packs, which the
// compiler does not find for the portable conversion (the values are already
// limited, so saturating changes nothing); max_pd gives its second operand,
// 0, for NaN.
inline void store_limited4(const Doubles* v, unsigned char* out) {
#if defined(__AVX2__)
  __m128i words[4];
  for (int i = 0; i < 4; ++i) {
    const __m256d low = _mm256_max_pd(reinterpret_cast<const __m256d&>(v[i]), _mm256_setzero_pd());
    words[i] = _mm256_cvttpd_epi32(_mm256_min_pd(low, _mm256_set1_pd(255.0)));
  }
  const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(words[0], words[1]),
                                         _mm_packus_epi32(words[2], words[3]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
#else
  for (size_t i = 0; i < 4; ++i) store_limited(v[i], out + kDoubleLanes * i);
#endif
}

// VECTORS * kDoubleLanes adjacent output bytes from byte b of the cached
// rows, double form: lane by lane the ordered sum.
template <size_t VECTORS>
void double_run(const double* const* rows, const ConvolutionPlan& plan, size_t b,
                unsigned char* out) {
  Doubles sums[VECTORS] = {};
  for (size_t t = 0; t < plan.tap_count; ++t) {
    const ConvolutionTap& tap = plan.taps[t];
    const double* in = rows[tap.row] + tap.offset + b;
    const Doubles weight = Doubles{} + tap.weight;
    for (size_t v = 0; v < VECTORS; ++v) {
      sums[v] = sums[v] + load_lanes<Doubles>(in + kDoubleLanes * v) * weight;
    }
  }
  const double factor = static_cast<double>(plan.factor), bias = static_cast<double>(plan.bias);
  for (size_t v = 0; v < VECTORS; ++v) sums[v] = sums[v] * factor + bias;
  if constexpr (VECTORS % 4 == 0) {
    for (size_t v = 0; v < VECTORS; v += 4) store_limited4(sums + v, out + kDoubleLanes * v);
  } else {
    for (size_t v = 0; v < VECTORS; ++v) store_limited(sums[v], out + kDoubleLanes * v);
  }
}

// One output byte, double form.
inline void double_byte(const double* const* rows, const ConvolutionPlan& plan, size_t b,
                        unsigned char* out) {
  double sum = 0.0;
  for (size_t t = 0; t < plan.tap_count; ++t) {
    sum = sum + rows[plan.taps[t].row][plan.taps[t].offset + b] * plan.taps[t].weight;
  }
  *out = filtered_byte(sum, plan.factor, plan.bias);
}

// The stored bytes of kInt16Lanes integer sums.
inline void store_integer_sums(Int16s sums, const ConvolutionPlan& plan, unsigned char* out) {
  if (plan.whole) {
    const Int16s zero = {}, top = zero + 255;
    Int16s v = sums * plan.whole_scale + plan.whole_bias;
    v = select_lanes(v > zero, v, zero);
    v = select_lanes(v < top, v, top);
    const Int16Bytes bytes = __builtin_convertvector(v, Int16Bytes);
    std::memcpy(out, &bytes, sizeof bytes);
    return;
  }
  const double bias = static_cast<double>(plan.bias);
  for (size_t q = 0; q < kInt16Lanes; q += kDoubleLanes) {
    Int32s part = {};
    for (size_t l = 0; l < kDoubleLanes; ++l) part[l] = sums[q + l];
    store_limited(__builtin_convertvector(part, Doubles) * plan.scale + bias, out + q);
  }
}

// VECTORS * kInt16Lanes adjacent output bytes from byte b of the cached
// rows, integer form.
template <size_t VECTORS>
void integer_run(const int16_t* const* rows, const ConvolutionPlan& plan, size_t b,
                 unsigned char* out) {
  Int16s sums[VECTORS] = {};
  for (size_t t = 0; t < plan.tap_count; ++t) {
    const ConvolutionTap& tap = plan.taps[t];
    const int16_t* in = rows[tap.row] + tap.offset + b;
    const Int16s step = Int16s{} + tap.step;
    for (size_t v = 0; v < VECTORS; ++v) {
      sums[v] = sums[v] + load_lanes<Int16s>(in + kInt16Lanes * v) * step;
    }
  }
  for (size_t v = 0; v < VECTORS; ++v) {
    store_integer_sums(sums[v], plan, out + kInt16Lanes * v);
  }
}

// One output byte, integer form.
inline void integer_byte(const int16_t* const* rows, const ConvolutionPlan& plan, size_t b,
                         unsigned char* out) {
  int32_t sum = 0;
  for (size_t t = 0; t < plan.tap_count; ++t) {
    sum += rows[plan.taps[t].row][plan.taps[t].offset + b] * plan.taps[t].step;
  }
  *out = limited_byte(static_cast<double>(sum) * plan.scale + static_cast<double>(plan.bias));
}

template <typename T>
void filter_cached_rows(RowCache<T>* cache, const ConvolutionPlan& plan, size_t first_row,
                        size_t end_row, unsigned char* target) {
  const T* rows[255];
  const size_t n = cache->w * cache->d;
  for (size_t y = first_row; y < end_row; ++y) {
    for (size_t j = 0; j < plan.height; ++j) rows[j] = cached_row(cache, y + j);
    unsigned char* out = target + y * n;
    size_t b = 0;
    if constexpr (sizeof(T) == sizeof(double)) {
      constexpr size_t run = 8 * kDoubleLanes;
      for (; b + run <= n; b += run) double_run<8>(rows, plan, b, out + b);
      for (; b + kDoubleLanes <= n; b += kDoubleLanes) double_run<1>(rows, plan, b, out + b);
      for (; b < n; ++b) double_byte(rows, plan, b, out + b);
    } else {
      constexpr size_t run = 4 * kInt16Lanes;
      for (; b + run <= n; b += run) integer_run<4>(rows, plan, b, out + b);
      for (; b + kInt16Lanes <= n; b += kInt16Lanes) integer_run<1>(rows, plan, b, out + b);
      for (; b < n; ++b) integer_byte(rows, plan, b, out + b);
    }
  }
}

template <typename T>
bool convolve_cached(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                     size_t d, const ConvolutionPlan& plan, size_t first_row, size_t end_row) {
  RowCache<T> cache(source, w, h, d, plan.width, plan.height);
  if (!cache.ok()) return false;
  filter_cached_rows(&cache, plan, first_row, end_row, target);
  return true;
}

// The whole row filter of one path: the engine in the form the kernel
// allows, the direct loop where the cache cannot be had.
inline void convolve_rows_with_engine(const unsigned char* source, unsigned char* target,
                                      size_t w, size_t h, size_t d,
                                      const ConvolutionKernel& kernel, size_t first_row,
                                      size_t end_row) {
  ConvolutionPlan plan;
  plan_convolution(kernel, d, &plan);
  const bool done =
      plan.integer
          ? convolve_cached<int16_t>(source, target, w, h, d, plan, first_row, end_row)
          : convolve_cached<double>(source, target, w, h, d, plan, first_row, end_row);
  if (!done) convolve_rows_direct(source, target, w, h, d, kernel, first_row, end_row);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

}  // namespace pixops::detail

#endif
