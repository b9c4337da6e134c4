// Line drawing into an image's own buffer: hard-edged lines (Bresenham),
// anti-aliased one-pixel lines (Wu, integer end points drawn at full weight)
// and thick anti-aliased lines with round ends. Every pixel is clipped on its
// own; nothing is allocated and uncache() is left to the caller. Walks run in
// 64-bit integers so that end points anywhere in the int range neither
// overflow nor change the pixels, and cover only the part of the line that
// lies on the image, entered in the state the whole walk would reach there.
#include "draw_line_internal.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace pixops {

namespace detail {

namespace {

// The floats of one sign and one binade (the subnormals count as one, with
// the smallest normal spacing) are the multiples of one spacing `unit` with
// magnitudes in [low, high).
struct Binade {
  bool negative;
  int exponent;  // -127 for the subnormals
  double low, high, unit;
};

Binade binade_of(float x) {
  const int e = std::max(std::ilogb(x), -127);
  const double unit = std::ldexp(1.0, std::max(e, -126) - 23);
  return {std::signbit(x), e, e == -127 ? 0.0 : std::ldexp(1.0, e), std::ldexp(1.0, e + 1), unit};
}

bool same_binade(const Binade& a, const Binade& b) {
  return a.negative == b.negative && a.exponent == b.exponent;
}

}  // namespace

// Within one binade every sum m + g rounds to m plus a multiple of the
// spacing, and always the same multiple, except that a tie (g an odd number
// of half spacings away from a multiple) rounds to even: the first step into
// a binade may differ, but it leaves m even and every later step is alike.
// So once two steps in a row stayed inside one binade, all further steps add
// what the second added until m nears the binade's edge, and those are taken
// at once; steps near edges are taken one by one, so each binade costs a
// few steps.
float repeated_sum(float m, float g, uint64_t steps) {
  float before = 0.0f;  // m one step back; 0 until there is one
  while (steps > 0) {
    const float next = m + g;
    --steps;
    // NaN, infinities and sums that stopped moving stay where they are.
    if (!(next != m) || !std::isfinite(next)) return next;
    const bool settled = before != 0.0f && m != 0.0f && next != 0.0f &&
                         same_binade(binade_of(before), binade_of(m)) &&
                         same_binade(binade_of(m), binade_of(next));
    const float step = next - m;
    before = m;
    m = next;
    if (!settled || steps == 0) continue;
    // Steps of `step` stay inside the binade, with the same rounding, while
    // m + g keeps two spacings from its edge in the direction of travel.
    const Binade b = binade_of(m);
    const double magnitude = std::fabs(double(m));
    const double reach = std::fabs(double(g));
    const bool outward = (g > 0.0f) != b.negative;
    const double room = outward ? b.high - 2.0 * b.unit - reach - magnitude
                                : magnitude - reach - 2.0 * b.unit - b.low;
    if (room <= 0.0) continue;
    const uint64_t jump =
        std::min<uint64_t>(steps, static_cast<uint64_t>(room / std::fabs(double(step))));
    m = static_cast<float>(double(m) + double(jump) * double(step));
    steps -= jump;
  }
  return m;
}

namespace {

// A horizontal or vertical run, limited to the image before walking (the
// pixels outside would be skipped anyway).
void flat_run(const Canvas& canvas, const FlatBlend& blend, int64_t x, int64_t y0, int64_t y1,
              bool vertical) {
  const int64_t limit = vertical ? canvas.height() : canvas.width();
  const int64_t across = vertical ? canvas.width() : canvas.height();
  if (x < 0 || x >= across) return;
  const int64_t from = std::max<int64_t>(std::min(y0, y1), 0);
  const int64_t to = std::min<int64_t>(std::max(y0, y1), limit - 1);
  for (int64_t i = from; i <= to; ++i) blend(vertical ? canvas.at(x, i) : canvas.at(i, x));
}

// The Bresenham state after k steps along a major axis of length `major`
// with a minor extent `minor`: minor steps taken, m_k = floor((2 minor k +
// major) / (2 major)), and the decision value D_k = 2 minor (k + 1) - major -
// 2 major m_k. 128-bit products: both lengths and k reach 2^32.
struct BresenhamState {
  int64_t minor_steps;
  int64_t decision;
};

BresenhamState bresenham_after(int64_t k, int64_t major, int64_t minor) {
  using Wide = __int128;
  const Wide m = (2 * Wide(minor) * k + major) / (2 * Wide(major));
  const Wide d = 2 * Wide(minor) * (k + 1) - major - 2 * Wide(major) * m;
  return {static_cast<int64_t>(m), static_cast<int64_t>(d)};
}

}  // namespace

// The Bresenham walk. Vertical lines run from the larger y up, horizontal
// ones from the smaller x; x-major lines start at the end with the larger x,
// y-major ones at the end with the smaller y, so swapping the end points
// gives the same pixels. Only the steps whose major coordinate lies on the
// image are walked; the walk starts there in the state it would have reached.
void flat_line(const Canvas& canvas, const FlatBlend& blend, int64_t x0, int64_t y0, int64_t x1,
               int64_t y1) {
  if (x0 == x1) return flat_run(canvas, blend, x0, y0, y1, true);
  if (y0 == y1) return flat_run(canvas, blend, y0, x0, x1, false);
  const int64_t adx = std::llabs(x1 - x0);
  const int64_t ady = std::llabs(y1 - y0);
  auto plot = [&](int64_t x, int64_t y) {
    if (canvas.inside(x, y)) blend(canvas.at(x, y));
  };
  if (ady < adx) {
    const bool first_is_end = x0 > x1;
    const int64_t xe = first_is_end ? x0 : x1;
    const int64_t ye = first_is_end ? y0 : y1;
    const int64_t ys = first_is_end ? y1 : y0;
    const int64_t step = ye >= ys ? 1 : -1;
    // x = xe - k lies in 0 .. w - 1.
    const int64_t first = std::max<int64_t>(0, xe - (canvas.width() - 1));
    const int64_t last = std::min(adx, xe);
    if (first > last) return;
    const BresenhamState start = bresenham_after(first, adx, ady);
    int64_t x = xe - first;
    int64_t y = ye - step * start.minor_steps;
    int64_t d = start.decision;
    for (int64_t k = first; k <= last; ++k) {
      plot(x, y);
      if (d >= 0) {
        y -= step;
        d += 2 * (ady - adx);
      } else {
        d += 2 * ady;
      }
      --x;
    }
  } else {
    const bool first_is_start = y1 >= y0;
    const int64_t xs = first_is_start ? x0 : x1;
    const int64_t ys = first_is_start ? y0 : y1;
    const int64_t xe = first_is_start ? x1 : x0;
    const int64_t step = xe < xs ? -1 : 1;
    // y = ys + k lies in 0 .. h - 1.
    const int64_t first = std::max<int64_t>(0, -ys);
    const int64_t last = std::min(ady, canvas.height() - 1 - ys);
    if (first > last) return;
    const BresenhamState start = bresenham_after(first, ady, adx);
    int64_t x = xs + step * start.minor_steps;
    int64_t y = ys + first;
    int64_t d = start.decision;
    for (int64_t k = first; k <= last; ++k) {
      plot(x, y);
      if (d >= 0) {
        x += step;
        d += 2 * (adx - ady);
      } else {
        d += 2 * adx;
      }
      ++y;
    }
  }
}

}  // namespace detail

