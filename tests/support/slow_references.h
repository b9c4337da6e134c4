// The slow ways, for tests and fuzz targets that check the toolkit's fast
// ones: the line walks over every step of the line with each pixel clipped
// alone, and the smoothed polygon through its whole supersampled canvas with
// the public operations. Header-only, without gtest, so fuzz targets can use
// it too.
#ifndef TESTS_SUPPORT_SLOW_REFERENCES_H
#define TESTS_SUPPORT_SLOW_REFERENCES_H

#include "pixops/pixops.h"

#include <FL/Fl_Image.H>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace slow {

// Bresenham's walk over every step: plot(x, y) for each point, also those
// off the image.
template <typename Plot>
void line_points(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Plot plot) {
  const int64_t adx = std::llabs(x1 - x0), ady = std::llabs(y1 - y0);
  if (x0 == x1) {
    for (int64_t y = std::max(y0, y1); y >= std::min(y0, y1); --y) plot(x0, y);
  } else if (y0 == y1) {
    for (int64_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) plot(x, y0);
  } else if (ady < adx) {
    int64_t x = x0 > x1 ? x0 : x1, y = x0 > x1 ? y0 : y1;
    const int64_t step = y >= (x0 > x1 ? y1 : y0) ? 1 : -1;
    for (int64_t k = 0, d = 2 * ady - adx; k <= adx; ++k, --x) {
      plot(x, y);
      if (d >= 0) {
        y -= step;
        d += 2 * (ady - adx);
      } else {
        d += 2 * ady;
      }
    }
  } else {
    int64_t x = y1 >= y0 ? x0 : x1, y = y1 >= y0 ? y0 : y1;
    const int64_t step = (y1 >= y0 ? x1 : x0) < x ? -1 : 1;
    for (int64_t k = 0, d = 2 * adx - ady; k <= ady; ++k, ++y) {
      plot(x, y);
      if (d >= 0) {
        x += step;
        d += 2 * (adx - ady);
      } else {
        d += 2 * adx;
      }
    }
  }
}

// Wu's walk over every step: plot(x, y, coverage) for each plot with the
// accumulated minor coordinate, coverages of 0 and below included.
template <typename Plot>
void aa_points(int x0, int y0, int x1, int y1, Plot plot) {
  if (x0 == x1 && y0 == y1) return;
  const float dx = float(x1) - float(x0), dy = float(y1) - float(y0);
  const bool x_major = std::fabs(dx) > std::fabs(dy);
  const bool forward = x_major ? x1 >= x0 : !(y1 < y0);
  const int64_t a = x_major ? (forward ? x0 : x1) : (forward ? y0 : y1);
  const int64_t b = x_major ? (forward ? x1 : x0) : (forward ? y1 : y0);
  const int64_t minor = x_major ? (forward ? y0 : y1) : (forward ? x0 : x1);
  const float g = x_major ? dy / dx : dx / dy;
  auto put = [&](int64_t major, int64_t across, float c) {
    if (x_major)
      plot(major, across, c);
    else
      plot(across, major, c);
  };
  put(a, minor, 1.0f);
  if (std::isnan(g)) return;  // every coverage would be NaN, and no plot is made for it
  float m = float(minor) + g;
  for (int64_t i = a + 1; i <= b; ++i, m = m + g) {
    const float j = std::floor(m);
    put(i, int64_t(j), (j - m) + 1.0f);
    put(i, int64_t(j) + 1, m - j);
  }
}

// The number of steps the walks above take.
inline uint64_t walk_length(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return static_cast<uint64_t>(std::max(std::llabs(x1 - x0), std::llabs(y1 - y0))) + 1;
}

// An owning, transparent black RGBA image.
inline std::unique_ptr<Fl_RGB_Image> transparent(int w, int h) {
  const size_t n = static_cast<size_t>(w) * h * 4;
  unsigned char* bytes = new unsigned char[n != 0 ? n : 1]();
  std::unique_ptr<Fl_RGB_Image> image(new Fl_RGB_Image(bytes, w, h, 4, 0));
  image->alloc_array = 1;
  return image;
}

// The width and height of the smoothed polygon's supersampled canvas, and
// where its scaled-down image is placed.
struct SmoothFrame {
  int64_t canvas_w, canvas_h, origin_x, origin_y;
};

inline SmoothFrame smooth_frame(const std::vector<pixops::Point>& points) {
  int64_t min_x = points[0].x, min_y = points[0].y, max_x = min_x, max_y = min_y;
  for (const pixops::Point& p : points) {
    min_x = std::min<int64_t>(min_x, p.x);
    max_x = std::max<int64_t>(max_x, p.x);
    min_y = std::min<int64_t>(min_y, p.y);
    max_y = std::max<int64_t>(max_y, p.y);
  }
  const int64_t origin_x = std::min<int64_t>(min_x, 0), origin_y = std::min<int64_t>(min_y, 0);
  return {int64_t(float(max_x - origin_x + 1) * 1.8f), int64_t(float(max_y - origin_y + 1) * 1.8f),
          origin_x, origin_y};
}

// fill_polygon_smooth the long way, on a depth-3 or depth-4 image: the
// whole canvas filled, rescaled and merged. The frame must be small.
inline void smooth_polygon(Fl_RGB_Image* image, const std::vector<pixops::Point>& points,
                           unsigned colour) {
  const SmoothFrame f = smooth_frame(points);
  std::unique_ptr<Fl_RGB_Image> canvas = transparent(int(f.canvas_w), int(f.canvas_h));
  std::vector<pixops::Point> scaled;
  for (const pixops::Point& p : points)
    scaled.push_back({int32_t(float(p.x - f.origin_x) * 1.8f), int32_t(float(p.y - f.origin_y) * 1.8f)});
  pixops::fill_polygon(canvas.get(), scaled.data(), unsigned(scaled.size()), colour);
  std::unique_ptr<Fl_RGB_Image> small(pixops::rescale(
      canvas.get(), unsigned(float(f.canvas_w) * 0.5555556f), unsigned(float(f.canvas_h) * 0.5555556f),
      pixops::bilinear));
  if (!small) return;
  unsigned char* pixels = reinterpret_cast<unsigned char*>(const_cast<char*>(image->data()[0]));
  const size_t d = size_t(image->d());
  const std::vector<unsigned char> before(pixels, pixels + size_t(image->w()) * image->h() * d);
  pixops::merge_over_buffer(pixels, image->w(), image->h(), image->d(), small.get(), int(f.origin_x - 1),
                            int(f.origin_y - 1), 1.0f);
  // Where the scaled canvas is fully transparent the image keeps its pixel.
  const unsigned char* s = reinterpret_cast<const unsigned char*>(small->data()[0]);
  for (int64_t y = 0; y < small->h(); ++y) {
    for (int64_t x = 0; x < small->w(); ++x) {
      const int64_t ix = x + f.origin_x - 1, iy = y + f.origin_y - 1;
      if (s[(y * small->w() + x) * 4 + 3] != 0 || ix < 0 || iy < 0 || ix >= image->w() || iy >= image->h())
        continue;
      const size_t at = size_t(iy * image->w() + ix) * d;
      std::copy(before.begin() + long(at), before.begin() + long(at + d), pixels + at);
    }
  }
}

}  // namespace slow

#endif
