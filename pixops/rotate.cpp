// Free rotation about the image centre with bilinear sampling.
//
// Everything geometric is single precision, each operation rounded in the
// order written, because the frame size and the sampled positions depend on
// it (a quarter turn of 100 x 50 gives 52 x 101). The frame holds the four
// turned corners of the pixel grid; a pixel is sampled only when its source
// position lies in [0, w-1) x [0, h-1), so that all four neighbours exist,
// and is 0 otherwise. All channels, alpha included, are interpolated. Every
// pixel is sampled on its own, so the frame's rows split over the thread pool.
#include "rotate_internal.h"

#include "paths_internal.h"
#include "image_core_internal.h"
#include "parallel_internal.h"
#include "portable_math_internal.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace pixops {

namespace {

constexpr float kRadiansPerDegree = 0.017453294f;

struct Frame {
  long long left, top, width, height;
};

// The frame around the turned corners (0,0), (w,0), (0,h), (w,h), with the
// groupings of the forward rotation that fix its size.
Frame turned_frame(float w, float h, float cx, float cy, float ca, float sa) {
  const float a = (-cx) * ca + cx;
  const float b = (1.0f - ca) * cy;
  const float e = (h - cy) * ca + cy;
  const float right = (w - cx) * ca + cx;
  const float xs[4] = {a + cy * sa, cy * sa + right, right + (cy - h) * sa, a + (cy - h) * sa};
  const float ys[4] = {(-cx) * sa + b, b + (w - cx) * sa, (-cx) * sa + e, e + (w - cx) * sa};
  const float min_x = *std::min_element(xs, xs + 4), max_x = *std::max_element(xs, xs + 4);
  const float min_y = *std::min_element(ys, ys + 4), max_y = *std::max_element(ys, ys + 4);
  Frame f;
  f.left = static_cast<long long>(std::floor(min_x));
  f.top = static_cast<long long>(std::floor(min_y));
  f.width = static_cast<long long>(std::ceil(max_x)) - f.left;
  f.height = static_cast<long long>(std::ceil(max_y)) - f.top;
  return f;
}

Fl_RGB_Image* rotate_frame(const Fl_RGB_Image* image, float angle, detail::Path path) {
  if (!detail::well_formed(image) || !std::isfinite(angle)) return nullptr;
  const int w = image->w(), h = image->h(), d = image->d();
  const unsigned char* source = w > 0 && h > 0 ? detail::pixels(image) : nullptr;

  const float theta = angle * kRadiansPerDegree;
  double sine, cosine;
  detail::portable_sincos(static_cast<double>(theta), &sine, &cosine);
  const float ca = static_cast<float>(cosine);
  const float sa = static_cast<float>(sine);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float cx = fw * 0.5f, cy = fh * 0.5f;
  const Frame frame = turned_frame(fw, fh, cx, cy, ca, sa);
  if (frame.width < 0 || frame.height < 0 || frame.width > INT_MAX || frame.height > INT_MAX)
    return nullptr;

  size_t bytes = 0;
  if (!detail::byte_count(frame.width, frame.height, d, &bytes) || bytes > PTRDIFF_MAX)
    return nullptr;
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_bytes(bytes);
  if (!buffer) return nullptr;

  detail::RotationSetup r;
  r.source = source;
  r.source_width = static_cast<size_t>(w);
  r.source_height = static_cast<size_t>(h);
  r.target = buffer.get();
  r.width = static_cast<size_t>(frame.width);
  r.height = static_cast<size_t>(frame.height);
  r.depth = static_cast<size_t>(d);
  r.ca = ca;
  r.sa = sa;
  r.cx = cx;
  r.cy = cy;
  r.top_offset = static_cast<float>(frame.top) - cy;
  r.left_offset = static_cast<float>(frame.left) - cx;
  r.left_back = cx - static_cast<float>(frame.left);
  // Integer w - 1 first: near 2^24 and above, float(w) - 1 could round back to w.
  r.x_limit = static_cast<float>(w - 1);
  r.y_limit = static_cast<float>(h - 1);
  // Sampling writes every pixel; without a 2 x 2 source nothing is covered.
  if (w > 1 && h > 1)
    detail::for_each_band(r.height, r.width * r.depth * 16, [&r, path](size_t first, size_t end) {
      detail::rotate_rows_on_path(path, r, first, end);
    });
  else
    std::memset(buffer.get(), 0, bytes);
  return detail::wrap_owned(std::move(buffer), static_cast<int>(frame.width),
                            static_cast<int>(frame.height), d);
}

}  // namespace

namespace detail {

void rotate_rows_scalar(const RotationSetup& r, size_t first_row, size_t end_row) {
  for_each_tile_span(r, first_row, end_row, [&r](size_t i, size_t first, size_t end) {
    sample_span(r, row_start(r, i), first, end, r.target + (i * r.width + first) * r.depth);
  });
}

const RotateKernels rotate_scalar = {rotate_rows_scalar};

namespace {
const PathTable<RotateKernels> rotate_paths = {&rotate_scalar, nullptr, &rotate_avx2};
}  // namespace

void rotate_rows_on_path(Path path, const RotationSetup& r, size_t first_row, size_t end_row) {
  kernel_on_path(rotate_paths, &RotateKernels::rotate_rows, path)(r, first_row, end_row);
}

Fl_RGB_Image* rotate_on_path(Path path, const Fl_RGB_Image* image, float angle) {
  return rotate_frame(image, angle, path);
}

}  // namespace detail

Fl_RGB_Image* rotate(const Fl_RGB_Image* image, float angle) {
  return rotate_frame(image, angle, detail::active_path());
}

}  // namespace pixops
