// Convolution kernels and the two convolution filters.
//
// A kernel is applied as a correlation anchored at (width / 2, height / 2);
// taps beyond an edge wrap to the opposite edge (the image is a torus). Each
// colour byte is the double-precision sum over kernel columns (outer) and
// kernel rows (inner), times factor plus bias, limited to 0..255 (NaN as 0)
// and truncated. Alpha is never filtered. The in-place form works column by
// column in the image's own buffer, so taps on pixels already visited read
// their new values; that chain keeps it on one thread, while the copying form
// splits its rows over the thread pool.
#include "convolve_internal.h"
#include "paths_internal.h"
#include "image_core_internal.h"
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace pixops {

namespace {

struct Preset {
  const char* name;
  uint8_t width;
  uint8_t height;
  float factor;
  const float* weights;
};

const float kBlur[] = {0, 0.2f, 0, 0.2f, 0.4f, 0.2f, 0, 0.2f, 0};
const float kBlurMore[] = {0, 0, 1, 0, 0, 0, 1, 2, 1, 0, 1, 2, 4, 2, 1, 0, 1, 2, 1, 0, 0, 0, 1, 0, 0};
const float kSharpen[] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
const float kSharpenMore[] = {-1, -1, -1, -1, 9, -1, -1, -1, -1};

const Preset kPresets[] = {
    {"blur", 3, 3, 0.8f, kBlur},
    {"blurmore", 5, 5, 0.05f, kBlurMore},
    {"sharpen", 3, 3, 1.0f, kSharpen},
    {"sharpenmore", 3, 3, 1.0f, kSharpenMore},
};

bool usable_kernel(const ConvolutionKernel* kernel) {
  return kernel != nullptr && kernel->width != 0 && kernel->height != 0 &&
         kernel->matrix != nullptr && kernel->count == kernel->width * kernel->height;
}

// (x + offset) mod n in 0 .. n-1; the division only for taps beyond an edge.
inline size_t wrap(size_t x, ptrdiff_t offset, size_t n) {
  const ptrdiff_t side = static_cast<ptrdiff_t>(n);
  ptrdiff_t r = static_cast<ptrdiff_t>(x) + offset;
  if (r >= 0 && r < side) return static_cast<size_t>(r);
  r %= side;
  return static_cast<size_t>(r < 0 ? r + side : r);
}

// Wrapped byte offsets of the kernel's columns around x and rows around y.
struct Taps {
  size_t columns[255];
  size_t rows[255];

  void at_column(size_t x, size_t w, size_t d, const ConvolutionKernel& k) {
    const ptrdiff_t lead = k.width / 2;
    for (ptrdiff_t i = 0; i < k.width; ++i) columns[i] = wrap(x, i - lead, w) * d;
  }
  void at_row(size_t y, size_t h, size_t stride, const ConvolutionKernel& k) {
    const ptrdiff_t lead = k.height / 2;
    for (ptrdiff_t j = 0; j < k.height; ++j) rows[j] = wrap(y, j - lead, h) * stride;
  }
};

// The colour bytes of one pixel from the buffer `from` as it is now. Up to
// four channels' sums run side by side, each in its own tap order.
inline void filter_pixel(const unsigned char* from, unsigned char* out, const Taps& taps,
                         size_t nc, const ConvolutionKernel& k) {
  for (size_t first = 0; first < nc; first += 4) {
    const size_t n = nc - first < 4 ? nc - first : 4;
    double sums[4] = {0.0, 0.0, 0.0, 0.0};
    for (size_t i = 0; i < k.width; ++i) {
      for (size_t j = 0; j < k.height; ++j) {
        const double weight = static_cast<double>(k.matrix[j * k.width + i]);
        const unsigned char* tap = from + taps.rows[j] + taps.columns[i] + first;
        for (size_t c = 0; c < n; ++c) sums[c] += static_cast<double>(tap[c]) * weight;
      }
    }
    for (size_t c = 0; c < n; ++c)
      out[first + c] = detail::filtered_byte(sums[c], k.factor, k.bias);
  }
}

// The in-place form: every pixel column by column, each result stored at
// once, so later taps on visited pixels read the new values.
void convolve_columns(unsigned char* buffer, size_t w, size_t h, size_t d,
                      const ConvolutionKernel& k) {
  const size_t nc = static_cast<size_t>(detail::colour_channels(static_cast<int>(d)));
  Taps taps;
  for (size_t x = 0; x < w; ++x) {
    taps.at_column(x, w, d, k);
    for (size_t y = 0; y < h; ++y) {
      taps.at_row(y, h, w * d, k);
      filter_pixel(buffer, buffer + (y * w + x) * d, taps, nc, k);
    }
  }
}

Fl_RGB_Image* convolve_copy(const Fl_RGB_Image* image, const ConvolutionKernel* kernel,
                            detail::Path path) {
  if (!detail::usable(image) || !usable_kernel(kernel)) return nullptr;
  const size_t w = image->w(), h = image->h(), d = image->d();
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(w, h, d);
  if (!buffer) return nullptr;
  const unsigned char* source = detail::pixels(image);
  unsigned char* out = buffer.get();
  const size_t row_work = w * d * kernel->count;
  // The bands give no result when worker threads or their memory run out.
  const bool done = detail::or_failure(false, [&] {
    detail::for_each_band(h, row_work, [=](size_t first, size_t end) {
      detail::convolve_rows_on_path(path, source, out, w, h, d, *kernel, first, end);
      if (!detail::has_alpha(static_cast<int>(d))) return;
      // Locals, which the byte stores cannot alias.
      unsigned char* const to = out;
      const unsigned char* const from = source;
      const size_t last = end * w * d;
      for (size_t p = first * w * d + d - 1; p < last; p += d) to[p] = from[p];
    });
    return true;
  });
  if (!done) return nullptr;
  return detail::wrap_owned(std::move(buffer), image->w(), image->h(), image->d());
}

}  // namespace

void init_kernel(ConvolutionKernel* kernel, unsigned width, unsigned height, float factor,
                 float bias, const float* weights) {
  if (kernel == nullptr || weights == nullptr) return;
  if (width == 0 || height == 0 || width > 255 || height > 255 || width * height > 255) return;
  const unsigned count = width * height;
  std::unique_ptr<float[]> matrix = detail::new_array<float>(count);
  if (!matrix) return;
  std::memcpy(matrix.get(), weights, count * sizeof(float));
  kernel->width = static_cast<uint8_t>(width);
  kernel->height = static_cast<uint8_t>(height);
  kernel->factor = factor;
  kernel->bias = bias;
  kernel->count = static_cast<uint8_t>(count);
  kernel->matrix = matrix.release();
}

ConvolutionKernel* kernel_preset(const char* name) {
  std::unique_ptr<ConvolutionKernel> kernel = detail::new_object<ConvolutionKernel>();
  if (!kernel || name == nullptr) return kernel.release();
  for (const Preset& preset : kPresets) {
    if (std::strcmp(name, preset.name) != 0) continue;
    init_kernel(kernel.get(), preset.width, preset.height, preset.factor, 0.0f, preset.weights);
    break;
  }
  return kernel.release();
}

void release_kernel(ConvolutionKernel** kernel) {
  if (kernel == nullptr || *kernel == nullptr) return;
  if ((*kernel)->count != 0 && (*kernel)->matrix != nullptr) delete[] (*kernel)->matrix;
  delete *kernel;
  *kernel = nullptr;
}

namespace {

// w = m * 2^e with m odd (w finite and not 0).
void split_weight(float w, int64_t* m, int* e) {
  int exponent = 0;
  const double fraction = std::frexp(static_cast<double>(w), &exponent);
  int64_t mantissa = static_cast<int64_t>(std::ldexp(fraction, 24));  // exact: 24 bits at most
  exponent -= 24;
  while (mantissa % 2 == 0) {
    mantissa /= 2;
    ++exponent;
  }
  *m = mantissa;
  *e = exponent;
}

// The largest sum of |byte * step| the integer form may meet: its 16-bit
// lanes hold every partial sum.
constexpr int64_t kIntegerBound = 32767;

// Sets the plan's integer form where the taps allow it.
void plan_integer_form(const ConvolutionKernel& kernel, detail::ConvolutionPlan* plan) {
  plan->integer = false;
  plan->whole = false;
  int64_t mantissas[255];
  int exponents[255];
  int lowest = 0;
  for (size_t t = 0; t < plan->tap_count; ++t) {
    const float w = static_cast<float>(plan->taps[t].weight);
    if (!std::isfinite(w)) return;
    split_weight(w, &mantissas[t], &exponents[t]);
    if (t == 0 || exponents[t] < lowest) lowest = exponents[t];
  }
  int64_t reach = 0;  // the largest |s| an integer sum may reach
  for (size_t t = 0; t < plan->tap_count; ++t) {
    const int shift = exponents[t] - lowest;
    if (shift > 15) return;
    const int64_t step = mantissas[t] * (int64_t{1} << shift);
    reach += 255 * (step < 0 ? -step : step);
    if (reach > kIntegerBound) return;
    plan->taps[t].step = static_cast<int16_t>(step);
  }
  plan->integer = true;
  plan->scale = std::ldexp(static_cast<double>(kernel.factor), lowest);
  // Whole numbers keep s * scale + bias exact, in doubles and in 16 bits alike.
  const double bias = static_cast<double>(kernel.bias);
  const double limit = static_cast<double>(kIntegerBound);
  plan->whole = plan->scale == std::trunc(plan->scale) && bias == std::trunc(bias) &&
                std::fabs(plan->scale) <= limit &&
                std::fabs(plan->scale) * static_cast<double>(reach) + std::fabs(bias) <= limit;
  if (plan->whole) {
    plan->whole_scale = static_cast<int16_t>(plan->scale);
    plan->whole_bias = static_cast<int16_t>(bias);
  }
}

}  // namespace

namespace detail {

void plan_convolution(const ConvolutionKernel& kernel, size_t depth, ConvolutionPlan* plan) {
  // Zero weights are left out: their products are +0 or -0, and adding
  // either to a sum that starts at +0 never changes it (bytes are finite).
  plan->tap_count = 0;
  for (size_t i = 0; i < kernel.width; ++i) {
    for (size_t j = 0; j < kernel.height; ++j) {
      const float weight = kernel.matrix[j * kernel.width + i];
      if (weight == 0.0f) continue;
      plan->taps[plan->tap_count++] = {j, i * depth, static_cast<double>(weight), 0};
    }
  }
  plan->width = kernel.width;
  plan->height = kernel.height;
  plan->factor = kernel.factor;
  plan->bias = kernel.bias;
  plan_integer_form(kernel, plan);
}

// The copying form reads only the source, so it may go row by row, which
// reads memory in order.
void convolve_rows_direct(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                          size_t d, const ConvolutionKernel& kernel, size_t first_row,
                          size_t end_row) {
  const size_t nc = static_cast<size_t>(colour_channels(static_cast<int>(d)));
  Taps taps;
  for (size_t y = first_row; y < end_row; ++y) {
    taps.at_row(y, h, w * d, kernel);
    for (size_t x = 0; x < w; ++x) {
      taps.at_column(x, w, d, kernel);
      filter_pixel(source, target + (y * w + x) * d, taps, nc, kernel);
    }
  }
}

void convolve_rows_scalar(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                          size_t d, const ConvolutionKernel& kernel, size_t first_row,
                          size_t end_row) {
  convolve_rows_with_engine(source, target, w, h, d, kernel, first_row, end_row);
}

const ConvolveKernels convolve_scalar = {convolve_rows_scalar};

namespace {
const PathTable<ConvolveKernels> convolve_paths = {&convolve_scalar, nullptr, &convolve_avx2};
}  // namespace

void convolve_rows_on_path(Path path, const unsigned char* source, unsigned char* target,
                           size_t w, size_t h, size_t d, const ConvolutionKernel& kernel,
                           size_t first_row, size_t end_row) {
  kernel_on_path(convolve_paths, &ConvolveKernels::convolve_rows, path)(source, target, w, h, d,
                                                                       kernel, first_row, end_row);
}

Fl_RGB_Image* convolve_on_path(Path path, const Fl_RGB_Image* image,
                               const ConvolutionKernel* kernel) {
  return convolve_copy(image, kernel, path);
}

}  // namespace detail

Fl_RGB_Image* convolve(const Fl_RGB_Image* image, const ConvolutionKernel* kernel) {
  return convolve_copy(image, kernel, detail::active_path());
}

bool convolve_in_place(Fl_RGB_Image* image, const ConvolutionKernel* kernel) {
  if (!detail::usable(image) || !usable_kernel(kernel)) return false;
  unsigned char* buffer = detail::mutable_pixels(image);
  convolve_columns(buffer, image->w(), image->h(), image->d(), *kernel);
  return true;
}

}  // namespace pixops
