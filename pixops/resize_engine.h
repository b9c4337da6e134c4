// The separable resampling engine: filter kernels, per-pass weight tables and
// ResizeEngine, which resizes an image with a horizontal and a vertical pass.
// All sample arithmetic is double precision with each output sample's sum in
// source order; every channel, alpha included, is filtered alike.
#ifndef PIXOPS_RESIZE_ENGINE_H
#define PIXOPS_RESIZE_ENGINE_H

#include <cstdint>

class Fl_RGB_Image;

namespace pixops {

// A kernel: its value at a signed distance and its support radius `width`.
class GenericFilter {
 public:
  explicit GenericFilter(double support) : width(support) {}
  virtual ~GenericFilter() {}
  virtual double evaluate(double x) const = 0;

  double width;
};

class BoxFilter : public GenericFilter {
 public:
  BoxFilter();
  ~BoxFilter() override {}
  double evaluate(double x) const override;
};

class BilinearFilter : public GenericFilter {
 public:
  BilinearFilter();
  ~BilinearFilter() override {}
  double evaluate(double x) const override;
};

class BSplineFilter : public GenericFilter {
 public:
  BSplineFilter();
  ~BSplineFilter() override {}
  double evaluate(double x) const override;
};

// Mitchell-Netravali cubic with B = C = 1/3.
class BicubicFilter : public GenericFilter {
 public:
  BicubicFilter();
  ~BicubicFilter() override {}
  double evaluate(double x) const override;

  double p0, p2, p3, q0, q1, q2, q3;
};

class Lanczos3Filter : public GenericFilter {
 public:
  Lanczos3Filter();
  ~Lanczos3Filter() override {}
  double evaluate(double x) const override;
};

// The contributing source run of one output position.
struct ResampleWindow {
  double* weights;  // weight k belongs to source index left + k
  int32_t left;
  int32_t right;  // inclusive
};

// The weight table of one pass from source_length to destination_length.
class ResampleWeights {
 public:
  ResampleWeights(const GenericFilter* filter, unsigned destination_length,
                  unsigned source_length);
  ~ResampleWeights();
  ResampleWeights(const ResampleWeights&) = delete;
  ResampleWeights& operator=(const ResampleWeights&) = delete;

  // windows[i].weights[k], or 0.0 outside the table.
  double weight(unsigned i, unsigned k) const;
  int left(unsigned i) const { return windows[i].left; }
  int right(unsigned i) const { return windows[i].right; }

  ResampleWindow* windows;
  uint32_t window_size;
  uint32_t line_length;
};

// Resizes images with one borrowed kernel (the kernel must outlive the engine).
class ResizeEngine {
 public:
  explicit ResizeEngine(GenericFilter* filter);
  virtual ~ResizeEngine() {}

  // Single-channel mode turns depth-3/4 images grey from source channel
  // `selector` (1, 2 or 3; anything else means 0).
  void set_single_channel(bool on, uint8_t selector);

  // A new width x height image with the source's depth (the caller owns it),
  // or null for a null or empty source or a zero target size.
  Fl_RGB_Image* resize(const Fl_RGB_Image* source, unsigned width, unsigned height);

  void horizontal_pass(const uint8_t* source, unsigned rows, unsigned source_width,
                       unsigned depth, uint8_t* destination, unsigned destination_width);
  void vertical_pass(const uint8_t* source, unsigned width, unsigned source_height,
                     unsigned depth, uint8_t* destination, unsigned destination_height);

  GenericFilter* filter;
  bool single_channel;
  int32_t channel;
};

}  // namespace pixops

#endif
