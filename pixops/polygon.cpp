// Polygon filling: a scanline fill with crisp edges and a smoothed fill that
// renders the polygon 1.8 times larger on a transparent canvas, scales it
// back with the bilinear kernel and lays it over the image.
//
// The scanline fill takes every row y exactly (no half-pixel offset): an edge
// from y_i to y_j crosses rows y_i < y <= y_j, so the top row of a polygon is
// not filled and its bottom row is. Crossings are sorted by their truncated
// values and taken in pairs; each span fills both of its end pixels.
#include "draw_line_internal.h"
#include "image_core_internal.h"
#include "merge_blend_internal.h"
#include "pixops/pixops.h"
#include "pixops/resize_engine.h"
#include "resize_engine_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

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

// The crossings of one row: room for one per edge, allocated once per fill.
class Crossings {
 public:
  explicit Crossings(unsigned count) : x_(detail::new_array<double>(count)) {}
  bool ok() const { return x_ != nullptr; }

  // The x positions where the closed polygon's edges cross row y.
  void of_row(const Point* points, unsigned count, double y) {
    n_ = 0;
    for (unsigned j = 0, i = count - 1; j < count; i = j++) {
      const double yi = points[i].y;
      const double yj = points[j].y;
      if ((y > yi) == (y > yj)) continue;
      const double xi = points[i].x;
      const double xj = points[j].x;
      x_[n_++] = (xj - xi) * ((y - yi) / (yj - yi)) + xi;
    }
    std::sort(x_.get(), x_.get() + n_, [](double p, double q) {
      return static_cast<int>(p) < static_cast<int>(q);
    });
  }
  size_t size() const { return n_; }
  double operator[](size_t k) const { return x_[k]; }

 private:
  std::unique_ptr<double[]> x_;
  size_t n_ = 0;
};

// The part of a polygon's frame that is filled: the canvas holds columns
// [left, left + canvas width) and rows [top, top + canvas height) of a frame
// `width` x `height` pixels, which decides clipping. Pixels outside the part
// are never visited, and those inside get exactly the fill of the whole frame.
struct FillArea {
  const Canvas& canvas;
  int64_t left, top, width, height;
};

// Fills the spans between pairs of crossings; both ends are included.
void fill_spans(const FillArea& area, const FlatBlend& blend, int64_t y,
                const Crossings& crossings) {
  const double width = static_cast<double>(area.width);
  const int64_t first_column = area.left;
  const int64_t last_column = std::min(area.width, area.left + area.canvas.width()) - 1;
  for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
    double x0 = crossings[k];
    double x1 = crossings[k + 1];
    if (x0 >= width) break;
    if (x1 <= 0.0) continue;
    if (x0 < 0.0) x0 = 0.0;
    if (x1 > width) x1 = width;
    for (int64_t j = std::max(static_cast<int64_t>(x0), first_column);
         static_cast<double>(j) <= x1 && j <= last_column; ++j)
      blend(area.canvas.at(j - area.left, y - area.top));
  }
}

// False when the crossing list cannot be allocated (nothing is drawn then).
bool scan_fill(const FillArea& area, const Point* points, unsigned count, unsigned colour) {
  Crossings crossings(count);
  if (!crossings.ok()) return false;
  const FlatBlend blend(colour, area.canvas.depth());
  const Bounds b = bounds_of(points, count);
  // Rows outside (min_y, max_y] have no crossings.
  const int64_t first = std::max<int64_t>({b.min_y + 1, 0, area.top});
  const int64_t last =
      std::min<int64_t>({b.max_y, area.height - 1, area.top + area.canvas.height() - 1});
  for (int64_t y = first; y <= last; ++y) {
    crossings.of_row(points, count, static_cast<double>(y));
    fill_spans(area, blend, y, crossings);
  }
  return true;
}

constexpr float kSupersample = 1.8f;
constexpr float kDownsample = 0.5555556f;

