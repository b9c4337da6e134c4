// Merging: the over-merge (straight alpha with an opacity) and the
// subtract-merge (darkening where the source lies), on raw buffers and on
// images, plus expand_depth.
//
// Blends work in single precision on fractions: a byte b reads as
// b * 0.003921569 and a fraction u is stored as trunc(u * 255). Grey buffers
// and sources are blended through temporary RGB/RGBA copies; a grey canvas is
// folded back as (R + G + B) / 3. Source and destination rectangles are
// clipped against each other, so (x, y) may be negative or far outside, and
// only the covered rectangle is visited (and, for grey, copied).
// Every pixel is blended on its own, so the rows split over the thread pool;
// the over-merge of RGBA onto RGBA (also a grey+alpha canvas's copy) has a
// vector path, compared byte for byte with the scalar blend.
#include "paths_internal.h"
#include "image_core_internal.h"
#include "merge_blend_internal.h"
#include "merge_internal.h"
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace pixops {

namespace {

using detail::kByteUnit;
using detail::valid_depth;

// The destination pixels [left, right) x [top, bottom) that a source placed
// at (x, y) covers.
struct Cover {
  int64_t left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
  size_t width() const { return static_cast<size_t>(right - left); }
  size_t height() const { return static_cast<size_t>(bottom - top); }
};

Cover cover_of(size_t width, size_t height, const Fl_RGB_Image* source, int x, int y) {
  return {std::max<int64_t>(x, 0), std::max<int64_t>(y, 0),
          std::min<int64_t>(int64_t{x} + source->w(), static_cast<int64_t>(width)),
          std::min<int64_t>(int64_t{y} + source->h(), static_cast<int64_t>(height))};
}

// `count` grey (1) or grey+alpha (2) pixels as RGB (3) or RGBA (4).
void expand_run(const unsigned char* source, unsigned source_depth, unsigned char* out,
                unsigned target_depth, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* s = source + i * source_depth;
    unsigned char* d = out + i * target_depth;
    const unsigned char grey = s[0];
    if (target_depth == 3) {
      // Grey+alpha becomes the grey laid over black.
      const unsigned char value =
          source_depth == 1 ? grey
                            : static_cast<unsigned char>(static_cast<float>(s[1] * grey) * kByteUnit);
      d[0] = d[1] = d[2] = value;
    } else {
      d[0] = d[1] = d[2] = grey;
      d[3] = source_depth == 2 ? s[1] : 255;
    }
  }
}

// `count` RGB pixels back to grey, or RGBA pixels back to grey+alpha.
void fold_run(const unsigned char* in, unsigned char* out, unsigned depth, size_t count) {
  if (depth == 2) {
    detail::fold_rgba_to_grey_alpha_on_path(detail::active_path(), in, out, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = in + i * 3;
    out[i] = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
  }
}

// The covered rectangle of a canvas or a source as a blend works on it: the
// pixels themselves for depths 3 and 4, an expanded copy (RGB for grey, RGBA
// for grey+alpha) for depths 1 and 2, which a canvas folds back afterwards.
// Only the rectangle is copied: pixels outside it would come back unchanged.
// A source that shares memory with the canvas is always copied first, so the
// blend reads it as it was before the call, whatever order rows are done in.
class WorkingRect {
 public:
  // The width x height pixels at (left, top) of a buffer `buffer_width`
  // pixels wide; false when the copy cannot be allocated.
  bool open(const unsigned char* buffer, size_t buffer_width, unsigned depth, size_t left,
            size_t top, size_t width, size_t height, bool snapshot = false) {
    stride_ = buffer_width * depth;
    first_ = const_cast<unsigned char*>(buffer) + top * stride_ + left * depth;
    depth_ = depth;
    width_ = width;
    height_ = height;
    if (depth >= 3 && !snapshot) return true;
    const unsigned working_depth = this->depth();
    copy_ = detail::alloc_pixels(width, height, working_depth);
    if (!copy_) return false;
    detail::for_each_item(height, width * (depth + working_depth), [this, working_depth](size_t r) {
      unsigned char* out = copy_.get() + r * width_ * working_depth;
      if (depth_ >= 3)
        std::memcpy(out, first_ + r * stride_, width_ * depth_);
      else
        expand_run(first_ + r * stride_, depth_, out, working_depth, width_);
    });
    return true;
  }

  void fold_back() const {
    if (!copy_ || depth_ >= 3) return;
    detail::for_each_item(height_, width_ * (depth_ + depth()), [this](size_t r) {
      fold_run(copy_.get() + r * width_ * depth(), first_ + r * stride_, depth_, width_);
    });
  }

  unsigned char* row(size_t r) const {
    return copy_ ? copy_.get() + r * width_ * depth() : first_ + r * stride_;
  }
  // The depth the blend sees: grey (1, 2) expands to colour (3, 4).
  unsigned depth() const { return depth_ >= 3 ? depth_ : depth_ + 2; }

 private:
  unsigned char* first_ = nullptr;
  size_t stride_ = 0;
  std::unique_ptr<unsigned char[]> copy_;
  size_t width_ = 0;
  size_t height_ = 0;
  unsigned depth_ = 0;
};

// An image the blends can read: well formed (packed rows, its own pixel
// size, pixels unless empty) and of depth 1 to 4. A copying merge checks its
// first image so before the result is allocated.
bool blendable(const Fl_RGB_Image* image) {
  return detail::well_formed(image) && valid_depth(image->d());
}

// A source the blends accept: blendable, and a grey source must also have
// pixels; an empty colour source is accepted and covers nothing.
bool acceptable_source(const Fl_RGB_Image* source) {
  return blendable(source) && (source->d() >= 3 || detail::usable(source));
}

// Calls blend(canvas pixel, source pixel) for every covered pixel, rows top
// to bottom, left to right.
template <typename Blend>
void blend_covered(const WorkingRect& canvas, const WorkingRect& source, const Cover& cover,
                   Blend blend) {
  const size_t cd = canvas.depth();
  const size_t sd = source.depth();
  const size_t span = cover.width();
  // blend is copied into each band's own functor, so its settings stay in
  // registers while the loop stores bytes.
  const size_t row_work = span * (cd + sd) * 4;
  detail::for_each_item(cover.height(), row_work,
                        [&canvas, &source, blend, span, cd, sd](size_t r) {
                          unsigned char* c = canvas.row(r);
                          const unsigned char* s = source.row(r);
                          for (size_t i = 0; i < span; ++i, c += cd, s += sd) blend(c, s);
                        });
}

// Opacity limited to 0..1; NaN counts as 1.
float limit_opacity(float opacity) {
  if (std::isnan(opacity)) return 1.0f;
  return std::min(std::max(opacity, 0.0f), 1.0f);
}

// A new width x height RGBA buffer of transparent black, or null when it
// does not fit.
std::unique_ptr<unsigned char[]> transparent_rgba(size_t width, size_t height) {
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(width, height, 4);
  if (buffer) std::memset(buffer.get(), 0, width * height * 4);
  return buffer;
}

// Shared front of both buffer blends: the acceptance rule, then the covered
// rectangle of canvas and source. False for refused arguments; true with an
// empty cover (nothing opened or allocated) when the source covers nothing.
bool open_blend(unsigned char* buffer, unsigned width, unsigned height, unsigned depth,
                const Fl_RGB_Image* source, int x, int y, Cover* cover, WorkingRect* canvas,
                WorkingRect* working) {
  if (buffer == nullptr || source == nullptr || !valid_depth(depth)) return false;
  if (depth <= 2 && (width == 0 || height == 0)) return false;
  if (!acceptable_source(source)) return false;
  *cover = cover_of(width, height, source, x, y);
  if (cover->empty()) return true;
  const bool shared = detail::overlapping(buffer, size_t{width} * height * depth, detail::pixels(source),
                                         detail::image_bytes(source));
  // The source is copied before the canvas is opened: a grey canvas's
  // expansion reads the buffer only.
  return working->open(detail::pixels(source), static_cast<size_t>(source->w()),
                       static_cast<unsigned>(source->d()), static_cast<size_t>(cover->left - x),
                       static_cast<size_t>(cover->top - y), cover->width(), cover->height(),
                       shared) &&
         canvas->open(buffer, width, depth, static_cast<size_t>(cover->left),
                      static_cast<size_t>(cover->top), cover->width(), cover->height());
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

void over_rgba_scalar(unsigned char* canvas, const unsigned char* source, size_t count,
                      float opacity) {
  for (size_t i = 0; i < count; ++i) {
    blend_over(canvas + i * 4, source + i * 4, opacity, true, true);
  }
}

const MergeKernels merge_scalar = {fold_rgba_to_grey_alpha_scalar, over_rgba_scalar};

namespace {
const PathTable<MergeKernels> merge_paths = {&merge_scalar, &merge_sse41, &merge_avx2};
}  // namespace

void fold_rgba_to_grey_alpha_on_path(Path path, const unsigned char* rgba, unsigned char* out,
                                     size_t count) {
  kernel_on_path(merge_paths, &MergeKernels::fold_rgba_to_grey_alpha, path)(rgba, out, count);
}

void over_rgba_on_path(Path path, unsigned char* canvas, const unsigned char* source,
                       size_t count, float opacity) {
  kernel_on_path(merge_paths, &MergeKernels::over_rgba, path)(canvas, source, count, opacity);
}

}  // namespace detail

bool expand_depth(unsigned char** out, unsigned width, unsigned height, unsigned target_depth,
                  const unsigned char* source, unsigned source_depth) {
  if (out == nullptr || source == nullptr || width == 0 || height == 0) return false;
  if (source_depth < 1 || source_depth > 2 || target_depth < 3 || target_depth > 4) return false;
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(width, height, target_depth);
  if (!buffer) return false;
  unsigned char* const expanded = buffer.get();
  detail::for_each_band(static_cast<size_t>(width) * height, source_depth + target_depth,
                        [=](size_t first, size_t end) {
                          expand_run(source + first * source_depth, source_depth,
                                     expanded + first * target_depth, target_depth, end - first);
                        });
  *out = buffer.release();
  return true;
}

bool merge_over_buffer(unsigned char* buffer, unsigned width, unsigned height, unsigned depth,
                       const Fl_RGB_Image* source, int x, int y, float opacity) {
  Cover cover{};
  WorkingRect canvas, working;
  if (!open_blend(buffer, width, height, depth, source, x, y, &cover, &canvas, &working))
    return false;
  if (cover.empty()) return true;

  const float op = limit_opacity(opacity);
  const bool canvas_alpha = canvas.depth() == 4;
  const bool source_alpha = working.depth() == 4;
  if (canvas_alpha && source_alpha) {
    // RGBA over RGBA, row by row on the widest path (a source over the
    // canvas's own bytes is a copy by now).
    const detail::Path path = detail::active_path();
    const size_t span = cover.width();
    detail::for_each_item(
        cover.height(), span * (4 + 4) * 4, [&canvas, &working, path, span, op](size_t r) {
          detail::over_rgba_on_path(path, canvas.row(r), working.row(r), span, op);
        });
  } else {
    blend_covered(canvas, working, cover, [=](unsigned char* c, const unsigned char* s) {
      detail::blend_over(c, s, op, canvas_alpha, source_alpha);
    });
  }
  canvas.fold_back();
  return true;
}

bool merge_subtract_buffer(unsigned char* buffer, unsigned width, unsigned height,
                           unsigned depth, const Fl_RGB_Image* source, int x, int y,
                           float factor) {
  Cover cover{};
  WorkingRect canvas, working;
  if (!open_blend(buffer, width, height, depth, source, x, y, &cover, &canvas, &working))
    return false;
  if (cover.empty()) return true;

  const float k = kByteUnit * factor;
  const bool source_alpha = working.depth() == 4;
  blend_covered(canvas, working, cover, [=](unsigned char* c, const unsigned char* s) {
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
  if (!blendable(first) || second == nullptr) return nullptr;
  MergeOptions o{0, 0, 0, 0, 1.0f, 1.0f, 0};
  if (options != nullptr) o = *options;
  int64_t width = first->w();
  int64_t height = first->h();
  if (o.expand != 0) {
    width = std::max<int64_t>(first->w(), second->w()) - std::min<int64_t>(o.x1, o.x2);
    height = std::max<int64_t>(first->h(), second->h()) - std::min<int64_t>(o.y1, o.y2);
    if (width <= 0 || height <= 0) return nullptr;
  }
  std::unique_ptr<unsigned char[]> buffer =
      transparent_rgba(static_cast<size_t>(width), static_cast<size_t>(height));
  if (!buffer) return nullptr;
  const unsigned w = static_cast<unsigned>(width);
  const unsigned h = static_cast<unsigned>(height);
  // merge_over_buffer limits each opacity to 0..1.
  merge_over_buffer(buffer.get(), w, h, 4, first, o.x1, o.y1, o.opacity1);
  merge_over_buffer(buffer.get(), w, h, 4, second, o.x2, o.y2, o.opacity2);
  return detail::wrap_owned(std::move(buffer), w, h, 4);
}

bool merge_in_place(Fl_RGB_Image* target, const Fl_RGB_Image* source, int x, int y,
                    float opacity) {
  if (!detail::well_formed(target) || source == nullptr) return false;
  if (!merge_over_buffer(detail::mutable_pixels(target), target->w(), target->h(), target->d(),
                         source, x, y, opacity))
    return false;
  target->uncache();
  return true;
}

Fl_RGB_Image* merge_subtract(const Fl_RGB_Image* base, const Fl_RGB_Image* source, int x, int y,
                             float factor) {
  if (!blendable(base) || source == nullptr) return nullptr;
  std::unique_ptr<unsigned char[]> buffer = transparent_rgba(base->w(), base->h());
  if (!buffer) return nullptr;
  const unsigned w = static_cast<unsigned>(base->w());
  const unsigned h = static_cast<unsigned>(base->h());
  merge_over_buffer(buffer.get(), w, h, 4, base, 0, 0, 1.0f);
  merge_subtract_buffer(buffer.get(), w, h, 4, source, x, y, factor);
  return detail::wrap_owned(std::move(buffer), w, h, 4);
}

bool merge_subtract_in_place(Fl_RGB_Image* target, const Fl_RGB_Image* source, int x, int y,
                             float factor) {
  if (!detail::well_formed(target) || source == nullptr) return false;
  if (!merge_subtract_buffer(detail::mutable_pixels(target), target->w(), target->h(),
                             target->d(), source, x, y, factor))
    return false;
  target->uncache();
  return true;
}

}  // namespace pixops
