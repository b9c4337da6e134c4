// Fuzz target for line drawing: hard-edged, anti-aliased and thick lines,
// outlines and filled rectangles with end points near the image or anywhere
// in the int range. The two one-pixel lines, which walk only their part on
// the image, must blend exactly the pixels the whole walk blends, wherever
// the whole walk is short enough to take.
#include "draw_line_internal.h"
#include "fuzz/fuzz_input.h"
#include "pixops/pixops.h"
#include "support/slow_references.h"

namespace {

using fuzz::Input;

constexpr uint64_t kReferenceSteps = uint64_t(1) << 17;

unsigned char* pixel(Fl_RGB_Image* image, int64_t x, int64_t y) {
  return reinterpret_cast<unsigned char*>(const_cast<char*>(image->data()[0])) +
         (size_t(y) * image->w() + size_t(x)) * image->d();
}

bool on(const Fl_RGB_Image* image, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < image->w() && y < image->h();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t op = in.take<uint8_t>() % 5;
  fuzz::ImagePtr image = in.image(32);
  const int x0 = in.coordinate(32), y0 = in.coordinate(32);
  const int x1 = in.coordinate(32), y1 = in.coordinate(32);
  const unsigned colour = in.take<uint32_t>();
  const bool checkable = fuzz::plain(image.get()) && (colour & 0xff) != 0 &&
                         slow::walk_length(x0, y0, x1, y1) <= kReferenceSteps;
  fuzz::ImagePtr expected = checkable ? fuzz::copy_of(image.get()) : nullptr;
  switch (op) {
    case 0:
      pixops::draw_line(image.get(), x0, y0, x1, y1, colour);
      if (!expected) break;
      // fill_rect blends one pixel with the same flat blend.
      slow::line_points(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
        if (on(expected.get(), x, y)) pixops::fill_rect(expected.get(), int(x), int(y), 1, 1, colour);
      });
      FUZZ_CHECK(fuzz::same(expected.get(), image.get()));
      break;
    case 1: {
      pixops::draw_line_aa(image.get(), x0, y0, x1, y1, colour);
      if (!expected) break;
      const pixops::detail::CoverageBlend blend(colour, expected->d());
      slow::aa_points(x0, y0, x1, y1, [&](int64_t x, int64_t y, float c) {
        if (c > 0.0f && on(expected.get(), x, y)) blend(pixel(expected.get(), x, y), c);
      });
      FUZZ_CHECK(fuzz::same(expected.get(), image.get()));
      break;
    }
    case 2:
      pixops::draw_thick_line(image.get(), x0, y0, x1, y1, in.take<uint8_t>() < 200 ? in.number() * 8 : in.take<float>(), colour);
      break;
    case 3:
      pixops::draw_rect(image.get(), x0, y0, x1, y1, colour);
      break;
    default:
      pixops::fill_rect(image.get(), x0, y0, x1, y1, colour);
      break;
  }
  return 0;
}