int64_t scaled_down(int64_t value, float factor) {
  return static_cast<int64_t>(static_cast<float>(value) * factor);
}

// Sizes of the supersampled canvas and of its scaled-down image, and the
// columns [x0, x1) and rows [y0, y1) of the latter that land on the image.
struct SmoothSizes {
  int64_t canvas_w, canvas_h, small_w, small_h;
};
struct Visible {
  int64_t x0, x1, y0, y1;
};

// The over-merge of the scaled-down canvas at (left, top), which lies wholly
// on the image, as merge_over_buffer does it at opacity 1, except that a
// fully transparent pixel leaves the image's pixel alone: only what the
// polygon covers changes.
void lay_over(Fl_RGB_Image* image, const Fl_RGB_Image* small, int64_t left, int64_t top) {
  const size_t depth = static_cast<size_t>(image->d());
  const size_t stride = static_cast<size_t>(image->w()) * depth;
  const size_t width = static_cast<size_t>(small->w());
  const unsigned char* s = detail::pixels(small);
  for (size_t r = 0; r < static_cast<size_t>(small->h()); ++r) {
    unsigned char* c = detail::mutable_pixels(image) + (static_cast<size_t>(top) + r) * stride +
                       static_cast<size_t>(left) * depth;
    for (size_t i = 0; i < width; ++i, s += 4, c += depth)
      if (s[3] != 0) detail::blend_over(c, s, 1.0f, depth == 4, true);
  }
}

// The samples [first, end) of a side scaled from `canvas` down to `small`
// samples whose bilinear windows can reach canvas samples [low, high]; the
// others are transparent. Three samples to spare on each side.
void reach(int64_t low, int64_t high, int64_t canvas, int64_t small, int64_t* first, int64_t* end) {
  const double step = static_cast<double>(canvas) / static_cast<double>(small);
  *first = std::max<int64_t>(*first, static_cast<int64_t>(std::floor((low + 0.5) / step - 0.5)) - 3);
  *end = std::min<int64_t>(*end, static_cast<int64_t>(std::floor((high + 0.5) / step - 0.5)) + 4);
}

// Renders the part of the canvas that the visible pixels depend on, scales
// it down as rescale() would the whole canvas and lays the visible pixels
// over the image. False when memory runs out (the image is left alone).
bool draw_smoothed(Fl_RGB_Image* image, const Point* points, unsigned count, unsigned colour,
                   int64_t origin_x, int64_t origin_y, const SmoothSizes& size,
                   const Visible& v, int64_t place_x, int64_t place_y) {
  const BilinearFilter kernel;
  detail::ResizeWindow window;
  if (!window.plan(&kernel, static_cast<unsigned>(size.canvas_w),
                   static_cast<unsigned>(size.canvas_h), static_cast<unsigned>(size.small_w),
                   static_cast<unsigned>(size.small_h), static_cast<uint32_t>(v.x0),
                   static_cast<uint32_t>(v.x1), static_cast<uint32_t>(v.y0),
                   static_cast<uint32_t>(v.y1)))
    return false;
  std::unique_ptr<Fl_RGB_Image> region(
      detail::new_owned(window.right() - window.left() + 1, window.bottom() - window.top() + 1, 4));
  std::unique_ptr<Point[]> scaled = detail::new_array<Point>(count);
  if (!region || !scaled) return false;
  std::memset(detail::mutable_pixels(region.get()), 0, detail::image_bytes(region.get()));
  for (unsigned i = 0; i < count; ++i) {
    scaled[i].x = static_cast<int32_t>(scaled_down(points[i].x - origin_x, kSupersample));
    scaled[i].y = static_cast<int32_t>(scaled_down(points[i].y - origin_y, kSupersample));
  }
  if (detail::paints(colour)) {
    const Canvas canvas(region.get());
    if (!scan_fill({canvas, window.left(), window.top(), size.canvas_w, size.canvas_h},
                   scaled.get(), count, colour))
      return false;
  }
  std::unique_ptr<Fl_RGB_Image> small(detail::new_owned(v.x1 - v.x0, v.y1 - v.y0, 4));
  if (!small || !window.run(detail::pixels(region.get()), 4, detail::mutable_pixels(small.get())))
    return false;
  lay_over(image, small.get(), place_x + v.x0, place_y + v.y0);
  return true;
}

}  // namespace