namespace {

using detail::Canvas;
using detail::CoverageBlend;
using detail::FlatBlend;
using detail::flat_line;
using detail::paints;

void plot_coverage(const Canvas& canvas, const CoverageBlend& blend, int64_t x, int64_t y,
                   float coverage) {
  if (coverage > 0.0f && canvas.inside(x, y)) blend(canvas.at(x, y), coverage);
}

// One Wu pass along the major axis: `a` is the major coordinate of the start,
// `b` of the other end, `minor` the start's minor coordinate. Only major
// coordinates in 0 .. size - 1 are walked; the accumulated minor coordinate
// is carried over the skipped part exactly.
template <typename Plot>
void wu_walk(int64_t a, int64_t b, int64_t minor, float gradient, int64_t size, Plot plot) {
  plot(a, minor, 1.0f);
  // End points that differ only beyond float precision make the gradient
  // 0 / 0: no coverage of the walk is above 0, and its rows are no numbers.
  if (std::isnan(gradient)) return;
  float m = static_cast<float>(minor) + gradient;
  int64_t i = a + 1;
  if (i < 0) {
    if (b < 0) return;
    m = detail::repeated_sum(m, gradient, static_cast<uint64_t>(-i));
    i = 0;
  }
  for (const int64_t end = std::min(b, size - 1); i <= end; ++i) {
    const float j = std::floor(m);
    const int64_t row = static_cast<int64_t>(j);
    plot(i, row, (j - m) + 1.0f);
    plot(i, row + 1, m - j);
    m = m + gradient;
  }
}

}  // namespace

void draw_line(Fl_RGB_Image* image, int x0, int y0, int x1, int y1, unsigned color) {
  const Canvas canvas(image);
  if (!canvas.valid() || !paints(color)) return;
  flat_line(canvas, FlatBlend(color, canvas.depth()), x0, y0, x1, y1);
}

