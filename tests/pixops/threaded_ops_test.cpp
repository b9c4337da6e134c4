// Every operation that splits its rows over the thread pool gives the bytes
// of the one-thread run at 2, 3 and 8 threads, at every depth, on odd sizes.
// The band threshold is lowered so that even these small images are cut into
// bands of a few rows, which puts band edges everywhere a filter window,
// a turned row or a merge offset can reach.
#include "cpu_features_internal.h"
#include "parallel_internal.h"
#include "resize_engine_internal.h"

#include "pixops/pixops.h"
#include "pixops/resize_engine.h"

#include "support/test_images.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace pixops;
using namespace test_images;

namespace {

// An operation's whole output as bytes (empty where it refuses the input).
using Operation = std::function<Bytes(const Fl_RGB_Image&)>;

// One row of the test's table. The same operation runs four times on each image, once for the
// expected bytes and then at 2, 3 and 8 threads, so its output may depend on nothing but the
// image.
struct Case {
  const char* name;
  Operation run;
};

// Takes ownership of the operation's new image and frees it on return, after its bytes have been
// copied out. A null result becomes an empty vector, so a refusal is compared like any other
// output.
Bytes result_bytes(Fl_RGB_Image* image) {
  ImagePtr owned(image);
  return owned ? bytes_of(owned.get()) : Bytes();
}

// A copy of the input changed by an in-place operation.
Operation in_place(std::function<bool(Fl_RGB_Image*)> change) {
  // The callable is captured by value because the returned closure outlives this call and its
  // parameter.
  return [change](const Fl_RGB_Image& image) {
    // The test passes one image to every run, so the change is made to a fresh copy. Otherwise the
    // second run would start from pixels the first had already altered.
    ImagePtr copy = make_image(image.w(), image.h(), image.d(), bytes_of(&image));
    if (!change(copy.get())) return Bytes();
    return bytes_of(copy.get());
  };
}

// A raw buffer of `size` bytes made by make(&buffer); empty when it fails.
Bytes buffer_bytes(size_t size, const std::function<bool(unsigned char**)>& make) {
  // Stays null until make stores an array in it; on failure it is not looked at again.
  unsigned char* buffer = nullptr;
  if (!make(&buffer)) return Bytes();
  // From here the array is released with delete[], also if building the vector throws. The size
  // given by the caller must be the number of bytes make allocated, since that many are read.
  std::unique_ptr<unsigned char[]> owned(buffer);
  return Bytes(buffer, buffer + size);
}

// One factor is widened before multiplying, so the product is computed in size_t, not int.
size_t pixel_count(const Fl_RGB_Image& image) { return size_t(image.w()) * image.h(); }

// `side` scaled by percent, at least 1.
unsigned scaled(int side, unsigned percent) {
  // The division truncates: a side of 61 at 47 percent gives 2867 / 100 = 28. Small sides can
  // reach 0, which the next line raises to 1.
  const unsigned v = static_cast<unsigned>(side) * percent / 100;
  return v == 0 ? 1 : v;
}

Operation rescaled(unsigned width_percent, unsigned height_percent, unsigned filter) {
  return [=](const Fl_RGB_Image& image) {
    return result_bytes(rescale(&image, scaled(image.w(), width_percent),
                                scaled(image.h(), height_percent), filter));
  };
}

// Resizes on a named path instead of the one the library would pick, so the scalar code is run in
// bands whatever the processor offers.
template <class Kernel>
Operation resized_on_path(unsigned width_percent, unsigned height_percent,
                          detail::Path path, bool grey = false) {
  return [=](const Fl_RGB_Image& image) {
    // The engine is given a pointer to the kernel, so the kernel is declared first and destroyed
    // last. Both are local to the run, and no state is carried from one thread count to the next.
    Kernel kernel;
    ResizeEngine engine(&kernel);
    engine.set_single_channel(grey, 1);
    return result_bytes(detail::resize_on_path(engine, path, &image,
                                               scaled(image.w(), width_percent),
                                               scaled(image.h(), height_percent)));
  };
}

// One pass of the engine's public interface straight into a buffer.
Operation engine_pass(bool horizontal, unsigned percent) {
  return [=](const Fl_RGB_Image& image) {
    Lanczos3Filter kernel;
    ResizeEngine engine(&kernel);
    const unsigned w = image.w(), h = image.h(), d = image.d();
    // Only the axis being resampled changes. A 61x37 image at 65 percent horizontally becomes
    // 39x37, and at 140 percent vertically 61x51.
    const unsigned ow = horizontal ? scaled(w, percent) : w;
    const unsigned oh = horizontal ? h : scaled(h, percent);
    // The pass writes straight into this vector, so it must already have its full size.
    Bytes out(size_t(ow) * oh * d);
    const auto* in = reinterpret_cast<const uint8_t*>(image.data()[0]);
    if (horizontal) {
      engine.horizontal_pass(in, h, w, d, out.data(), ow);
    } else {
      // The first two sizes trade places compared with the horizontal call: the number of lines
      // comes first, here the columns, then the length that is resampled.
      engine.vertical_pass(in, w, h, d, out.data(), oh);
    }
    return out;
  };
}

Operation convolved(const char* preset) {
  return [preset](const Fl_RGB_Image& image) {
    ConvolutionKernel* kernel = kernel_preset(preset);
    Bytes out = result_bytes(convolve(&image, kernel));
    // Released only after convolve has used the kernel and the result has been copied into out.
    release_kernel(&kernel);
    return out;
  };
}

// A second, smaller picture to merge in.
ImagePtr overlay(int depth) { return make_pattern(23, 17, depth, 7); }

const unsigned char* ramp_table() {
  // Static, so the pointer handed out stays valid after the return. It has 256 entries, one for
  // each value a byte can take.
  static const Bytes table = pattern_bytes(256, 3);
  return table.data();
}

// The names appear in the failure messages, so each should identify its operation and settings.
std::vector<Case> all_cases() {
  using detail::Path;
  return {
      {"rescale box down", rescaled(47, 31, box)},
      {"rescale bilinear up", rescaled(170, 230, bilinear)},
      {"rescale bicubic wider, shorter", rescaled(140, 70, bicubic)},
      {"rescale lanczos3 narrower, taller", rescaled(60, 135, lanczos3)},
      {"rescale bspline width only", rescaled(77, 100, bspline)},
      {"rescale lanczos3 height only", rescaled(100, 160, lanczos3)},
      {"resize scalar down", resized_on_path<Lanczos3Filter>(45, 55, Path::scalar)},
      {"resize scalar up", resized_on_path<BicubicFilter>(150, 210, Path::scalar)},
      {"resize grey down",
       resized_on_path<Lanczos3Filter>(45, 55, detail::active_path(), true)},
      {"resize grey up",
       resized_on_path<BSplineFilter>(180, 120, detail::active_path(), true)},
      {"horizontal pass", engine_pass(true, 65)},
      {"vertical pass", engine_pass(false, 140)},
      {"resample_blur", [](const Fl_RGB_Image& i) { return result_bytes(resample_blur(&i, 3)); }},
      {"resample_blur_in_place",
       in_place([](Fl_RGB_Image* i) { return resample_blur_in_place(i, 4); })},
      {"convolve blur", convolved("blur")},
      {"convolve blurmore", convolved("blurmore")},
      {"convolve sharpenmore", convolved("sharpenmore")},
      {"neighbourhood_difference",
       [](const Fl_RGB_Image& i) { return result_bytes(neighbourhood_difference(&i, 11, 5)); }},
      {"neighbourhood_difference_in_place",
       in_place([](Fl_RGB_Image* i) { return neighbourhood_difference_in_place(i, 6, 4); })},
      {"build_neighbourhood",
       [](const Fl_RGB_Image& i) {
         return buffer_bytes(pixel_count(i) * i.d(), [&i](unsigned char** out) {
           return build_neighbourhood(out, reinterpret_cast<const unsigned char*>(i.data()[0]),
                                      i.w(), i.h(), i.d(), 7);
         });
       }},
      {"rotate 30", [](const Fl_RGB_Image& i) { return result_bytes(rotate(&i, 30.0f)); }},
      {"rotate -123.4", [](const Fl_RGB_Image& i) { return result_bytes(rotate(&i, -123.4f)); }},
      {"apply_lut",
       [](const Fl_RGB_Image& i) { return result_bytes(apply_lut(&i, ramp_table())); }},
      {"apply_lut_in_place",
       in_place([](Fl_RGB_Image* i) { return apply_lut_in_place(i, ramp_table()); })},
      {"apply_gamma", [](const Fl_RGB_Image& i) { return result_bytes(apply_gamma(&i, 1.7)); }},
      {"adjust_contrast_in_place",
       in_place([](Fl_RGB_Image* i) { return adjust_contrast_in_place(i, 35.0); })},
      {"invert", [](const Fl_RGB_Image& i) { return result_bytes(invert(&i)); }},
      {"invert_in_place", in_place(invert_in_place)},
      {"flip_vertical", [](const Fl_RGB_Image& i) { return result_bytes(flip_vertical(&i)); }},
      {"flip_vertical_in_place", in_place(flip_vertical_in_place)},
      {"flip_horizontal", [](const Fl_RGB_Image& i) { return result_bytes(flip_horizontal(&i)); }},
      {"flip_horizontal_in_place", in_place(flip_horizontal_in_place)},
      {"rotate_90", [](const Fl_RGB_Image& i) { return result_bytes(rotate_90(&i)); }},
      {"rotate_180", [](const Fl_RGB_Image& i) { return result_bytes(rotate_180(&i)); }},
      {"rotate_270", [](const Fl_RGB_Image& i) { return result_bytes(rotate_270(&i)); }},
      {"alpha_map_from_image",
       [](const Fl_RGB_Image& i) {
         return buffer_bytes(pixel_count(i), [&i](unsigned char** out) {
           // The function returns a number, not a bool; nonzero counts as success.
           return alpha_map_from_image(out, &i, 0.7f) != 0;
         });
       }},
      {"apply_alpha_factor",
       [](const Fl_RGB_Image& i) { return result_bytes(apply_alpha_factor(&i, 0.6f)); }},
      {"apply_alpha_map",
       [](const Fl_RGB_Image& i) {
         const Bytes map = pattern_bytes(pixel_count(i), 5);
         return result_bytes(apply_alpha_map(&i, map.data(), static_cast<uint32_t>(map.size())));
       }},
      {"apply_alpha_factor_in_place",
       in_place([](Fl_RGB_Image* i) { return apply_alpha_factor_in_place(i, 0.45f); })},
      {"expand_depth",
       [](const Fl_RGB_Image& i) {
         // The output has four bytes per pixel whatever the depth of the input.
         return buffer_bytes(pixel_count(i) * 4, [&i](unsigned char** out) {
           return expand_depth(out, i.w(), i.h(), 4,
                               reinterpret_cast<const unsigned char*>(i.data()[0]), i.d());
         });
       }},
      {"merge expanded",
       [](const Fl_RGB_Image& i) {
         const ImagePtr top = overlay(i.d());
         const MergeOptions options{3, -2, -5, 9, 0.8f, 0.55f, 1};
         return result_bytes(merge(&i, top.get(), &options));
       }},
      {"merge_in_place", in_place([](Fl_RGB_Image* i) {
         // This overlay has depth 4 at every image depth, while the plain merge above uses the
         // image's own.
         const ImagePtr top = overlay(4);
         return merge_in_place(i, top.get(), 5, 3, 0.7f);
       })},
      {"merge_subtract",
       [](const Fl_RGB_Image& i) {
         const ImagePtr top = overlay(i.d());
         return result_bytes(merge_subtract(&i, top.get(), -4, 6, 0.9f));
       }},
      {"merge_subtract_in_place", in_place([](Fl_RGB_Image* i) {
         const ImagePtr top = overlay(3);
         return merge_subtract_in_place(i, top.get(), 11, -3, 1.3f);
       })},
  };
}

struct Size {
  int width, height;
};

}  // namespace

