// The separable resampling engine: filter kernels and ResizeEngine, which
// resizes an image with a horizontal and a vertical pass
// (pixops/resize_kernels.cpp, pixops/resize_engine.cpp; the per-pass weight
// tables are internal).
// All sample arithmetic is double precision with each output sample's sum in
// source order; every channel, alpha included, is filtered alike. The
// conventions of pixops/pixops.h hold here too: the refusals they list (an
// unusable image, a null pointer) and memory that runs out give the failure
// result, and each function below lists only its own refusals.
#ifndef PIXOPS_RESIZE_ENGINE_H
#define PIXOPS_RESIZE_ENGINE_H

#include <cstdint>

class Fl_RGB_Image;

namespace pixops {

// A kernel: its value at a signed distance and its support radius `width`.
// Kernels are plain values; an engine borrows one and never deletes it.
class GenericFilter {
 public:
  explicit GenericFilter(double support) : width(support) {}
  virtual ~GenericFilter() {}
  // The kernel's weight at distance x from the centre; 0 outside the support.
  // With pixops::set_threads above 1 it may run on several threads at once.
  virtual double evaluate(double x) const = 0;

  double width;  // support radius in source pixels (at scale 1)
};

// 1 within half a pixel (|x| <= 0.5), else 0: nearest neighbour, averaging
// when shrinking.
class BoxFilter : public GenericFilter {
 public:
  BoxFilter();
  ~BoxFilter() override {}
  double evaluate(double x) const override;
};

// The triangle 1 - |x| on |x| < 1.
class BilinearFilter : public GenericFilter {
 public:
  BilinearFilter();
  ~BilinearFilter() override {}
  double evaluate(double x) const override;
};

// The cubic B-spline on |x| < 2: smooth, never negative, softens a little.
class BSplineFilter : public GenericFilter {
 public:
  BSplineFilter();
  ~BSplineFilter() override {}
  double evaluate(double x) const override;
};

// Mitchell-Netravali cubic with B = C = 1/3 on |x| < 2; p* and q* are its
// polynomial coefficients for |x| < 1 and 1 <= |x| < 2.
class BicubicFilter : public GenericFilter {
 public:
  BicubicFilter();
  ~BicubicFilter() override {}
  double evaluate(double x) const override;

  const double p0, p2, p3, q0, q1, q2, q3;
};

// sinc(x) * sinc(x / 3) on |x| < 3: the sharpest kernel, with slight ringing.
class Lanczos3Filter : public GenericFilter {
 public:
  Lanczos3Filter();
  ~Lanczos3Filter() override {}
  double evaluate(double x) const override;
};

// Resizes images with one borrowed kernel (the kernel must outlive the engine).
class ResizeEngine {
 public:
  explicit ResizeEngine(GenericFilter* filter);
  virtual ~ResizeEngine() {}

  // Single-channel mode turns depth-3/4 images grey from source channel
  // `selector` (1, 2 or 3; anything else means 0).
  void set_single_channel(bool on, uint8_t selector);

  // A new width x height image with the source's depth (the caller owns it; a
  // copy at the source's own size), or null for a null kernel, a depth
  // outside 1..4, a zero target size, a kernel width that is not a finite,
  // non-negative number, a side above INT32_MAX or a pass whose weight table
  // would hold more than 2^25 weights (256 MiB: the destination length times
  // the taps of a window, at most the source length). A kernel's support
  // beyond the source's length weighs nothing more and counts as that length.
  Fl_RGB_Image* resize(const Fl_RGB_Image* source, unsigned width, unsigned height);

  // Resamples every row of a packed buffer (rows x source_width x depth) to
  // destination_width pixels into `destination`, which the caller provides
  // (rows x destination_width x depth bytes). Does nothing for a depth outside
  // 1..4, a zero size or what resize refuses for its kernel and sizes. The
  // destination may overlap the source (the same buffer, say): the source is
  // then read as it was before the call, from a copy, so the bytes are the
  // same at every thread count.
  void horizontal_pass(const uint8_t* source, unsigned rows, unsigned source_width,
                       unsigned depth, uint8_t* destination, unsigned destination_width);
  // Resamples every column of a packed buffer (source_height x width x depth)
  // to destination_height rows into the caller's `destination`. Does nothing
  // for what horizontal_pass refuses.
  void vertical_pass(const uint8_t* source, unsigned width, unsigned source_height,
                     unsigned depth, uint8_t* destination, unsigned destination_height);

  GenericFilter* filter() const { return filter_; }
  bool single_channel() const { return single_channel_; }
  // The source channel of single-channel mode, 0 to 3 (0 when the mode is off).
  int32_t channel() const { return channel_; }

 private:
  GenericFilter* filter_;  // borrowed
  bool single_channel_;
  int32_t channel_;
};

}  // namespace pixops

#endif
