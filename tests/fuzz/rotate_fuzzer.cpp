// Fuzz target for rotation: the free rotation at any angle (NaN, infinite
// and huge included), the quarter turns and flips, whose round trips give
// the source back, and crop, whose result is the rectangle it names.
#include "fuzz/fuzz_input.h"
#include "pixops/pixops.h"

namespace {

using fuzz::checked;
using fuzz::Input;
using fuzz::same;

void check_free_rotation(Input& in, const Fl_RGB_Image* image) {
  const float angle = in.take<uint8_t>() < 200 ? in.number() * 180.0f : in.take<float>();
  fuzz::ImagePtr turned = checked(pixops::rotate(image, angle));
  if (!turned) return;
  // The frame holds the turned corners: never more than w + h (plus the
  // rounding outwards) a side.
  const int64_t reach = int64_t{image->w()} + image->h() + 2;
  FUZZ_CHECK(turned->d() == image->d() && turned->w() <= reach && turned->h() <= reach);
}

void check_turns(const Fl_RGB_Image* image) {
  fuzz::ImagePtr quarter = checked(pixops::rotate_90(image));
  fuzz::ImagePtr half = checked(pixops::rotate_180(image));
  fuzz::ImagePtr flipped = checked(pixops::flip_vertical(image));
  checked(pixops::rotate_270(image));
  checked(pixops::flip_horizontal(image));
  if (!quarter) return;
  FUZZ_CHECK(half && flipped);
  FUZZ_CHECK(same(checked(pixops::rotate_270(quarter.get())).get(), image));
  FUZZ_CHECK(same(checked(pixops::rotate_180(half.get())).get(), image));
  FUZZ_CHECK(same(checked(pixops::flip_horizontal(flipped.get())).get(), half.get()));
  fuzz::ImagePtr copy = fuzz::copy_of(image);
  FUZZ_CHECK(pixops::flip_vertical_in_place(copy.get()));
  FUZZ_CHECK(same(copy.get(), flipped.get()));
  FUZZ_CHECK(pixops::flip_horizontal_in_place(copy.get()));
  FUZZ_CHECK(same(copy.get(), half.get()));
}

void check_crop(Input& in, const Fl_RGB_Image* image) {
  const uint32_t x = in.size(48), y = in.size(48), w = in.size(48), h = in.size(48);
  fuzz::ImagePtr part = checked(pixops::crop(image, x, y, w, h));
  if (!part || w == 0 || h == 0) return;
  FUZZ_CHECK(part->w() == int(w) && part->h() == int(h) && part->d() == image->d());
  const size_t row = size_t(w) * image->d(), stride = size_t(image->w()) * image->d();
  for (uint32_t r = 0; r < h; ++r)
    FUZZ_CHECK(std::memcmp(fuzz::bytes_of(part.get()) + r * row,
                           fuzz::bytes_of(image) + (y + r) * stride + size_t(x) * image->d(),
                           row) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t op = in.take<uint8_t>() % 3;
  fuzz::ImagePtr image = in.image(40);
  if (op == 0) check_free_rotation(in, image.get());
  if (op == 1) check_turns(image.get());
  if (op == 2) check_crop(in, image.get());
  return 0;
}