TEST(ThreadedOps, EveryThreadCountGivesTheOneThreadBytes) {
  const unsigned saved = threads();
  detail::set_min_band_work(1);
  // None of the heights 37, 203 and 19 divides evenly by 2, 3 or 8, so an equal split always
  // leaves rows over. The last two sizes swap tall for wide.
  const Size sizes[] = {{61, 37}, {19, 203}, {203, 19}};
  for (const Case& c : all_cases()) {
    for (const Size& size : sizes) {
      for (int depth = 1; depth <= 4; ++depth) {
        const ImagePtr image = make_pattern(size.width, size.height, depth, 11);
        // Needed for every image, because the loop below leaves the count at 8.
        set_threads(1);
        const Bytes expected = c.run(*image);
        for (unsigned n : {2u, 3u, 8u}) {
          set_threads(n);
          // Comparing inside EXPECT_TRUE keeps whole byte vectors out of the failure message.
          // Unlike an ASSERT, a failed EXPECT does not leave the test, so the settings below are
          // still put back.
          EXPECT_TRUE(c.run(*image) == expected)
              << c.name << ", " << size.width << "x" << size.height << "x" << depth << ", " << n
              << " threads";
        }
      }
    }
  }
  set_threads(saved);
  detail::set_min_band_work(0);
}
