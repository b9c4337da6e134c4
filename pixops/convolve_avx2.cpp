// AVX2 path of the copying convolution.
//
// Each source row is converted once to doubles and padded on both sides with
// the pixels that wrap around, so every tap of every byte is a plain load.
// Four 4-lane accumulators hold 16 adjacent bytes of an output row (colour
// and alpha alike; the caller restores alpha). Every lane adds its products
// in the scalar order, kernel columns outer and rows inner, without fused
// multiply-add, so the sums are the scalar ones bit for bit.
#include "convolve_internal.h"

#include <cstdint>
#include <vector>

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
        stride_((w + kw - 1) * d), slots_(kh * stride_), slot_row_(kh, SIZE_MAX) {}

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
  std::vector<double> slots_;
  std::vector<size_t> slot_row_;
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
void filter_row(const double* const* rows, const std::vector<Tap>& taps, size_t n,
                const ConvolutionKernel& kernel, unsigned char* out) {
  const __m256d factor = _mm256_set1_pd(static_cast<double>(kernel.factor));
  const __m256d bias = _mm256_set1_pd(static_cast<double>(kernel.bias));
  size_t b = 0;
  for (; b + 16 <= n; b += 16) {
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    for (const Tap& tap : taps) {
      const double* p = rows[tap.row] + tap.offset + b;
      const __m256d weight = _mm256_broadcast_sd(&tap.weight);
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
    for (const Tap& tap : taps) sum += rows[tap.row][tap.offset + b] * tap.weight;
    out[b] = filtered_byte(sum, kernel.factor, kernel.bias);
  }
}

}  // namespace

bool convolve_copy_avx2(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                        size_t d, const ConvolutionKernel& kernel) {
  const size_t kw = kernel.width, kh = kernel.height;
  const size_t stride = (w + kw - 1) * d;
  if (stride > kMaxCacheBytes / sizeof(double) / kh) return false;

  // The taps in visiting order: kernel column i, then row j. Zero weights
  // are left out: their products are +0 or -0, and adding either to a sum
  // that starts at +0 never changes it (byte values are finite).
  std::vector<Tap> taps;
  for (size_t i = 0; i < kw; ++i) {
    for (size_t j = 0; j < kh; ++j) {
      const double weight = static_cast<double>(kernel.matrix[j * kw + i]);
      if (weight != 0.0) taps.push_back({j, i * d, weight});
    }
  }

  RowCache cache(source, w, h, d, kw, kh);
  std::vector<const double*> rows(kh);
  const size_t n = w * d;
  for (size_t y = 0; y < h; ++y) {
    for (size_t j = 0; j < kh; ++j) rows[j] = cache.row(y + j);
    filter_row(rows.data(), taps, n, kernel, target + y * n);
  }
  return true;
}

#else

bool convolve_copy_avx2(const unsigned char*, unsigned char*, size_t, size_t, size_t,
                        const ConvolutionKernel&) {
  return false;
}

#endif

}  // namespace pixops::detail
