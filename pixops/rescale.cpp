// Rescaling with a chosen kernel, and the shrink-and-enlarge blur. Each call
// makes its own kernels and engines and keeps nothing afterwards.
#include "image_core_internal.h"
#include "pixops/pixops.h"
#include "pixops/resize_engine.h"

#include <FL/Fl_Image.H>

#include <cstring>
#include <memory>

namespace pixops {

namespace {

// Null when memory runs out; the engine refuses a null kernel.
template <class Kernel>
std::unique_ptr<GenericFilter> make_kernel() {
  return detail::new_object<Kernel>();
}

// Indexed by ResampleFilter.
std::unique_ptr<GenericFilter> (*const kKernelMakers[])() = {
    make_kernel<BoxFilter>,      make_kernel<BilinearFilter>, make_kernel<BicubicFilter>,
    make_kernel<Lanczos3Filter>, make_kernel<BSplineFilter>,
};

}  // namespace

Fl_RGB_Image* rescale(const Fl_RGB_Image* image, unsigned width, unsigned height, unsigned filter) {
  if (width == 0 || height == 0 || image == nullptr) return nullptr;
  if (filter >= sizeof kKernelMakers / sizeof kKernelMakers[0]) return nullptr;
  const std::unique_ptr<GenericFilter> kernel = kKernelMakers[filter]();
  ResizeEngine engine(kernel.get());
  return engine.resize(image, width, height);
}

// The blur: shrink by `factor` with the bilinear kernel (a side shorter than
// the factor becomes 10 pixels instead), then enlarge back with the B-spline.
Fl_RGB_Image* resample_blur(const Fl_RGB_Image* image, unsigned factor) {
  if (image == nullptr) return nullptr;
  const unsigned f = factor == 0 ? 1 : factor;
  const unsigned width = static_cast<unsigned>(image->w());
  const unsigned height = static_cast<unsigned>(image->h());
  const unsigned small_width = width >= f ? width / f : 10;
  const unsigned small_height = height >= f ? height / f : 10;

  BilinearFilter shrink_kernel;
  ResizeEngine shrink(&shrink_kernel);
  std::unique_ptr<Fl_RGB_Image> small(shrink.resize(image, small_width, small_height));
  if (!small) return nullptr;
  BSplineFilter enlarge_kernel;
  ResizeEngine enlarge(&enlarge_kernel);
  return enlarge.resize(small.get(), width, height);
}

bool resample_blur_in_place(Fl_RGB_Image* image, unsigned factor) {
  std::unique_ptr<Fl_RGB_Image> blurred(resample_blur(image, factor));
  if (!blurred) return false;
  std::memcpy(detail::mutable_pixels(image), detail::pixels(blurred.get()),
              detail::image_bytes(image));
  image->uncache();
  return true;
}

}  // namespace pixops
