// Polygon filling: a scanline fill with crisp edges and a smoothed fill that
// renders the polygon 1.8 times larger on a transparent canvas, scales it
// back with the bilinear kernel and lays it over the image.
//
// The scanline fill takes every row y exactly (no half-pixel offset): an edge
// from y_i to y_j crosses rows y_i < y <= y_j, so the top row of a polygon is
// not filled and its bottom row is. Crossings are sorted by their truncated
// values and taken in pairs; each span fills both of its end pixels.
#include "image_core_internal.h"
#include "paint_internal.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace pixops {

namespace {

using detail::Canvas;
using detail::FlatBlend;

struct Bounds {
  int64_t min_x, min_y, max_x, max_y;
};

Bounds bounds_of(const Point* points, unsigned count) {
  Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (unsigned i = 1; i < count; ++i) {
    b.min_x = std::min<int64_t>(b.min_x, points[i].x);
    b.min_y = std::min<int64_t>(b.min_y, points[i].y);
    b.max_x = std::max<int64_t>(b.max_x, points[i].x);
    b.max_y = std::max<int64_t>(b.max_y, points[i].y);
  }
  return b;
}

// Appends the x positions where the closed polygon's edges cross row y.
void row_crossings(const Point* points, unsigned count, double y, std::vector<double>* out) {
  for (unsigned j = 0, i = count - 1; j < count; i = j++) {
    const double yi = points[i].y;
    const double yj = points[j].y;
    if ((y > yi) == (y > yj)) continue;
    const double xi = points[i].x;
    const double xj = points[j].x;
    out->push_back((xj - xi) * ((y - yi) / (yj - yi)) + xi);
  }
}

// Fills the spans between pairs of crossings; both ends are included.
void fill_spans(const Canvas& canvas, const FlatBlend& blend, int64_t y,
                const std::vector<double>& crossings) {
  const double width = static_cast<double>(canvas.width());
  for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
    double x0 = crossings[k];
    double x1 = crossings[k + 1];
    if (x0 >= width) break;
    if (x1 <= 0.0) continue;
    if (x0 < 0.0) x0 = 0.0;
    if (x1 > width) x1 = width;
    for (int64_t j = static_cast<int64_t>(x0);
         static_cast<double>(j) <= x1 && j <= canvas.width() - 1; ++j)
      blend(canvas.at(j, y));
  }
}

void scan_fill(const Canvas& canvas, const Point* points, unsigned count, unsigned colour) {
  const FlatBlend blend(colour, canvas.depth());
  const Bounds b = bounds_of(points, count);
  // Rows outside (min_y, max_y] have no crossings.
  const int64_t first = std::max<int64_t>(b.min_y + 1, 0);
  const int64_t last = std::min<int64_t>(b.max_y, canvas.height() - 1);
  std::vector<double> crossings;
  for (int64_t y = first; y <= last; ++y) {
    row_crossings(points, count, static_cast<double>(y), &crossings);
    std::sort(crossings.begin(), crossings.end(), [](double p, double q) {
      return static_cast<int>(p) < static_cast<int>(q);
    });
    fill_spans(canvas, blend, y, crossings);
    crossings.clear();
  }
}

constexpr float kSupersample = 1.8f;
constexpr float kDownsample = 0.5555556f;

int64_t scaled_down(int64_t value, float factor) {
  return static_cast<int64_t>(static_cast<float>(value) * factor);
}

}  // namespace

void fill_polygon(Fl_RGB_Image* image, const Point* points, unsigned count, unsigned colour) {
  if (image == nullptr || points == nullptr || count < 3) return;
  if (image->w() > 0 && image->h() > 0) {
    const Canvas canvas(image);
    if (!canvas.valid()) return;
    if (detail::paints(colour)) scan_fill(canvas, points, count, colour);
  }
  image->uncache();
}

// The canvas starts one pixel left of and above the origin of the points'
// frame: for points with non-negative coordinates the frame is the image
// itself (canvas at (-1, -1)); when a coordinate is negative the frame starts
// at the smallest one, so the polygon lands exactly as the same polygon
// moved into non-negative coordinates would.
void fill_polygon_smooth(Fl_RGB_Image* image, const Point* points, unsigned count,
                         unsigned colour) {
  if (image == nullptr || points == nullptr || count < 3 || image->d() < 3 || image->d() > 4)
    return;
  if (!detail::packed(image)) return;
  const Bounds b = bounds_of(points, count);
  const int64_t origin_x = std::min<int64_t>(b.min_x, 0);
  const int64_t origin_y = std::min<int64_t>(b.min_y, 0);
  const int64_t place_x = origin_x - 1;
  const int64_t place_y = origin_y - 1;
  const int64_t frame_w = b.max_x - place_x;
  const int64_t frame_h = b.max_y - place_y;
  const int64_t canvas_w = scaled_down(frame_w, kSupersample);
  const int64_t canvas_h = scaled_down(frame_h, kSupersample);
  if (canvas_w <= 0 || canvas_h <= 0 || canvas_w > INT_MAX || canvas_h > INT_MAX) return;
  if (place_x < INT_MIN || place_y < INT_MIN) return;

  std::unique_ptr<Fl_RGB_Image> canvas(
      detail::new_owned(static_cast<int>(canvas_w), static_cast<int>(canvas_h), 4));
  if (!canvas) return;
  std::memset(detail::mutable_pixels(canvas.get()), 0, detail::image_bytes(canvas.get()));
  {
    std::vector<Point> scaled(count);
    for (unsigned i = 0; i < count; ++i) {
      scaled[i].x = static_cast<int32_t>(scaled_down(points[i].x - origin_x, kSupersample));
      scaled[i].y = static_cast<int32_t>(scaled_down(points[i].y - origin_y, kSupersample));
    }
    fill_polygon(canvas.get(), scaled.data(), count, colour);
  }

  std::unique_ptr<Fl_RGB_Image> small(
      rescale(canvas.get(), static_cast<unsigned>(scaled_down(canvas_w, kDownsample)),
              static_cast<unsigned>(scaled_down(canvas_h, kDownsample)), bilinear));
  if (!small) return;
  merge_over_buffer(detail::mutable_pixels(image), static_cast<unsigned>(image->w()),
                    static_cast<unsigned>(image->h()), static_cast<unsigned>(image->d()),
                    small.get(), static_cast<int>(place_x), static_cast<int>(place_y), 1.0f);
  image->uncache();
}

}  // namespace pixops
