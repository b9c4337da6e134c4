// Fuzz target for the resampling engine: rescale and the blur, the engine
// with kernels of any support (NaN, infinite, negative, huge) and in
// single-channel mode, its passes on raw buffers of exactly the size they
// claim, and the weight tables' invariants.
#include "fuzz/fuzz_input.h"
#include "pixops/pixops.h"
#include "pixops/resize_engine.h"
#include "resize_engine_internal.h"

#include <cmath>
#include <algorithm>

namespace {

using fuzz::checked;
using fuzz::Input;

// A triangle of any support radius.
class AnyFilter : public pixops::GenericFilter {
 public:
  explicit AnyFilter(double support) : GenericFilter(support) {}
  double evaluate(double x) const override {
    const double a = std::fabs(x);
    return a < width ? 1.0 - a / width : 0.0;
  }
};

double support(Input& in) {
  if (in.take<uint8_t>() < 200) return in.below(1000) / 100.0;
  return in.take<double>();
}

// A target size up to 96 a side, or one whose both sides are 2^24 or more,
// which cannot be allocated: a real but large image (a long, thin one, or
// thousands of pixels a side with a wide kernel) would only slow the search.
void target(Input& in, uint32_t* w, uint32_t* h) {
  *w = in.size(96);
  *h = in.size(96);
  if (*w > 96 || *h > 96) *w = *h = std::max({*w, *h, 1u << 24});
}

void check_tables(Input& in) {
  AnyFilter filter(support(in));
  const unsigned destination = in.size(200), source = in.size(200);
  if (destination > 4096 && destination <= INT32_MAX) return;
  if (source > 4096 && source <= INT32_MAX) return;
  pixops::ResampleWeights table(in.flag() ? &filter : nullptr, destination, source);
  if (table.line_length == 0) return;
  FUZZ_CHECK(table.line_length == destination && table.windows != nullptr);
  FUZZ_CHECK(table.window_size >= 1 && table.window_size <= source);
  for (unsigned i = 0; i < table.line_length; ++i) {
    const int left = table.left(i), right = table.right(i);
    FUZZ_CHECK(left >= 0 && right < static_cast<int>(source));
    if (left <= right) FUZZ_CHECK(static_cast<unsigned>(right - left + 1) <= table.window_size);
  }
}

void check_passes(Input& in) {
  AnyFilter filter(support(in));
  pixops::ResizeEngine engine(&filter);
  engine.set_single_channel(in.flag(), in.take<uint8_t>());
  const unsigned rows = in.below(17), from = in.below(65), to = in.below(129);
  const unsigned depth = in.below(6);
  // Exactly the bytes the pass may touch, so the sanitizer sees any more.
  const size_t in_bytes = size_t(rows) * from * depth, out_bytes = size_t(rows) * to * depth;
  std::unique_ptr<uint8_t[]> src(new uint8_t[in_bytes + 1]), dst(new uint8_t[out_bytes + 1]);
  // One byte ahead so the buffers end where the pass must stop.
  uint8_t* source = src.get() + 1;
  in.fill(source, in_bytes);
  if (in.flag())
    engine.horizontal_pass(source, rows, from, depth, dst.get() + 1, to);
  else
    engine.vertical_pass(source, rows, from, depth, dst.get() + 1, to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t op = in.take<uint8_t>() % 5;
  fuzz::ImagePtr image = in.image(48);
  uint32_t w = 0, h = 0;
  switch (op) {
    case 0: {
      target(in, &w, &h);
      fuzz::ImagePtr result = checked(pixops::rescale(image.get(), w, h, in.below(7)));
      if (result) FUZZ_CHECK(result->w() == int(w) && result->h() == int(h) && result->d() == image->d());
      break;
    }
    case 1: {
      const unsigned factor = in.size(64);
      fuzz::ImagePtr blurred = checked(pixops::resample_blur(image.get(), factor));
      if (!blurred) break;
      FUZZ_CHECK(blurred->w() == image->w() && blurred->h() == image->h());
      fuzz::ImagePtr copy = fuzz::copy_of(image.get());
      FUZZ_CHECK(pixops::resample_blur_in_place(copy.get(), factor));
      FUZZ_CHECK(fuzz::same(copy.get(), blurred.get()));
      break;
    }
    case 2: {
      AnyFilter filter(support(in));
      pixops::ResizeEngine engine(in.flag() ? &filter : nullptr);
      engine.set_single_channel(in.flag(), in.take<uint8_t>());
      target(in, &w, &h);
      fuzz::ImagePtr result = checked(engine.resize(image.get(), w, h));
      if (result) FUZZ_CHECK(result->w() == int(w) && result->h() == int(h));
      break;
    }
    case 3:
      check_tables(in);
      break;
    default:
      check_passes(in);
      break;
  }
  return 0;
}
