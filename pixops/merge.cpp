// Merging: the over-merge (straight alpha with an opacity) and the
// subtract-merge (darkening where the source lies), on raw buffers and on
// images, plus expand_depth.
//
// Blends work in single precision on fractions: a byte b reads as
// b * 0.003921569 and a fraction u is stored as trunc(u * 255). Grey buffers
// and sources are blended through temporary RGB/RGBA copies; a grey canvas is
// folded back as (R + G + B) / 3. Source and destination rectangles are
// clipped against each other, so (x, y) may be negative or far outside.
// Every pixel is blended on its own, so the rows split over the thread pool.
#include "cpu_features_internal.h"
#include "image_core_internal.h"
#include "merge_internal.h"
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace pixops {

namespace {

using detail::kByteUnit;
using detail::valid_depth;

// The canvas a blend writes: the caller's buffer for depths 3 and 4, an
// expanded copy (RGB for grey, RGBA for grey+alpha) that is folded back for
// depths 1 and 2.
class WorkingCanvas {
 public:
  bool open(unsigned char* buffer, unsigned width, unsigned height, unsigned depth) {
    target_ = buffer;
    width_ = width;
    height_ = height;
    depth_ = depth;
    if (depth >= 3) {
      pixels_ = buffer;
      return true;
    }
    unsigned char* copy = nullptr;
    if (!expand_depth(&copy, width, height, depth + 2, buffer, depth)) return false;
    copy_.reset(copy);
    pixels_ = copy;
    return true;
  }

  void fold_back() const {
    if (!copy_) return;
    const size_t count = static_cast<size_t>(width_) * height_;
    const unsigned char* in = copy_.get();
    unsigned char* out = target_;
    if (depth_ == 2) {
      const detail::Path path = detail::active_path();
      detail::for_each_band(count, 6, [path, in, out](size_t first, size_t end) {
        detail::fold_rgba_to_grey_alpha_on_path(path, in + first * 4, out + first * 2,
                                                end - first);
      });
      return;
    }
    detail::for_each_item(count, 4, [in, out](size_t i) {
      const unsigned char* p = in + i * 3;
      out[i] = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
    });
  }

  unsigned char* pixels() const { return pixels_; }
  size_t width() const { return width_; }
  size_t height() const { return height_; }
  unsigned depth() const { return copy_ ? depth_ + 2 : depth_; }

 private:
  unsigned char* target_ = nullptr;
  unsigned char* pixels_ = nullptr;
  std::unique_ptr<unsigned char[]> copy_;
  unsigned width_ = 0;
  unsigned height_ = 0;
  unsigned depth_ = 0;
};

// The source a blend reads: the image's pixels for depths 3 and 4, an
// expanded copy for depths 1 and 2.
class WorkingSource {
 public:
  // False for a grey source without pixels; an empty colour source is
  // accepted and covers nothing.
  bool open(const Fl_RGB_Image* image) {
    const int depth = image->d();
    if (!valid_depth(depth) || image->w() < 0 || image->h() < 0) return false;
    width_ = static_cast<size_t>(image->w());
    height_ = static_cast<size_t>(image->h());
    depth_ = static_cast<unsigned>(depth);
    if (depth >= 3) {
      if (width_ == 0 || height_ == 0) return true;
      pixels_ = detail::usable(image) ? detail::pixels(image) : nullptr;
      return pixels_ != nullptr;
    }
    if (!detail::usable(image)) return false;
    unsigned char* copy = nullptr;
    if (!expand_depth(&copy, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                      depth_ + 2, detail::pixels(image), depth_))
      return false;
    copy_.reset(copy);
    pixels_ = copy;
    depth_ += 2;
    return true;
  }

  const unsigned char* pixels() const { return pixels_; }
  size_t width() const { return width_; }
  size_t height() const { return height_; }
  unsigned depth() const { return depth_; }

 private:
  const unsigned char* pixels_ = nullptr;
  std::unique_ptr<unsigned char[]> copy_;
  size_t width_ = 0;
  size_t height_ = 0;
  unsigned depth_ = 0;
};

// Calls blend(canvas pixel, source pixel) for every pixel where the source
// placed at (x, y) covers the canvas, rows top to bottom, left to right.
template <typename Blend>
void blend_covered(const WorkingCanvas& canvas, const WorkingSource& source, int x, int y,
                   Blend blend) {
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + static_cast<int64_t>(source.width()),
                                          static_cast<int64_t>(canvas.width()));
  const int64_t bottom = std::min<int64_t>(int64_t{y} + static_cast<int64_t>(source.height()),
                                           static_cast<int64_t>(canvas.height()));
  if (left >= right || top >= bottom) return;
  const size_t cd = canvas.depth();
  const size_t sd = source.depth();
  const size_t span = static_cast<size_t>(right - left);
  const size_t rows = static_cast<size_t>(bottom - top);
  detail::for_each_item(rows, span * (cd + sd) * 4, [&](size_t row) {
    const int64_t py = top + static_cast<int64_t>(row);
    unsigned char* c = canvas.pixels() + (static_cast<size_t>(py) * canvas.width() +
                                          static_cast<size_t>(left)) * cd;
    const unsigned char* s =
        source.pixels() + (static_cast<size_t>(py - y) * source.width() +
                           static_cast<size_t>(left - x)) * sd;
    for (size_t i = 0; i < span; ++i, c += cd, s += sd) blend(c, s);
  });
}

inline float fraction(unsigned char byte) { return static_cast<float>(byte) * kByteUnit; }
inline unsigned char to_byte(float unit) { return static_cast<unsigned char>(unit * 255.0f); }

// Opacity limited to 0..1; NaN counts as 1.
float limit_opacity(float opacity) {
  if (std::isnan(opacity)) return 1.0f;
  return std::min(std::max(opacity, 0.0f), 1.0f);
}

// A new width x height RGBA buffer of transparent black, or null when it
// does not fit.
unsigned char* transparent_rgba(size_t width, size_t height) {
  unsigned char* buffer = detail::alloc_pixels(width, height, 4);
  if (buffer != nullptr) std::memset(buffer, 0, width * height * 4);
  return buffer;
}

// Shared front of both buffer blends: null checks, canvas and source.
bool open_blend(unsigned char* buffer, unsigned width, unsigned height, unsigned depth,
                const Fl_RGB_Image* source, WorkingCanvas* canvas, WorkingSource* working) {
  if (buffer == nullptr || source == nullptr || !valid_depth(depth)) return false;
  if (depth <= 2 && (width == 0 || height == 0)) return false;
  return canvas->open(buffer, width, height, depth) && working->open(source);
}

}  // namespace

