// Rectangles drawn into an image's own buffer: outlines made of four
// hard-edged lines and filled rectangles, both with the flat blend. Every
// pixel is clipped on its own; nothing is allocated and uncache() is left to
// the caller.
#include "draw_line_internal.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <cstdint>

namespace pixops {

using detail::Canvas;
using detail::FlatBlend;
using detail::flat_line;
using detail::paints;

void draw_rect(Fl_RGB_Image* image, int x, int y, int width, int height, unsigned color) {
  const Canvas canvas(image);
  if (!canvas.valid() || !paints(color) || width < 0 || height < 0) return;
  int64_t left = x;
  int64_t w = width;
  const int64_t right = left + w;
  if (left < 0) {
    left = 0;
    w = right;
  }
  int64_t top = std::max(y, 0);
  int64_t bottom = int64_t{y} + height;
  if (right <= 0 && bottom <= 0) return;
  const FlatBlend blend(color, canvas.depth());
  flat_line(canvas, blend, left, top, right, top);
  flat_line(canvas, blend, left, bottom, right, bottom);
  // The vertical sides leave out the corners the horizontal ones drew.
  if (w > 1) {
    ++top;
    if (w != 2) --bottom;
  }
  flat_line(canvas, blend, left, top, left, bottom);
  flat_line(canvas, blend, right, top, right, bottom);
}

void fill_rect(Fl_RGB_Image* image, int x, int y, int width, int height, unsigned color) {
  const Canvas canvas(image);
  if (!canvas.valid() || !paints(color) || width < 0 || height < 0) return;
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, canvas.width());
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, canvas.height());
  const FlatBlend blend(color, canvas.depth());
  for (int64_t py = top; py < bottom; ++py)
    for (int64_t px = left; px < right; ++px) blend(canvas.at(px, py));
}

}  // namespace pixops
