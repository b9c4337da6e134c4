// Fuzz target for polygon filling: crisp and smoothed fills of up to a dozen
// points, near the image or anywhere in the int range. The smoothed fill,
// which renders only what lands on the image, must give the pixels of
// rendering its whole canvas, wherever that is small enough to render.
#include "fuzz/fuzz_input.h"
#include "pixops/pixops.h"
#include "support/slow_references.h"

#include <algorithm>
#include <vector>

namespace {

// Canvases up to this many pixels are rendered whole to check the fill.
constexpr int64_t kReferencePixels = 300000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::ImagePtr image = in.image(40);
  std::vector<pixops::Point> points(in.below(13));
  for (pixops::Point& p : points) p = {in.coordinate(40), in.coordinate(40)};
  const unsigned colour = in.take<uint32_t>();
  const unsigned count = in.flag() ? static_cast<unsigned>(points.size()) : in.below(4);
  const pixops::Point* list = points.empty() || in.take<uint8_t>() == 0 ? nullptr : points.data();
  const unsigned used = std::min<unsigned>(count, static_cast<unsigned>(points.size()));

  if (in.flag()) {
    pixops::fill_polygon(image.get(), list, used, colour);
    return 0;
  }
  const bool checkable = fuzz::plain(image.get()) && image->d() >= 3 && list != nullptr &&
                         used >= 3 && used == points.size();
  fuzz::ImagePtr expected = checkable ? fuzz::copy_of(image.get()) : nullptr;
  pixops::fill_polygon_smooth(image.get(), list, used, colour);
  if (!expected) return 0;
  const slow::SmoothFrame frame = slow::smooth_frame(points);
  if (double(frame.canvas_w) * double(frame.canvas_h) > kReferencePixels) return 0;
  slow::smooth_polygon(expected.get(), points, colour);
  FUZZ_CHECK(fuzz::same(expected.get(), image.get()));
  return 0;
}
