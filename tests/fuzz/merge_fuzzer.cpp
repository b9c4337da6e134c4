// Fuzz target for merging and the alpha operations: both blends on raw
// buffers of every depth, which for grey buffers visit only the covered
// rectangle and must give what blending the whole expanded buffer gives;
// the image merges with far positions, any opacity (NaN, subnormal, huge) and
// expanded frames; alpha maps and alpha scaling; expand_depth.
#include "fuzz/fuzz_input.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <vector>

namespace {

using fuzz::checked;
using fuzz::Input;

using Bytes = std::vector<unsigned char>;

// A raw buffer of exactly its claimed size.
struct Raw {
  unsigned w, h, d;
  std::unique_ptr<unsigned char[]> bytes;
  size_t size() const { return size_t(w) * h * d; }
};

Raw raw_buffer(Input& in) {
  Raw raw{in.below(41), in.below(41), in.below(6), nullptr};
  raw.bytes.reset(new unsigned char[raw.size() + 1]);
  in.fill(raw.bytes.get(), raw.size());
  return raw;
}

// The blend on a grey buffer the long way: the whole buffer expanded to RGB
// or RGBA, blended there and folded back.
Bytes blended_whole(const Raw& raw, const Fl_RGB_Image* source, int x, int y, float value,
                    bool subtract) {
  unsigned char* wide = nullptr;
  FUZZ_CHECK(pixops::expand_depth(&wide, raw.w, raw.h, raw.d + 2, raw.bytes.get(), raw.d));
  if (subtract)
    pixops::merge_subtract_buffer(wide, raw.w, raw.h, raw.d + 2, source, x, y, value);
  else
    pixops::merge_over_buffer(wide, raw.w, raw.h, raw.d + 2, source, x, y, value);
  Bytes folded(raw.size());
  for (size_t i = 0; i < size_t(raw.w) * raw.h; ++i) {
    const unsigned char* p = wide + i * (raw.d + 2);
    folded[i * raw.d] = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
    if (raw.d == 2) folded[i * 2 + 1] = p[3];
  }
  delete[] wide;
  return folded;
}

void check_buffer_blend(Input& in, const Fl_RGB_Image* source) {
  Raw raw = raw_buffer(in);
  const int x = in.coordinate(40), y = in.coordinate(40);
  const float value = in.number();
  const bool subtract = in.flag();
  const bool grey = (raw.d == 1 || raw.d == 2) && raw.w > 0 && raw.h > 0;
  const Bytes expected = grey ? blended_whole(raw, source, x, y, value, subtract) : Bytes();
  const bool done =
      subtract ? pixops::merge_subtract_buffer(raw.bytes.get(), raw.w, raw.h, raw.d, source, x, y, value)
               : pixops::merge_over_buffer(raw.bytes.get(), raw.w, raw.h, raw.d, source, x, y, value);
  if (grey && done) FUZZ_CHECK(Bytes(raw.bytes.get(), raw.bytes.get() + raw.size()) == expected);
}

void check_image_merges(Input& in, Fl_RGB_Image* first, const Fl_RGB_Image* second) {
  // Positions anywhere clip; an expanded frame reaches from the leftmost
  // position, so it is asked for only with positions near the images (a
  // real frame a million pixels wide would only slow the search down).
  const bool far = in.take<uint8_t>() > 230;
  auto position = [&] { return far ? in.take<int32_t>() : in.coordinate(40) % 64; };
  pixops::MergeOptions o{position(), position(), position(), position(), in.number(),
                         in.number(), static_cast<uint8_t>(far ? 0 : in.take<uint8_t>())};
  fuzz::ImagePtr merged = checked(pixops::merge(first, second, in.flag() ? &o : nullptr));
  if (merged) FUZZ_CHECK(merged->d() == 4);
  const int x = in.coordinate(40), y = in.coordinate(40);
  const float value = in.number();
  checked(pixops::merge_subtract(first, second, x, y, value));
  if (in.flag())
    pixops::merge_in_place(first, second, x, y, value);
  else
    pixops::merge_subtract_in_place(first, second, x, y, value);
}

void check_alpha(Input& in, Fl_RGB_Image* image) {
  const float factor = in.number();
  unsigned char* map = nullptr;
  const uint32_t n = pixops::alpha_map_from_image(&map, image, factor);
  FUZZ_CHECK((n == 0) == (map == nullptr));
  fuzz::ImagePtr mapped = checked(pixops::apply_alpha_map(image, map, in.flag() ? n : in.size(64)));
  if (mapped) FUZZ_CHECK(mapped->d() == 4);
  delete[] map;
  map = nullptr;
  // A side above 64 comes with both sides of 2^16 or more: a length beyond
  // 32 bits, refused, rather than a real map of hundreds of megabytes.
  uint32_t w = in.size(64), h = in.size(64);
  if (w > 64 || h > 64) w = h = std::max({w, h, 1u << 16});
  const uint32_t made = pixops::make_alpha_map(&map, w, h, in.take<uint8_t>());
  FUZZ_CHECK((made == 0) == (map == nullptr));
  if (made != 0) FUZZ_CHECK(uint64_t(made) == uint64_t(w) * h && (map[0] == 0 || map[0] == 255));
  delete[] map;
  checked(pixops::apply_alpha_factor(image, factor));
  pixops::apply_alpha_factor_in_place(image, factor);
  Raw raw = raw_buffer(in);
  unsigned char* wide = nullptr;
  const unsigned target = in.below(6);
  if (pixops::expand_depth(&wide, raw.w, raw.h, target, raw.bytes.get(), raw.d)) {
    // Every pixel of the expansion, alpha 255 where the source has none.
    for (size_t i = 0; i < size_t(raw.w) * raw.h; ++i) {
      const unsigned char* p = wide + i * target;
      FUZZ_CHECK(p[0] == p[1] && p[1] == p[2]);
      if (target == 4 && raw.d == 1) FUZZ_CHECK(p[3] == 255);
    }
  }
  delete[] wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t op = in.take<uint8_t>() % 3;
  fuzz::ImagePtr first = in.image(32);
  fuzz::ImagePtr second = in.image(32);
  if (op == 0) check_buffer_blend(in, second.get());
  if (op == 1) check_image_merges(in, first.get(), second.get());
  if (op == 2) check_alpha(in, first.get());
  return 0;
}
