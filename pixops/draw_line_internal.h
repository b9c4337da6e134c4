// Internal to the drawing operations, declared with the line drawing that
// defines its functions (pixops/draw_line.cpp): blending a colour into image
// pixels and the hard-edged line walk, which the rectangles
// (pixops/rectangles.cpp) and the polygon fills (pixops/polygon.cpp) share.
//
// A colour 0xRRGGBBAA paints with opacity a = AA * 0.003921569 (single
// precision). The flat blend is precomputed once per call; the coverage blend
// scales the opacity by a per-pixel coverage. Both truncate toward zero.
#ifndef PIXOPS_DRAW_LINE_INTERNAL_H
#define PIXOPS_DRAW_LINE_INTERNAL_H

#include "image_core_internal.h"

#include <cstdint>

namespace pixops::detail {

// A colour with alpha 0 leaves every pixel as it is.
inline bool paints(unsigned colour) { return (colour & 0xffu) != 0; }

struct Rgba {
  unsigned r, g, b, a;
};

inline Rgba split_colour(unsigned colour) {
  return {(colour >> 24) & 0xffu, (colour >> 16) & 0xffu, (colour >> 8) & 0xffu, colour & 0xffu};
}

// An image's pixels addressed by signed coordinates, with per-pixel clipping.
class Canvas {
 public:
  explicit Canvas(Fl_RGB_Image* image)
      : pixels_(usable(image) ? mutable_pixels(image) : nullptr),
        width_(pixels_ ? image->w() : 0),
        height_(pixels_ ? image->h() : 0),
        depth_(pixels_ ? image->d() : 0) {}

  bool valid() const { return pixels_ != nullptr && valid_depth(depth_); }
  int64_t width() const { return width_; }
  int64_t height() const { return height_; }
  int depth() const { return depth_; }
  bool inside(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  unsigned char* at(int64_t x, int64_t y) const {
    return pixels_ + (static_cast<size_t>(y) * static_cast<size_t>(width_) +
                      static_cast<size_t>(x)) * static_cast<size_t>(depth_);
  }

 private:
  unsigned char* pixels_;
  int64_t width_;
  int64_t height_;
  int depth_;
};

// p -> trunc(p * (1 - a) + V), V precomputed per channel: R a, G a, B a for
// colour, ((G + B) + R) * (a / 3) for grey, (a * a) * 255 for alpha.
class FlatBlend {
 public:
  FlatBlend(unsigned colour, int depth) : depth_(depth) {
    const Rgba c = split_colour(colour);
    const float a = static_cast<float>(c.a) * kByteUnit;
    keep_ = 1.0f - a;
    const float alpha = (a * a) * 255.0f;
    if (depth <= 2) {
      value_[0] = static_cast<float>((c.g + c.b) + c.r) * (kOneThird * a);
      value_[1] = alpha;
    } else {
      value_[0] = static_cast<float>(c.r) * a;
      value_[1] = static_cast<float>(c.g) * a;
      value_[2] = static_cast<float>(c.b) * a;
      value_[3] = alpha;
    }
  }

  void operator()(unsigned char* p) const {
    for (int n = 0; n < depth_; ++n)
      p[n] = static_cast<unsigned char>(static_cast<float>(p[n]) * keep_ + value_[n]);
  }

 private:
  float keep_ = 0.0f;
  float value_[4] = {};
  int depth_;
};

// With f = coverage * a: p -> trunc(p * (1 - f) + X * f), X the colour byte
// (the integer grey (R + G + B) / 3 for grey) or 255 * a for alpha.
class CoverageBlend {
 public:
  CoverageBlend(unsigned colour, int depth) : depth_(depth) {
    const Rgba c = split_colour(colour);
    a_ = static_cast<float>(c.a) * kByteUnit;
    const float alpha = 255.0f * a_;
    if (depth <= 2) {
      target_[0] = static_cast<float>((c.r + c.g + c.b) / 3);
      target_[1] = alpha;
    } else {
      target_[0] = static_cast<float>(c.r);
      target_[1] = static_cast<float>(c.g);
      target_[2] = static_cast<float>(c.b);
      target_[3] = alpha;
    }
  }

  void operator()(unsigned char* p, float coverage) const {
    const float f = coverage * a_;
    const float keep = 1.0f - f;
    for (int n = 0; n < depth_; ++n)
      p[n] = static_cast<unsigned char>(static_cast<float>(p[n]) * keep + target_[n] * f);
  }

 private:
  float a_ = 0.0f;
  float target_[4] = {};
  int depth_;
};

// The hard-edged (Bresenham) line from (x0, y0) to (x1, y1), both ends
// included, each pixel clipped and blended once (pixops/draw_line.cpp; the
// rectangle outline draws its sides with it).
void flat_line(const Canvas& canvas, const FlatBlend& blend, int64_t x0, int64_t y0, int64_t x1,
               int64_t y1);

// m after `steps` repetitions of m = m + g in single precision, exactly as
// the loop would leave it, in a number of steps that does not grow with
// `steps`: the anti-aliased line skips the part of its walk outside the
// image this way and still meets the image with the same accumulated value.
float repeated_sum(float m, float g, uint64_t steps);

}  // namespace pixops::detail

#endif