namespace detail {

void fold_rgba_to_grey_alpha_scalar(const unsigned char* rgba, unsigned char* out,
                                    size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = rgba + i * 4;
    out[i * 2] = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
    out[i * 2 + 1] = p[3];
  }
}

void fold_rgba_to_grey_alpha_on_path(Path path, const unsigned char* rgba, unsigned char* out,
                                     size_t count) {
  implementation_on_path(path, fold_rgba_to_grey_alpha_scalar, fold_rgba_to_grey_alpha_sse41,
                         nullptr)(rgba, out, count);
}

}  // namespace detail

bool expand_depth(unsigned char** out, unsigned width, unsigned height, unsigned target_depth,
                  const unsigned char* source, unsigned source_depth) {
  if (out == nullptr || source == nullptr || width == 0 || height == 0) return false;
  if (source_depth < 1 || source_depth > 2 || target_depth < 3 || target_depth > 4) return false;
  unsigned char* buffer = detail::alloc_pixels(width, height, target_depth);
  if (buffer == nullptr) return false;
  *out = buffer;
  const size_t count = static_cast<size_t>(width) * height;
  detail::for_each_item(count, source_depth + target_depth, [=](size_t i) {
    const unsigned char* s = source + i * source_depth;
    unsigned char* d = buffer + i * target_depth;
    const unsigned char grey = s[0];
    if (target_depth == 3) {
      // Grey+alpha becomes the grey laid over black.
      const unsigned char value =
          source_depth == 1
              ? grey
              : static_cast<unsigned char>(static_cast<float>(s[1] * grey) * kByteUnit);
      d[0] = d[1] = d[2] = value;
    } else {
      d[0] = d[1] = d[2] = grey;
      d[3] = source_depth == 2 ? s[1] : 255;
    }
  });
  return true;
}

bool merge_over_buffer(unsigned char* buffer, unsigned width, unsigned height, unsigned depth,
                       const Fl_RGB_Image* source, int x, int y, float opacity) {
  WorkingCanvas canvas;
  WorkingSource working;
  if (!open_blend(buffer, width, height, depth, source, &canvas, &working)) return false;

  const float op = limit_opacity(opacity);
  const bool canvas_alpha = canvas.depth() == 4;
  const bool source_alpha = working.depth() == 4;
  blend_covered(canvas, working, x, y, [=](unsigned char* c, const unsigned char* s) {
    const float ca = canvas_alpha ? fraction(c[3]) : 1.0f;
    float sa = source_alpha ? fraction(s[3]) : 1.0f;
    if (op < 1.0f) sa = sa * op;
    const float oa = (1.0f - ca) * sa + ca;
    if (oa != 0.0f) {
      const float inv = 1.0f / oa;
      for (int n = 0; n < 3; ++n) {
        const float cn = fraction(c[n]);
        const float sn = fraction(s[n]);
        c[n] = to_byte((sn * sa + (ca * cn) * (1.0f - sa)) * inv);
      }
    } else if (op > 0.0f) {
      // Transparent over transparent: the source's colour, still transparent.
      for (int n = 0; n < 3; ++n) c[n] = to_byte(fraction(s[n]));
    } else {
      for (int n = 0; n < 3; ++n) c[n] = to_byte(fraction(c[n]));
    }
    if (canvas_alpha) c[3] = to_byte(oa);
  });
  canvas.fold_back();
  return true;
}

