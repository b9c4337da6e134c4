// Internal to the resampling engine: the pass implementations behind
// ResizeEngine on each path. Every path gives the same bytes:
// each output sample is the double sum of byte * weight in window order,
// rounded by sample_to_byte. The vector paths only differ in how many sums
// they carry at once; they never fuse a multiply into an add.
#ifndef PIXOPS_RESIZE_ENGINE_INTERNAL_H
#define PIXOPS_RESIZE_ENGINE_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "pixops/resize_engine.h"

namespace pixops {

namespace detail {
struct WindowPlan;
class WindowSpan;
}

// The contributing source run of one output position.
struct ResampleWindow {
  double* weights;  // weight k belongs to source index left + k
  int32_t left;
  int32_t right;  // inclusive
};

// The weight table of one pass from source_length to destination_length: one
// window per destination position. The table owns the windows and their
// weights (one block each) and frees them when it is destroyed. A zero length, a
// length above INT32_MAX, a null kernel, a kernel width that is not a finite,
// non-negative number or a table that cannot be allocated gives an empty
// table (no windows, line_length 0).
class ResampleWeights {
 public:
  // Builds the windows from the borrowed kernel (not kept), widened by the
  // shrink factor when shrinking; a window whose weights sum to more than 0 is
  // scaled to sum to 1.
  ResampleWeights(const GenericFilter* filter, unsigned destination_length,
                  unsigned source_length);
  ResampleWeights(const ResampleWeights&) = delete;
  ResampleWeights& operator=(const ResampleWeights&) = delete;

  // A table for the plan whose windows hold zero weights until fill() fills
  // them; empty when it cannot be allocated.
  explicit ResampleWeights(const detail::WindowPlan& plan);
  // Fills windows [first, end) as the first constructor does.
  void fill(const detail::WindowPlan& plan, uint32_t first, uint32_t end);

  // The table read by position, for its users outside the engine (the
  // tests, the fuzz target); the passes read `windows` directly.
  // windows[i].weights[k], or 0.0 outside the table.
  double weight(unsigned i, unsigned k) const;
  // The first and last source index of window i (i below line_length).
  int left(unsigned i) const { return windows[i].left; }
  int right(unsigned i) const { return windows[i].right; }

  ResampleWindow* windows;  // line_length windows
  uint32_t window_size;     // weights held per window
  uint32_t line_length;     // destination length

 private:
  // Takes the span's windows and their plan's sizes.
  void adopt(detail::WindowSpan* span, const detail::WindowPlan& plan);

  std::unique_ptr<ResampleWindow[]> window_block_;
  std::unique_ptr<double[]> weight_block_;
};

}  // namespace pixops

namespace pixops::detail {

enum class Path;

// How one pass weighs: the kernel, its support and stretch, the room per
// window and the source length. The engine names the plans and tables of a
// two-pass resize after their pass: `across` for the horizontal pass (one
// window per output column, along each row) and `down` for the vertical
// pass (one window per output row, along each column).
struct WindowPlan {
  const GenericFilter* filter;
  double support, f, inv, offset;
  uint32_t size;
  uint32_t source_length;
  uint32_t destination_length;
};

// The plan of a pass from source_length to destination_length; false for
// what ResampleWeights refuses.
bool plan_windows(const GenericFilter* filter, unsigned destination_length,
                  unsigned source_length, WindowPlan* plan);

// Window i of the plan into `window`, whose weights hold plan.size zeros.
void fill_window(const WindowPlan& plan, uint32_t i, ResampleWindow* window);

// Windows [first, end) of the plan, window i into windows[i - first], as
// fill_window makes each; the weights of a window whose kernel arguments
// equal a recent window's are copied from it rather than evaluated again.
void fill_windows(const WindowPlan& plan, uint32_t first, uint32_t end, ResampleWindow* windows);

// The first and last source index of window i before fill_window drops its
// trailing zero weights: the filled window lies within them.
void window_bounds(const WindowPlan& plan, uint32_t i, int32_t* left, int32_t* right);

// Work of filling one window, in the thread pool's units.
inline size_t window_work(const WindowPlan& plan) { return static_cast<size_t>(plan.size) * 256; }

// The most weights a table of windows may hold (256 MiB of doubles): the
// windows of one pass are destination length x taps, and a caller's kernel of
// wide support over a long side would otherwise ask for gigabytes.
constexpr size_t kMaxWeights = size_t{1} << 25;

// Windows [first, end) of a plan, their weights in one block.
class WindowSpan {
 public:
  // False when the windows cannot be allocated.
  bool build(const WindowPlan& plan, uint32_t first, uint32_t end);
  // build in two steps: room for windows [first, end) with zero weights,
  // then windows [first, end) of those filled (low() and high() stay 0).
  bool allocate(const WindowPlan& plan, uint32_t first, uint32_t end);
  void fill(const WindowPlan& plan, uint32_t first, uint32_t end);
  const ResampleWindow& operator[](uint32_t i) const { return windows_[i - first_]; }
  // The lowest left and the highest right of the windows.
  int32_t low() const { return low_; }
  int32_t high() const { return high_; }
  // Hands the windows and their weights over; the span is empty afterwards.
  void hand_over(std::unique_ptr<ResampleWindow[]>* windows, std::unique_ptr<double[]>* weights) {
    *windows = std::move(windows_);
    *weights = std::move(weights_);
  }

