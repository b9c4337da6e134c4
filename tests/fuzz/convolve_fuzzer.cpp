// Fuzz target for convolution and its kernels (records built by
// init_kernel, presets, and raw records with any sizes, counts, factors and
// weights) and for the neighbourhood difference filter. The copying forms
// keep alpha; the neighbourhood filter's two forms give the same pixels.
#include "fuzz/fuzz_input.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using fuzz::checked;
using fuzz::Input;

// check_convolution picks an entry with in.below(7), so that bound must change with the number of
// entries. The null entry is passed to kernel_preset like the others.
const char* const kNames[] = {"blur", "blurmore", "sharpen", "sharpenmore", "Blur", "", nullptr};

void check_convolution(Input& in, const Fl_RGB_Image* image) {
  // No one-byte field of the raw record in case 2 can exceed 255, so a count read from the input
  // never runs past this array.
  float weights[255];
  for (float& w : weights) w = in.number();
  pixops::ConvolutionKernel record{};
  pixops::ConvolutionKernel* preset = nullptr;
  const pixops::ConvolutionKernel* kernel = &record;
  switch (in.below(4)) {
    case 0:
      preset = pixops::kernel_preset(kNames[in.below(7)]);
      kernel = preset;
      break;
    case 1:
      pixops::init_kernel(&record, in.size(20), in.size(20), in.number(), in.number(), weights);
      break;
    case 2:
      // Braced initialisers are evaluated left to right, so input bytes reach the fields in
      // declaration order.
      record = {in.take<uint8_t>(), in.take<uint8_t>(), in.number(), in.number(),
                in.take<uint8_t>(), in.flag() ? weights : nullptr};
      break;
    default:
      kernel = nullptr;
      break;
  }
  fuzz::ImagePtr result = checked(pixops::convolve(image, kernel));
  if (result) {
    FUZZ_CHECK(result->w() == image->w() && result->h() == image->h() && result->d() == image->d());
    const int d = image->d();
    // Alpha is the last channel: at depth 4 the loop visits bytes 3, 7, 11 and so on.
    if (d == 2 || d == 4) {
      for (size_t p = d - 1; p < fuzz::byte_size(image); p += d)
        FUZZ_CHECK(fuzz::bytes_of(result.get())[p] == fuzz::bytes_of(image)[p]);
    }
    fuzz::ImagePtr copy = fuzz::copy_of(image);
    FUZZ_CHECK(pixops::convolve_in_place(copy.get(), kernel));
  }
  // A raw record may point at the stack array, which must not be deleted; any other matrix in the
  // record is a heap array to free here.
  if (kernel == &record && record.matrix != weights) delete[] record.matrix;
  // Outside case 0 preset is still null, so the call must accept that too.
  pixops::release_kernel(&preset);
}

void check_neighbourhood(Input& in, const Fl_RGB_Image* image) {
  const unsigned strength = in.size(64);
  // Now and then negative or beyond INT_MAX, without overflowing on the way.
  const int64_t wide = static_cast<int64_t>(static_cast<int32_t>(in.size(24))) - (in.flag() ? 3 : 0);
  const int margin = static_cast<int>(std::max<int64_t>(wide, INT_MIN));
  fuzz::ImagePtr result =
      checked(pixops::neighbourhood_difference(image, strength, static_cast<unsigned>(margin)));
  if (!result || margin < 0) return;
  fuzz::ImagePtr copy = fuzz::copy_of(image);
  FUZZ_CHECK(pixops::neighbourhood_difference_in_place(copy.get(), strength, margin));
  FUZZ_CHECK(fuzz::same(copy.get(), result.get()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const bool convolution = in.flag();
  // Filling the pixels does not advance the read position, so the arguments read later come from
  // the same bytes as the pixels.
  fuzz::ImagePtr image = in.image(convolution ? 24 : 40);
  if (convolution)
    check_convolution(in, image.get());
  else
    check_neighbourhood(in, image.get());
  return 0;
}