bool merge_subtract_buffer(unsigned char* buffer, unsigned width, unsigned height,
                           unsigned depth, const Fl_RGB_Image* source, int x, int y,
                           float factor) {
  WorkingCanvas canvas;
  WorkingSource working;
  if (!open_blend(buffer, width, height, depth, source, &canvas, &working)) return false;

  const float k = kByteUnit * factor;
  const bool source_alpha = working.depth() == 4;
  blend_covered(canvas, working, x, y, [=](unsigned char* c, const unsigned char* s) {
    const float a = source_alpha ? static_cast<float>(s[3]) : 255.0f;
    const float v = a * k;
    if (!(v > 0.0f)) return;
    for (int n = 0; n < 3; ++n) {
      const float r = static_cast<float>(c[n]) * (1.0f - v) - static_cast<float>(s[n]) * v;
      // Also 0 where an infinite factor makes r not a number.
      c[n] = r > 0.0f ? static_cast<unsigned char>(r) : 0;
    }
  });
  canvas.fold_back();
  return true;
}

Fl_RGB_Image* merge(const Fl_RGB_Image* first, const Fl_RGB_Image* second,
                    const MergeOptions* options) {
  if (first == nullptr || second == nullptr) return nullptr;
  MergeOptions o{0, 0, 0, 0, 1.0f, 1.0f, 0};
  if (options != nullptr) o = *options;
  int64_t width = first->w();
  int64_t height = first->h();
  if (o.expand != 0) {
    width = std::max<int64_t>(first->w(), second->w()) - std::min<int64_t>(o.x1, o.x2);
    height = std::max<int64_t>(first->h(), second->h()) - std::min<int64_t>(o.y1, o.y2);
    if (width <= 0 || height <= 0) return nullptr;
  }
  if (width < 0 || height < 0) return nullptr;
  unsigned char* buffer =
      transparent_rgba(static_cast<size_t>(width), static_cast<size_t>(height));
  if (buffer == nullptr) return nullptr;
  const unsigned w = static_cast<unsigned>(width);
  const unsigned h = static_cast<unsigned>(height);
  // merge_over_buffer limits each opacity to 0..1.
  merge_over_buffer(buffer, w, h, 4, first, o.x1, o.y1, o.opacity1);
  merge_over_buffer(buffer, w, h, 4, second, o.x2, o.y2, o.opacity2);
  return detail::wrap_owned(buffer, w, h, 4);
}

bool merge_in_place(Fl_RGB_Image* target, const Fl_RGB_Image* source, int x, int y,
                    float opacity) {
  if (target == nullptr || source == nullptr) return false;
  if (!merge_over_buffer(detail::mutable_pixels(target), target->w(), target->h(), target->d(),
                         source, x, y, opacity))
    return false;
  target->uncache();
  return true;
}

Fl_RGB_Image* merge_subtract(const Fl_RGB_Image* base, const Fl_RGB_Image* source, int x, int y,
                             float factor) {
  if (base == nullptr || source == nullptr || base->w() < 0 || base->h() < 0) return nullptr;
  unsigned char* buffer = transparent_rgba(base->w(), base->h());
  if (buffer == nullptr) return nullptr;
  const unsigned w = static_cast<unsigned>(base->w());
  const unsigned h = static_cast<unsigned>(base->h());
  merge_over_buffer(buffer, w, h, 4, base, 0, 0, 1.0f);
  merge_subtract_buffer(buffer, w, h, 4, source, x, y, factor);
  return detail::wrap_owned(buffer, w, h, 4);
}

bool merge_subtract_in_place(Fl_RGB_Image* target, const Fl_RGB_Image* source, int x, int y,
                             float factor) {
  if (target == nullptr || source == nullptr) return false;
  if (!merge_subtract_buffer(detail::mutable_pixels(target), target->w(), target->h(),
                             target->d(), source, x, y, factor))
    return false;
  target->uncache();
  return true;
}

}  // namespace pixops
