// AVX2 path of the copying convolution.
//
// Each source row is converted once to doubles and padded on both sides with
// the pixels that wrap around, so every tap of every byte is a plain load.
// Four 4-lane accumulators hold 16 adjacent bytes of an output row (colour
// and alpha alike; the caller restores alpha). Every lane adds its products
// in the scalar order, kernel columns outer and rows inner, without fused
// multiply-add, so the sums are the scalar ones bit for bit. Where the row
// cache cannot be had, the scalar path does the work.
#include "convolve_internal.h"

#include <cstdint>
#include <new>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace pixops::detail {

#if defined(__AVX2__)

namespace {

// Row caches above this size are left to the scalar path.
constexpr size_t kMaxCacheBytes = size_t(1) << 28;

class RowCache {
 public:
  RowCache(const unsigned char* source, size_t w, size_t h, size_t d, size_t kw, size_t kh)
      : source_(source), w_(w), h_(h), d_(d), lead_(kw / 2), rows_(kh),
        stride_((w + kw - 1) * d), slots_(new (std::nothrow) double[kh * stride_]),
        slot_row_(new (std::nothrow) size_t[kh]) {
    if (slot_row_ != nullptr) {
      for (size_t s = 0; s < kh; ++s) slot_row_[s] = SIZE_MAX;
    }
  }
  ~RowCache() {
    delete[] slots_;
    delete[] slot_row_;
  }
  RowCache(const RowCache&) = delete;
  RowCache& operator=(const RowCache&) = delete;

  bool ready() const { return slots_ != nullptr && slot_row_ != nullptr; }

  // The padded doubles of the row at unwrapped index t (source row
  // (t - kh/2) mod h), converting it into its slot when not cached.
  const double* row(size_t t) {
    const size_t slot = t % rows_;
    double* out = &slots_[slot * stride_];
    if (slot_row_[slot] != t) {
      convert(wrapped_row(t), out);
      slot_row_[slot] = t;
    }
    return out;
  }

 private:
  size_t wrapped_row(size_t t) const {
    const size_t back = (rows_ / 2) % h_;
    return (t + h_ - back) % h_;
  }

  void convert(size_t y, double* out) const {
    const unsigned char* in = source_ + y * w_ * d_;
    const size_t left = lead_ * d_;
    const size_t n = w_ * d_;
    size_t b = 0;
    for (; b + 4 <= n; b += 4) {
      int32_t four;
      __builtin_memcpy(&four, in + b, 4);
      _mm256_storeu_pd(out + left + b,
                       _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four))));
    }
    for (; b < n; ++b) out[left + b] = in[b];
    // Pads: pixel p of the padded row is source column (p - lead) mod w.
    for (size_t p = 0; p < lead_; ++p) {
      const size_t x = (p + w_ - lead_ % w_) % w_;
      for (size_t c = 0; c < d_; ++c) out[p * d_ + c] = in[x * d_ + c];
    }
    const size_t pixels = stride_ / d_;
    for (size_t p = lead_ + w_; p < pixels; ++p) {
      const size_t x = (p - lead_) % w_;
      for (size_t c = 0; c < d_; ++c) out[p * d_ + c] = in[x * d_ + c];
    }
  }

  const unsigned char* source_;
  size_t w_, h_, d_, lead_, rows_, stride_;
  double* slots_;
  size_t* slot_row_;
};

// Four int32 lanes of limited values -> stored bytes.
inline __m128i limited(__m256d sum, __m256d factor, __m256d bias) {
  const __m256d v = _mm256_add_pd(_mm256_mul_pd(sum, factor), bias);
  // max(v, 0) gives 0 for NaN: the second operand wins when one is NaN.
  const __m256d low = _mm256_max_pd(v, _mm256_setzero_pd());
  return _mm256_cvttpd_epi32(_mm256_min_pd(low, _mm256_set1_pd(255.0)));
}

// A kernel weight with the cached row and the byte offset it applies to.
struct Tap {
  size_t row;
  size_t offset;
  double weight;
};

// One output row of n bytes from the cached rows, tap by tap in the scalar
// order.
void filter_row(const double* const* rows, const Tap* taps, size_t tap_count, size_t n,
                const ConvolutionKernel& kernel, unsigned char* out) {
  const __m256d factor = _mm256_set1_pd(static_cast<double>(kernel.factor));
  const __m256d bias = _mm256_set1_pd(static_cast<double>(kernel.bias));
  size_t b = 0;
  for (; b + 16 <= n; b += 16) {
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    for (const Tap* tap = taps; tap != taps + tap_count; ++tap) {
      const double* p = rows[tap->row] + tap->offset + b;
      const __m256d weight = _mm256_broadcast_sd(&tap->weight);
      s0 = _mm256_add_pd(s0, _mm256_mul_pd(_mm256_loadu_pd(p), weight));
      s1 = _mm256_add_pd(s1, _mm256_mul_pd(_mm256_loadu_pd(p + 4), weight));
      s2 = _mm256_add_pd(s2, _mm256_mul_pd(_mm256_loadu_pd(p + 8), weight));
      s3 = _mm256_add_pd(s3, _mm256_mul_pd(_mm256_loadu_pd(p + 12), weight));
    }
    const __m128i lo = _mm_packus_epi32(limited(s0, factor, bias), limited(s1, factor, bias));
    const __m128i hi = _mm_packus_epi32(limited(s2, factor, bias), limited(s3, factor, bias));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), _mm_packus_epi16(lo, hi));
  }
  for (; b < n; ++b) {
    double sum = 0.0;
    for (const Tap* tap = taps; tap != taps + tap_count; ++tap)
      sum += rows[tap->row][tap->offset + b] * tap->weight;
    out[b] = filtered_byte(sum, kernel.factor, kernel.bias);
  }
}

}  // namespace

void convolve_rows_avx2(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                        size_t d, const ConvolutionKernel& kernel, size_t first_row,
                        size_t end_row) {
  const size_t kw = kernel.width, kh = kernel.height;
  const size_t stride = (w + kw - 1) * d;
  if (stride > kMaxCacheBytes / sizeof(double) / kh) {
    convolve_rows_scalar(source, target, w, h, d, kernel, first_row, end_row);
    return;
  }
  RowCache cache(source, w, h, d, kw, kh);
  if (!cache.ready()) {
    convolve_rows_scalar(source, target, w, h, d, kernel, first_row, end_row);
    return;
  }

  // The taps in visiting order: kernel column i, then row j. Zero weights
  // are left out: their products are +0 or -0, and adding either to a sum
  // that starts at +0 never changes it (byte values are finite).
  Tap taps[255];
  size_t tap_count = 0;
  for (size_t i = 0; i < kw; ++i) {
    for (size_t j = 0; j < kh; ++j) {
      const double weight = static_cast<double>(kernel.matrix[j * kw + i]);
      if (weight != 0.0) taps[tap_count++] = {j, i * d, weight};
    }
  }

  const double* rows[255];
  const size_t n = w * d;
  for (size_t y = first_row; y < end_row; ++y) {
    for (size_t j = 0; j < kh; ++j) rows[j] = cache.row(y + j);
    filter_row(rows, taps, tap_count, n, kernel, target + y * n);
  }
}

#else

void convolve_rows_avx2(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                        size_t d, const ConvolutionKernel& kernel, size_t first_row,
                        size_t end_row) {
  convolve_rows_scalar(source, target, w, h, d, kernel, first_row, end_row);
}

#endif

}  // namespace pixops::detail