void draw_line_aa(Fl_RGB_Image* image, int x0, int y0, int x1, int y1, unsigned color) {
  const Canvas canvas(image);
  if (!canvas.valid() || !paints(color) || (x0 == x1 && y0 == y1)) return;
  const CoverageBlend blend(color, canvas.depth());
  const float dx = static_cast<float>(x1) - static_cast<float>(x0);
  const float dy = static_cast<float>(y1) - static_cast<float>(y0);
  if (std::fabs(dx) > std::fabs(dy)) {
    const bool forward = x1 >= x0;
    wu_walk(forward ? x0 : x1, forward ? x1 : x0, forward ? y0 : y1, dy / dx, canvas.width(),
            [&](int64_t x, int64_t y, float c) { plot_coverage(canvas, blend, x, y, c); });
  } else {
    const bool forward = !(y1 < y0);
    wu_walk(forward ? y0 : y1, forward ? y1 : y0, forward ? x0 : x1, dx / dy, canvas.height(),
            [&](int64_t y, int64_t x, float c) { plot_coverage(canvas, blend, x, y, c); });
  }
}

void draw_thick_line(Fl_RGB_Image* image, int x0, int y0, int x1, int y1, float width,
                     unsigned color) {
  const Canvas canvas(image);
  // A width that is not a number or infinite describes no line.
  if (!canvas.valid() || !paints(color) || !std::isfinite(width)) return;
  const CoverageBlend blend(color, canvas.depth());
  const float r = width < 0.2f ? 0.1f : width * 0.5f;
  const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);
  const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);

  // The bounding box, limited to the image: pixels outside are never blended.
  auto span = [](float lo, float hi, int64_t size, int64_t* from, int64_t* to) {
    const double first = std::max<double>(std::floor(lo), 0.0);
    const double last = std::min<double>(std::ceil(hi), static_cast<double>(size - 1));
    if (first > last) return false;
    *from = static_cast<int64_t>(first);
    *to = static_cast<int64_t>(last);
    return true;
  };
  int64_t left, right, top, bottom;
  if (!span(std::min(fx0, fx1) - r, std::max(fx0, fx1) + r, canvas.width(), &left, &right) ||
      !span(std::min(fy0, fy1) - r, std::max(fy0, fy1) + r, canvas.height(), &top, &bottom))
    return;

  const float dx = fx1 - fx0;
  const float dy = fy1 - fy0;
  const float inv = 1.0f / (dx * dx + dy * dy);
  const float reach = r + 0.5f;

  // Only pixels within `reach` of the segment get coverage, and those lie
  // within reach of its line: each row is scanned across that strip alone.
  // The strip is widened by a pixel (more for coordinates so large that the
  // float distances lose precision), so no covered pixel is left out.
  // The squares of floats are exact in double and sqrt is correctly rounded.
  const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
  const double magnitude = std::max({std::fabs(double(fx0)), std::fabs(double(fx1)),
                                     std::fabs(double(fy0)), std::fabs(double(fy1)),
                                     double(canvas.width()), double(canvas.height())});
  const double half_strip = (double(reach) + 1.0 + magnitude * 0x1p-16) * length;
  for (int64_t y = top; y <= bottom; ++y) {
    int64_t from = left, to = right;
    if (dy != 0.0f) {
      const double centre = double(fx0) + (double(y) - double(fy0)) * double(dx) / double(dy);
      const double half = half_strip / std::fabs(double(dy));
      from = std::max<int64_t>(from, int64_t(std::max(std::floor(centre - half), double(left))));
      to = std::min<int64_t>(to, int64_t(std::min(std::ceil(centre + half), double(right))));
    }
    for (int64_t x = from; x <= to; ++x) {
      const float px = static_cast<float>(x) - fx0;
      const float py = static_cast<float>(y) - fy0;
      float t = (px * dx + py * dy) * inv;
      // A zero-length segment makes t NaN, which these tests turn into 1: a disc.
      if (!(t < 1.0f)) t = 1.0f;
      if (!(t > 0.0f)) t = 0.0f;
      const float ex = px - dx * t;
      const float ey = py - t * dy;
      float coverage = reach - std::sqrt(ex * ex + ey * ey);
      if (!(coverage < 1.0f)) coverage = 1.0f;
      if (!(coverage > 0.0f)) coverage = 0.0f;
      if (coverage > 0.0f) blend(canvas.at(x, y), coverage);
    }
  }
}

}  // namespace pixops