void fill_polygon(Fl_RGB_Image* image, const Point* points, unsigned count, unsigned colour) {
  if (image == nullptr || points == nullptr || count < 3) return;
  if (image->w() > 0 && image->h() > 0) {
    const Canvas canvas(image);
    if (!canvas.valid()) return;
    if (detail::paints(colour))
      scan_fill({canvas, 0, 0, canvas.width(), canvas.height()}, points, count, colour);
  }
  image->uncache();
}

// The canvas starts one pixel left of and above the origin of the points'
// frame: for points with non-negative coordinates the frame is the image
// itself (canvas at (-1, -1)); when a coordinate is negative the frame starts
// at the smallest one, so the polygon lands exactly as the same polygon
// moved into non-negative coordinates would.
//
// Only the part of the supersampled canvas that the polygon reaches on the
// image is rendered and scaled, so the work follows the polygon's size, not
// its distance from the origin; the pixels are those of rendering and
// scaling the whole canvas. Pixels the scaled-down canvas leaves fully
// transparent are not touched, so fills of disjoint parts of one image may
// run at once.
void fill_polygon_smooth(Fl_RGB_Image* image, const Point* points, unsigned count,
                         unsigned colour) {
  if (points == nullptr || count < 3 || !detail::well_formed(image) || image->d() < 3 ||
      image->d() > 4)
    return;
  const Bounds b = bounds_of(points, count);
  const int64_t origin_x = std::min<int64_t>(b.min_x, 0);
  const int64_t origin_y = std::min<int64_t>(b.min_y, 0);
  const int64_t place_x = origin_x - 1;
  const int64_t place_y = origin_y - 1;
  const int64_t canvas_w = scaled_down(b.max_x - place_x, kSupersample);
  const int64_t canvas_h = scaled_down(b.max_y - place_y, kSupersample);
  if (canvas_w <= 0 || canvas_h <= 0 || canvas_w > INT_MAX || canvas_h > INT_MAX) return;
  if (place_x < INT_MIN || place_y < INT_MIN) return;
  const int64_t small_w = scaled_down(canvas_w, kDownsample);
  const int64_t small_h = scaled_down(canvas_h, kDownsample);
  // The scaled-down canvas would be empty: nothing is drawn.
  if (small_w == 0 || small_h == 0) return;

  // Columns and rows of the scaled-down canvas that land on the image and
  // that the polygon reaches (the scaling is monotonic, so the scaled bounds
  // are the bounds' scaled values): the work follows the polygon's size.
  int64_t x0 = std::max<int64_t>(0, -place_x), x1 = std::min(small_w, image->w() - place_x);
  int64_t y0 = std::max<int64_t>(0, -place_y), y1 = std::min(small_h, image->h() - place_y);
  reach(scaled_down(b.min_x - origin_x, kSupersample), scaled_down(b.max_x - origin_x, kSupersample),
        canvas_w, small_w, &x0, &x1);
  reach(scaled_down(b.min_y - origin_y, kSupersample), scaled_down(b.max_y - origin_y, kSupersample),
        canvas_h, small_h, &y0, &y1);
  if (x0 < x1 && y0 < y1 && !draw_smoothed(image, points, count, colour, origin_x, origin_y,
                                           {canvas_w, canvas_h, small_w, small_h},
                                           {x0, x1, y0, y1}, place_x, place_y))
    return;
  image->uncache();
}

}  // namespace pixops