 private:
  std::unique_ptr<ResampleWindow[]> windows_;
  std::unique_ptr<double[]> weights_;
  uint32_t first_ = 0;
  int32_t low_ = 0;
  int32_t high_ = 0;
};

// Output columns [x0, x1) and rows [y0, y1) of a resize that narrows both
// sides (so the horizontal pass runs first), byte for byte as
// ResizeEngine::resize makes them, from only the part of the source they
// depend on: the work follows the pixels asked for, not the source's size.
class ResizeWindow {
 public:
  // False for what ResampleWeights refuses or when the windows cannot be
  // allocated. Needs x0 < x1 <= width < source_width and the same for rows.
  bool plan(const GenericFilter* filter, unsigned source_width, unsigned source_height,
            unsigned width, unsigned height, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1);
  // The source columns [left, right] and rows [top, bottom] read.
  int32_t left() const { return across_.low(); }
  int32_t right() const { return across_.high(); }
  int32_t top() const { return down_.low(); }
  int32_t bottom() const { return down_.high(); }
  // Writes the (x1 - x0) x (y1 - y0) output pixels, packed, from `region`,
  // the source rectangle above, packed (depth 1 to 4); false when the
  // intermediate rows cannot be allocated.
  bool run(const uint8_t* region, unsigned depth, uint8_t* out) const;

 private:
  WindowSpan across_;
  WindowSpan down_;
  uint32_t x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
};


// ResizeEngine's passes on an explicit path (ResizeEngine itself passes
// active_path()). False, with nothing written, for null buffers, a depth
// outside 1..4, a zero size or a weight table that cannot be built; false
// too when a band's scratch memory cannot be allocated (the other bands
// may have been written).
bool horizontal_pass_on_path(const ResizeEngine& engine, Path path, const uint8_t* source,
                             size_t rows, unsigned source_width, unsigned depth,
                             uint8_t* destination, unsigned destination_width);
bool vertical_pass_on_path(const ResizeEngine& engine, Path path, const uint8_t* source,
                           unsigned width, unsigned source_height, unsigned depth,
                           uint8_t* destination, unsigned destination_height);

// ResizeEngine::resize on an explicit path.
Fl_RGB_Image* resize_on_path(const ResizeEngine& engine, Path path, const Fl_RGB_Image* source,
                             unsigned width, unsigned height);

// The two helpers below are in an unnamed namespace: each file gets its own
// copy, compiled for its own instruction set.
namespace {

// A weighted sum rounded half up and clamped to a byte. Clamping before the
// conversion gives the same byte as converting first and keeps the
// conversion defined for any sum.
inline uint8_t sample_to_byte(double sum) {
  const double v = sum + 0.5;
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(static_cast<int>(v));
}

// Number of weights in window i (0 for an empty window).
inline unsigned window_taps(const ResampleWindow& window) {
  return window.right >= window.left ? static_cast<unsigned>(window.right - window.left + 1) : 0;
}

}  // namespace

// Vector passes, every channel filtered on its own. The horizontal pass works
// on `rows` rows of pixels of `depth` bytes. The vertical pass treats each of
// the row_bytes byte columns alike (channels do not mix vertically) and makes
// output rows [begin, end) into destination (output row begin first), reading
// source row r at source + (r - source_first) * row_bytes. Each is false, with
// nothing written, when its scratch memory cannot be allocated.
struct ResizeKernels {
  bool (*horizontal)(const ResampleWeights& weights, const uint8_t* source, size_t rows,
                     unsigned source_width, unsigned depth, uint8_t* destination,
                     unsigned destination_width);
  bool (*vertical)(const ResampleWeights& weights, uint32_t begin, uint32_t end,
                   const uint8_t* source, int32_t source_first, size_t row_bytes,
                   uint8_t* destination);
};

// The slots of paths_internal.h.
extern const ResizeKernels resize_scalar;
extern const ResizeKernels resize_sse41;
extern const ResizeKernels resize_avx2;

}  // namespace pixops::detail

#endif
