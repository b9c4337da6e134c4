// Convolution kernels and the two convolution filters.
//
// A kernel is applied as a correlation anchored at (width / 2, height / 2);
// taps beyond an edge wrap to the opposite edge (the image is a torus). Each
// colour byte is the double-precision sum over kernel columns (outer) and
// kernel rows (inner), times factor plus bias, limited to 0..255 (NaN as 0)
// and truncated. Alpha is never filtered. The in-place form works column by
// column in the image's own buffer, so taps on pixels already visited read
// their new values.
#include "pixops/convolve_simd.h"
#include "pixops/cpu_features.h"
#include "pixops/image_core.h"
#include "pixops/pixops.h"

#include <cstddef>
#include <cstring>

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

// (x + offset) mod n in 0 .. n-1; offsets reach at most one kernel side.
inline size_t wrap(size_t x, ptrdiff_t offset, size_t n) {
  ptrdiff_t r = (static_cast<ptrdiff_t>(x) + offset) % static_cast<ptrdiff_t>(n);
  return static_cast<size_t>(r < 0 ? r + static_cast<ptrdiff_t>(n) : r);
}

// Visits every pixel column by column, computing each colour byte from `from`
// and storing it into `to` at once; with from == to this is the in-place form.
// The taps of the current column and row are looked up once per pixel.
void convolve_columns(const unsigned char* from, unsigned char* to, size_t w, size_t h, size_t d,
                      const ConvolutionKernel& k) {
  const size_t nc = static_cast<size_t>(detail::colour_channels(static_cast<int>(d)));
  const size_t kw = k.width, kh = k.height;
  size_t columns[255];
  size_t rows[255];
  for (size_t x = 0; x < w; ++x) {
    for (size_t i = 0; i < kw; ++i)
      columns[i] = wrap(x, static_cast<ptrdiff_t>(i) - static_cast<ptrdiff_t>(kw / 2), w) * d;
    for (size_t y = 0; y < h; ++y) {
      for (size_t j = 0; j < kh; ++j)
        rows[j] = wrap(y, static_cast<ptrdiff_t>(j) - static_cast<ptrdiff_t>(kh / 2), h) * w * d;
      unsigned char* out = to + (y * w + x) * d;
      for (size_t c = 0; c < nc; ++c) {
        double sum = 0.0;
        for (size_t i = 0; i < kw; ++i) {
          for (size_t j = 0; j < kh; ++j)
            sum += static_cast<double>(from[rows[j] + columns[i] + c]) *
                   static_cast<double>(k.matrix[j * kw + i]);
        }
        out[c] = detail::filtered_byte(sum, k.factor, k.bias);
      }
    }
  }
}

}  // namespace

void init_kernel(ConvolutionKernel* kernel, unsigned width, unsigned height, float factor,
                 float bias, const float* weights) {
  if (kernel == nullptr || weights == nullptr) return;
  if (width == 0 || height == 0 || width > 255 || height > 255 || width * height > 255) return;
  const unsigned count = width * height;
  kernel->width = static_cast<uint8_t>(width);
  kernel->height = static_cast<uint8_t>(height);
  kernel->factor = factor;
  kernel->bias = bias;
  kernel->count = static_cast<uint8_t>(count);
  kernel->matrix = new float[count];
  std::memcpy(kernel->matrix, weights, count * sizeof(float));
}

ConvolutionKernel* kernel_preset(const char* name) {
  ConvolutionKernel* kernel = new ConvolutionKernel{};
  if (name == nullptr) return kernel;
  for (const Preset& preset : kPresets) {
    if (std::strcmp(name, preset.name) != 0) continue;
    init_kernel(kernel, preset.width, preset.height, preset.factor, 0.0f, preset.weights);
    break;
  }
  return kernel;
}

void release_kernel(ConvolutionKernel** kernel) {
  if (kernel == nullptr || *kernel == nullptr) return;
  if ((*kernel)->count != 0 && (*kernel)->matrix != nullptr) delete[] (*kernel)->matrix;
  delete *kernel;
  *kernel = nullptr;
}

namespace {

Fl_RGB_Image* convolve_copy(const Fl_RGB_Image* image, const ConvolutionKernel* kernel,
                            bool allow_vector) {
  if (!detail::usable(image) || !usable_kernel(kernel)) return nullptr;
  const size_t w = image->w(), h = image->h(), d = image->d();
  unsigned char* buffer = detail::alloc_pixels(w, h, d);
  if (buffer == nullptr) return nullptr;
  const unsigned char* source = detail::pixels(image);
  const bool vector_done = allow_vector && detail::use_avx2() &&
                           detail::convolve_copy_avx2(source, buffer, w, h, d, *kernel);
  if (!vector_done) convolve_columns(source, buffer, w, h, d, *kernel);
  if (detail::has_alpha(static_cast<int>(d))) {
    for (size_t p = d - 1; p < w * h * d; p += d) buffer[p] = source[p];
  }
  return detail::wrap_owned(buffer, image->w(), image->h(), image->d());
}

}  // namespace

namespace detail {

Fl_RGB_Image* convolve_scalar(const Fl_RGB_Image* image, const ConvolutionKernel* kernel) {
  return convolve_copy(image, kernel, false);
}

}  // namespace detail

Fl_RGB_Image* convolve(const Fl_RGB_Image* image, const ConvolutionKernel* kernel) {
  return convolve_copy(image, kernel, true);
}

bool convolve_in_place(Fl_RGB_Image* image, const ConvolutionKernel* kernel) {
  if (!detail::usable(image) || !usable_kernel(kernel)) return false;
  unsigned char* buffer = detail::mutable_pixels(image);
  convolve_columns(buffer, buffer, image->w(), image->h(), image->d(), *kernel);
  return true;
}

}  // namespace pixops
