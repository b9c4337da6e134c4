// Fuzz target for polygon filling: crisp and smoothed fills of up to a dozen
// points, near the image, anywhere in the int range, or a small polygon moved
// far from the origin. Neither fill may change a pixel away from the
// polygon's bounds. The smoothed fill, which renders only what the polygon
// reaches on the image, must give the pixels of rendering its whole canvas,
// wherever that is small enough to render.
#include "fuzz/fuzz_input.h"
#include "pixops/pixops.h"
#include "support/slow_references.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Canvases up to this many pixels are rendered whole to check the fill.
constexpr int64_t kReferencePixels = 300000;

int32_t moved(int32_t value, int64_t by) {
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value + by, INT_MIN), INT_MAX));
}

// Pixels [left, right] x [top, bottom] that a fill may change.
struct Box {
  int64_t left, top, right, bottom;
};

// The crisp fill: the points' bounds.
Box crisp_reach(const std::vector<pixops::Point>& points) {
  Box box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (const pixops::Point& p : points)
    box = {std::min<int64_t>(box.left, p.x), std::min<int64_t>(box.top, p.y),
           std::max<int64_t>(box.right, p.x), std::max<int64_t>(box.bottom, p.y)};
  return box;
}

// The smoothed fill: where the supersampled points land once the canvas is
// scaled down and placed one pixel up and left, give or take three pixels for
// the bilinear window. The points are scaled in single precision, so far from
// the origin they land only as near as floats allow.
Box smooth_reach(const std::vector<pixops::Point>& points) {
  const slow::SmoothFrame f = slow::smooth_frame(points);
  const Box b = crisp_reach(points);
  const auto land = [](int64_t value, int64_t origin, int64_t canvas, double margin) {
    const double scaled = double(int64_t(float(value - origin) * 1.8f));
    const double step = double(canvas) / double(int64_t(float(canvas) * 0.5555556f));
    return int64_t(std::floor(origin - 1 + (scaled + 0.5) / step - 0.5 + margin));
  };
  return {land(b.left, f.origin_x, f.canvas_w, -3), land(b.top, f.origin_y, f.canvas_h, -3),
          land(b.right, f.origin_x, f.canvas_w, 3), land(b.bottom, f.origin_y, f.canvas_h, 3)};
}

// True when every pixel outside `box` is as in `before`.
bool untouched_outside(const Fl_RGB_Image* before, const Fl_RGB_Image* after, const Box& box) {
  const size_t d = static_cast<size_t>(before->d());
  const unsigned char* a = fuzz::bytes_of(before);
  const unsigned char* b = fuzz::bytes_of(after);
  for (int64_t y = 0; y < before->h(); ++y) {
    for (int64_t x = 0; x < before->w(); ++x) {
      const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
      const size_t at = static_cast<size_t>(y * before->w() + x) * d;
      if (!inside && !std::equal(a + at, a + at + d, b + at)) return false;
    }
  }
  return true;
}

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
  const bool crisp = in.flag();
  if (in.take<uint8_t>() < 64) {
    // The polygon moved far away: its frame is huge, its own size small.
    const int64_t dx = in.take<int32_t>(), dy = in.take<int32_t>();
    for (pixops::Point& p : points) p = {moved(p.x, dx), moved(p.y, dy)};
  }

  const bool checkable = fuzz::plain(image.get()) && list != nullptr && used >= 3 && used == points.size();
  fuzz::ImagePtr before = checkable ? fuzz::copy_of(image.get()) : nullptr;
  if (crisp) {
    pixops::fill_polygon(image.get(), list, used, colour);
    if (before) FUZZ_CHECK(untouched_outside(before.get(), image.get(), crisp_reach(points)));
    return 0;
  }
  pixops::fill_polygon_smooth(image.get(), list, used, colour);
  if (!before || image->d() < 3) return 0;
  FUZZ_CHECK(untouched_outside(before.get(), image.get(), smooth_reach(points)));
  const slow::SmoothFrame frame = slow::smooth_frame(points);
  if (double(frame.canvas_w) * double(frame.canvas_h) > kReferencePixels) return 0;
  slow::smooth_polygon(before.get(), points, colour);
  FUZZ_CHECK(fuzz::same(before.get(), image.get()));
  return 0;
}
