// The resize cases the benchmarks share, each kernel's name in every
// implementation, the timed calls of pixops, libvips and OpenCV for a case,
// and how a libvips operation is run on bytes in memory. The caller sets each
// library's thread count.
#ifndef BENCH_RESIZE_CASES_H
#define BENCH_RESIZE_CASES_H

#include "pixops/pixops.h"
#include "pixops/resize_engine.h"

#include "timing.h"

#include <FL/Fl_Image.H>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace resize_cases {

using timing::Run;

enum class Kernel { lanczos3, bicubic, bilinear };

struct Case {
  const char* name;
  int width, height, depth, out_width, out_height;
  Kernel kernel;
};

const Case kCases[] = {
    {"RGB  down Lanczos-3", 3840, 2160, 3, 1920, 1080, Kernel::lanczos3},
    {"RGB  down bicubic", 3840, 2160, 3, 1920, 1080, Kernel::bicubic},
    {"RGB  down bilinear", 3840, 2160, 3, 1920, 1080, Kernel::bilinear},
    {"RGBA down Lanczos-3", 3840, 2160, 4, 1920, 1080, Kernel::lanczos3},
    {"RGBA down bicubic", 3840, 2160, 4, 1920, 1080, Kernel::bicubic},
    {"RGBA down bilinear", 3840, 2160, 4, 1920, 1080, Kernel::bilinear},
    {"RGB  up   Lanczos-3", 960, 540, 3, 3840, 2160, Kernel::lanczos3},
};

template <class Filter>
std::unique_ptr<pixops::GenericFilter> make_filter() {
  return std::make_unique<Filter>();
}

// Each implementation's name for a kernel, indexed by Kernel.
struct KernelNames {
  unsigned pixops_filter;
  std::unique_ptr<pixops::GenericFilter> (*make)();
  int pillow;  // Image.Resampling: LANCZOS 1, BILINEAR 2, BICUBIC 3
  VipsKernel vips;
  int opencv;
};
const KernelNames kKernelNames[] = {
    {pixops::lanczos3, make_filter<pixops::Lanczos3Filter>, 1, VIPS_KERNEL_LANCZOS3,
     cv::INTER_LANCZOS4},
    {pixops::bicubic, make_filter<pixops::BicubicFilter>, 3, VIPS_KERNEL_MITCHELL,
     cv::INTER_CUBIC},
    {pixops::bilinear, make_filter<pixops::BilinearFilter>, 2, VIPS_KERNEL_LINEAR,
     cv::INTER_LINEAR},
};

inline const KernelNames& names_of(Kernel k) { return kKernelNames[static_cast<int>(k)]; }

inline Run ours(const Fl_RGB_Image* image, const Case& c) {
  return [image, c] {
    Fl_RGB_Image* out =
        pixops::rescale(image, c.out_width, c.out_height, names_of(c.kernel).pixops_filter);
    if (out == nullptr) std::abort();
    delete out;
  };
}

// A libvips operation(in, &out) on bytes in memory, its result written back
// to memory, as a pipeline would be used; a failure ends the benchmark.
template <typename Operation>
Run vips_on(const std::vector<unsigned char>& bytes, int width, int height, int depth,
            Operation operation) {
  return [&bytes, width, height, depth, operation] {
    VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, depth,
                                               VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    if (operation(in, &out) != 0) {
      std::fprintf(stderr, "vips: %s\n", vips_error_buffer());
      std::exit(1);
    }
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(out, &size);
    if (pixels == nullptr) std::exit(1);
    g_free(pixels);
    g_object_unref(out);
    g_object_unref(in);
  };
}

inline Run libvips(const std::vector<unsigned char>& bytes, const Case& c) {
  const VipsKernel kernel = names_of(c.kernel).vips;
  return vips_on(bytes, c.width, c.height, c.depth, [c, kernel](VipsImage* in, VipsImage** out) {
    return vips_resize(in, out, double(c.out_width) / c.width, "vscale",
                       double(c.out_height) / c.height, "kernel", kernel, nullptr);
  });
}

// OpenCV's resize does not widen its kernels when reducing (no prefiltering),
// so its reductions do less work than a filtered resize.
inline Run opencv(const std::vector<unsigned char>& bytes, const Case& c) {
  const int interpolation = names_of(c.kernel).opencv;
  return [&bytes, c, interpolation] {
    const cv::Mat in(c.height, c.width, CV_8UC(c.depth), const_cast<unsigned char*>(bytes.data()));
    cv::Mat out;
    cv::resize(in, out, cv::Size(c.out_width, c.out_height), 0, 0, interpolation);
  };
}

}  // namespace resize_cases

#endif
