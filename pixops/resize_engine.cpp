// ResampleWeights, the scalar passes and ResizeEngine::resize. The scalar
// passes are the reference every vector path must match byte for byte; the
// vector paths also run two-pass resizes in bands instead of through a whole
// intermediate image. The engine picks a path once per process (see
// resize_engine_internal.h). With more than one thread every pass, and every
// banded resize, splits its output rows over the thread pool; each output
// sample is still one sum in window order, so the bytes do not change.
#include "pixops/resize_engine.h"

#include "pixops/pixops.h"

#include "paths_internal.h"
#include "image_core_internal.h"
#include "lanes_internal.h"
#include "parallel_internal.h"
#include "resize_engine_internal.h"
#include "resize_engine_vector_internal.h"

#include <FL/Fl_Image.H>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace pixops {

// ---- weight tables ----------------------------------------------------------

namespace detail {

bool plan_windows(const GenericFilter* filter, unsigned destination_length,
                  unsigned source_length, WindowPlan* plan) {
  // An empty side has no samples to weigh; a kernel whose support is not a
  // finite, non-negative number weighs none; window bounds are 32-bit.
  if (filter == nullptr || destination_length == 0 || source_length == 0) return false;
  if (destination_length > INT32_MAX || source_length > INT32_MAX) return false;
  if (!(filter->width >= 0.0) || !std::isfinite(filter->width)) return false;
  const double destination = destination_length;
  const double source = source_length;
  const double scale = destination / source;
  plan->filter = filter;
  plan->support = filter->width;
  plan->f = 1.0;
  if (scale < 1.0) {
    plan->support = filter->width / scale;
    plan->f = scale;
  }
  if (!std::isfinite(plan->support)) return false;
  // A window never reaches beyond the source, so a wider support weighs
  // nothing more: 2 * ceil(support) + 1 weights, but never more than the
  // source has samples.
  plan->support = std::min(plan->support, source);
  const double slots = 2.0 * std::ceil(plan->support) + 1.0;
  plan->size = slots < source ? static_cast<uint32_t>(slots) : source_length;
  plan->source_length = source_length;
  plan->destination_length = destination_length;
  plan->inv = 1.0 / scale;
  plan->offset = 0.5 / scale - 0.5;
  return true;
}

double window_center(const WindowPlan& plan, uint32_t i) {
  return static_cast<double>(i) * plan.inv + plan.offset;
}

namespace {

// The kernel's argument for source index j of a window centred at `center`.
double kernel_argument(const WindowPlan& plan, double center, int32_t j) {
  return (center - j) * plan.f;
}

// The bits of a double: arguments are matched bit for bit, so that -0.0 and
// 0.0 stay apart.
uint64_t bits_of(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void window_bounds(const WindowPlan& plan, uint32_t i, int32_t* left_out, int32_t* right_out) {
  const double center = window_center(plan, i);
  const double last = static_cast<double>(plan.source_length) - 1.0;
  // Limited to the source before the conversion, which keeps it defined.
  int32_t left = static_cast<int32_t>(std::max(std::floor(center - plan.support), 0.0));
  int32_t right = static_cast<int32_t>(std::min(std::ceil(center + plan.support), last));
  if (static_cast<int64_t>(right) - left >= static_cast<int64_t>(plan.size)) {
    if (left < static_cast<int64_t>(plan.source_length)) {
      ++left;
    } else {
      --right;
    }
  }
  *left_out = left;
  *right_out = right;
}

void fill_window(const WindowPlan& plan, uint32_t i, ResampleWindow* window) {
  const double center = window_center(plan, i);
  int32_t left = 0, right = 0;
  window_bounds(plan, i, &left, &right);
  window->left = left;
  window->right = right;
  if (left > right) return;

  double* weights = window->weights;
  double total = 0.0;
  for (int32_t j = left; j <= right; ++j) {
    const double weight = plan.filter->evaluate(kernel_argument(plan, center, j)) * plan.f;
    weights[j - left] = weight;
    total = total + weight;
  }
  if (total != 1.0 && total > 0.0) {
    const double r = 1.0 / total;
    for (int32_t j = left; j <= right; ++j) weights[j - left] *= r;
    while (window->right > window->left && weights[window->right - window->left] == 0.0) {
      --window->right;
    }
  }
}

namespace {

// Fills consecutive windows of a plan. The kernel is a function of its
// argument, so a window whose arguments are, bit for bit, those of one of the
// last kRecalled windows filled gets that window's weights copied instead of
// evaluating the kernel again: the inner windows of a resize by a whole
// factor share one set of arguments, those of a resize by p/q a cycle of q.
class WindowFiller {
 public:
  WindowFiller(const WindowPlan& plan, ResampleWindow* windows, uint32_t first)
      : plan_(plan), windows_(windows), first_(first) {}

  void fill(uint32_t i) {
    Recent now{0, 0, i};
    window_bounds(plan_, i, &now.left, &now.right);
    const Recent* same = recalled(now);
    ResampleWindow* window = &windows_[i - first_];
    if (same == nullptr) {
      fill_window(plan_, i, window);
    } else {
      copy_weights(windows_[same->index - first_], now.left, window);
    }
    recent_[filled_++ % kRecalled] = now;
  }

 private:
  static constexpr unsigned kRecalled = 16;
  // A window filled lately, with the bounds window_bounds gave it.
  struct Recent {
    int32_t left, right;
    uint32_t index;
  };

  // The latest recent window with the arguments of `now`, or null.
  const Recent* recalled(const Recent& now) const {
    const unsigned count = filled_ < kRecalled ? filled_ : kRecalled;
    for (unsigned back = 1; back <= count; ++back) {
      const Recent& earlier = recent_[(filled_ - back) % kRecalled];
      if (same_arguments(earlier, now)) return &earlier;
    }
    return nullptr;
  }

  bool same_arguments(const Recent& a, const Recent& b) const {
    if (a.right - a.left != b.right - b.left) return false;
    const double center_a = window_center(plan_, a.index);
    const double center_b = window_center(plan_, b.index);
    for (int32_t k = 0; k <= a.right - a.left; ++k) {
      if (bits_of(kernel_argument(plan_, center_a, a.left + k)) !=
          bits_of(kernel_argument(plan_, center_b, b.left + k)))
        return false;
    }
    return true;
  }

  // What fill_window writes for a window at `left` with the arguments of
  // `same`.
  static void copy_weights(const ResampleWindow& same, int32_t left, ResampleWindow* window) {
    window->left = left;
    window->right = left + (same.right - same.left);
    if (same.right >= same.left) {
      std::memcpy(window->weights, same.weights,
                  static_cast<size_t>(same.right - same.left + 1) * sizeof(double));
    }
  }

  const WindowPlan& plan_;
  ResampleWindow* const windows_;
  const uint32_t first_;
  Recent recent_[kRecalled];
  unsigned filled_ = 0;
};

}  // namespace

void fill_windows(const WindowPlan& plan, uint32_t first, uint32_t end, ResampleWindow* windows) {
  WindowFiller filler(plan, windows, first);
  for (uint32_t i = first; i < end; ++i) filler.fill(i);
}

bool WindowSpan::allocate(const WindowPlan& plan, uint32_t first, uint32_t end) {
  const uint32_t count = end - first;
  if (count == 0 || size_t(count) > kMaxWeights / plan.size) return false;
  windows_ = new_array<ResampleWindow>(count);
  weights_ = new_zeroed_array<double>(size_t(count) * plan.size);
  if (!windows_ || !weights_) return false;
  first_ = first;
  for (uint32_t k = 0; k < count; ++k) windows_[k].weights = weights_.get() + size_t(k) * plan.size;
  return true;
}

void WindowSpan::fill(const WindowPlan& plan, uint32_t first, uint32_t end) {
  fill_windows(plan, first, end, &windows_[first - first_]);
}

bool WindowSpan::build(const WindowPlan& plan, uint32_t first, uint32_t end) {
  if (!allocate(plan, first, end)) return false;
  const uint32_t count = end - first;
  // Each window depends on its position alone, so the windows split over the
  // thread pool.
  for_each_band(count, window_work(plan), [&](size_t a, size_t b) {
    fill(plan, first + static_cast<uint32_t>(a), first + static_cast<uint32_t>(b));
  });
  low_ = INT32_MAX;
  high_ = 0;
  for (uint32_t k = 0; k < count; ++k) {
    low_ = std::min(low_, windows_[k].left);
    high_ = std::max(high_, windows_[k].right);
  }
  if (high_ < low_) high_ = low_;
  return true;
}

}  // namespace detail

ResampleWeights::ResampleWeights(const GenericFilter* filter, unsigned destination_length,
                                 unsigned source_length)
    : windows(nullptr), window_size(0), line_length(0) {
  detail::WindowPlan plan;
  if (!detail::plan_windows(filter, destination_length, source_length, &plan)) return;
  detail::WindowSpan span;
  if (span.build(plan, 0, destination_length)) adopt(&span, plan);
}

ResampleWeights::ResampleWeights(const detail::WindowPlan& plan)
    : windows(nullptr), window_size(0), line_length(0) {
  detail::WindowSpan span;
  if (span.allocate(plan, 0, plan.destination_length)) adopt(&span, plan);
}

void ResampleWeights::adopt(detail::WindowSpan* span, const detail::WindowPlan& plan) {
  span->hand_over(&window_block_, &weight_block_);
  windows = window_block_.get();
  window_size = plan.size;
  line_length = plan.destination_length;
}

void ResampleWeights::fill(const detail::WindowPlan& plan, uint32_t first, uint32_t end) {
  detail::fill_windows(plan, first, end, &windows[first]);
}

double ResampleWeights::weight(unsigned i, unsigned k) const {
  if (i < line_length && k < window_size) return windows[i].weights[k];
  return 0.0;
}

namespace {

using detail::alloc_bytes;
using detail::alloc_pixels;
using detail::every_band;
using detail::image_bytes;
using detail::kernel_on_path;
using detail::Path;
using detail::PathTable;
using detail::pixels;
using detail::sample_to_byte;
using detail::valid_depth;
using detail::window_taps;
using detail::wrap_owned;

// ---- the scalar path's passes -------------------------------------------------

// The passes' Isa on the scalar path: the compiler's portable vector types,
// which it maps onto the baseline instruction set. A vector of four sums is
// a pair of 16-byte vectors, the width of SSE2 on x86-64.
struct Portable {
  typedef double Pair __attribute__((vector_size(16)));
  typedef int32_t Int32Pair __attribute__((vector_size(8)));
  typedef uint8_t BytePair __attribute__((vector_size(2)));
  struct V {
    Pair lo, hi;
  };

  static V zero() { return {Pair{}, Pair{}}; }
  static V broadcast(const double* p) {
    const Pair v = Pair{} + *p;
    return {v, v};
  }
  static V load(const double* p) {
    return {detail::load_lanes<Pair>(p), detail::load_lanes<Pair>(p + 2)};
  }
  static void store(double* p, V v) {
    std::memcpy(p, &v.lo, sizeof v.lo);
    std::memcpy(p + 2, &v.hi, sizeof v.hi);
  }
  static V add(V a, V b) { return {a.lo + b.lo, a.hi + b.hi}; }
  static V mul(V a, V b) { return {a.lo * b.lo, a.hi * b.hi}; }
  static Pair pair_of(const uint8_t* p) {
    return __builtin_convertvector(detail::load_lanes<BytePair>(p), Pair);
  }
  static V from_bytes(const uint8_t* p) { return {pair_of(p), pair_of(p + 2)}; }
  // sample_to_byte lane by lane (NaN and sums up to -0.5 give 0), into
  // memory order.
  static void round_pair(Pair sum, uint8_t* out) {
    const Pair zero = {}, top = zero + 255.0;
    Pair v = sum + 0.5;
    v = detail::select_lanes(v > zero, v, zero);
    v = detail::select_lanes(v < top, v, top);
    const BytePair bytes = __builtin_convertvector(__builtin_convertvector(v, Int32Pair), BytePair);
    std::memcpy(out, &bytes, sizeof bytes);
  }
  static uint32_t pack4(V sum) {
    uint8_t bytes[4];
    round_pair(sum.lo, bytes);
    round_pair(sum.hi, bytes + 2);
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  static void interleave_rows(const uint8_t* const rows[4], size_t samples, double* lanes) {
    for (size_t s = 0; s < samples; ++s) {
      for (int r = 0; r < 4; ++r) lanes[s * 4 + r] = rows[r][s];
    }
  }
  // pack4 put lane r at byte r of each word in memory.
  static void deinterleave(const uint32_t* packed, size_t samples, uint8_t* const rows[4],
                           unsigned count) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(packed);
    for (unsigned r = 0; r < count; ++r) {
      uint8_t* row = rows[r];
      for (size_t s = 0; s < samples; ++s) row[s] = bytes[4 * s + r];
    }
  }
};

const PathTable<detail::ResizeKernels> resize_paths = {&detail::resize_scalar, &detail::resize_sse41,
                                                      &detail::resize_avx2};

// One output sample as every pass makes it: the double sum of byte * weight
// in window order, rounded by sample_to_byte; tap k is read at first[k * stride].
uint8_t window_sample(const ResampleWindow& window, const uint8_t* first, size_t stride) {
  const unsigned taps = window_taps(window);
  double sum = 0.0;
  for (unsigned k = 0; k < taps; ++k) sum += first[k * stride] * window.weights[k];
  return sample_to_byte(sum);
}

}  // namespace

// ---- windows of a resize ---------------------------------------------------------

namespace detail {

const ResizeKernels resize_scalar = {VectorPasses<Portable>::horizontal,
                                     VectorPasses<Portable>::vertical};

bool ResizeWindow::plan(const GenericFilter* filter, unsigned source_width,
                        unsigned source_height, unsigned width, unsigned height, uint32_t x0,
                        uint32_t x1, uint32_t y0, uint32_t y1) {
  WindowPlan across, down;
  if (!plan_windows(filter, width, source_width, &across) ||
      !plan_windows(filter, height, source_height, &down))
    return false;
  x0_ = x0;
  x1_ = x1;
  y0_ = y0;
  y1_ = y1;
  return across_.build(across, x0, x1) && down_.build(down, y0, y1);
}

bool ResizeWindow::run(const uint8_t* region, unsigned depth, uint8_t* out) const {
  const size_t region_row = (static_cast<size_t>(right() - left()) + 1) * depth;
  const size_t region_rows = static_cast<size_t>(bottom() - top()) + 1;
  const size_t out_row = static_cast<size_t>(x1_ - x0_) * depth;
  const std::unique_ptr<uint8_t[]> between = alloc_bytes(region_rows * out_row);
  if (!between) return false;
  // The horizontal pass over the region's rows, then the vertical pass.
  for (size_t y = 0; y < region_rows; ++y) {
    for (uint32_t i = x0_; i < x1_; ++i) {
      const ResampleWindow& window = across_[i];
      const uint8_t* first = region + y * region_row + size_t(window.left - left()) * depth;
      uint8_t* made = between.get() + y * out_row + size_t(i - x0_) * depth;
      for (unsigned c = 0; c < depth; ++c) made[c] = window_sample(window, first + c, depth);
    }
  }
  for (uint32_t r = y0_; r < y1_; ++r) {
    const ResampleWindow& window = down_[r];
    const uint8_t* first = between.get() + size_t(window.left - top()) * out_row;
    uint8_t* made = out + size_t(r - y0_) * out_row;
    for (size_t at = 0; at < out_row; ++at) made[at] = window_sample(window, first + at, out_row);
  }
  return true;
}

}  // namespace detail

namespace {

// ---- path selection and the passes on a path ------------------------------------

// Grey mode needs a colour image and a channel it has; depths 1 and 2 (already
// grey) and depth 3 asked for channel 3 are filtered ordinarily.
int grey_channel(const ResizeEngine& engine, unsigned depth) {
  if (!engine.single_channel() || depth < 3) return -1;
  return static_cast<unsigned>(engine.channel()) < depth ? engine.channel() : -1;
}

// The passes of one path for one depth and channel mode. They filter every
// channel on its own; grey mode then equals copying the selected channel's
// byte over the three colour bytes (that byte is the very sum grey mode
// stores there), so each pass ends with that copy over what it made.
class PathPasses {
 public:
  PathPasses(const ResizeEngine& engine, Path path, unsigned depth)
      : horizontal_(kernel_on_path(resize_paths, &detail::ResizeKernels::horizontal, path)),
        vertical_(kernel_on_path(resize_paths, &detail::ResizeKernels::vertical, path)),
        depth_(depth),
        grey_(grey_channel(engine, depth)) {}

  // Both are false, with nothing written, when the pass's scratch memory
  // cannot be allocated.
  bool horizontal(const ResampleWeights& weights, const uint8_t* source, size_t rows,
                  unsigned source_width, uint8_t* destination, unsigned destination_width) const {
    if (!horizontal_(weights, source, rows, source_width, depth_, destination, destination_width))
      return false;
    spread_grey(destination, rows * destination_width);
    return true;
  }

  // Output rows [begin, end) of rows `width` pixels wide; source row r is read
  // at source + (r - source_first) rows.
  bool vertical(const ResampleWeights& weights, uint32_t begin, uint32_t end,
                const uint8_t* source, int32_t source_first, unsigned width,
                uint8_t* destination) const {
    if (!vertical_(weights, begin, end, source, source_first, static_cast<size_t>(width) * depth_,
                   destination))
      return false;
    spread_grey(destination, static_cast<size_t>(end - begin) * width);
    return true;
  }

 private:
  void spread_grey(uint8_t* pixels, size_t count) const {
    if (grey_ < 0) return;
    for (size_t p = 0; p < count; ++p, pixels += depth_) {
      pixels[0] = pixels[1] = pixels[2] = pixels[grey_];
    }
  }

  decltype(detail::ResizeKernels::horizontal) horizontal_;
  decltype(detail::ResizeKernels::vertical) vertical_;
  unsigned depth_;
  int grey_;
};

// The same-size request: a plain copy of the w * h * d bytes, no filtering.
Fl_RGB_Image* same_size_copy(const Fl_RGB_Image* source) {
  std::unique_ptr<unsigned char[]> buffer = alloc_pixels(source->w(), source->h(), source->d());
  if (!buffer) return nullptr;
  std::memcpy(buffer.get(), pixels(source), image_bytes(source));
  return wrap_owned(std::move(buffer), source->w(), source->h(), source->d());
}

// The source of a pass, or a copy of it in *copy when the destination shares
// memory with it: each output row is then made from the source as it was,
// not from rows another band has already written. Null when the copy cannot
// be allocated.
const uint8_t* unaliased(const uint8_t* source, size_t source_bytes, const uint8_t* destination,
                         size_t destination_bytes, std::unique_ptr<uint8_t[]>* copy) {
  if (!detail::overlapping(source, source_bytes, destination, destination_bytes)) return source;
  *copy = alloc_bytes(source_bytes);
  if (*copy) std::memcpy(copy->get(), source, source_bytes);
  return copy->get();
}

// A table that could not be built (a kernel without a usable support, or no
// memory for it) holds no windows.
bool built(const ResampleWeights& weights, unsigned destination_length) {
  return weights.line_length == destination_length;
}

// A two-pass resize is cut into small tasks of one pool job that the
// threads claim in order (detail::for_each_task_in_order), so a slow thread
// just does fewer of them. Every task computes exactly the intermediate rows
// and output rows the whole-image passes would, in the same order of passes,
// so the bytes are the same however the work is cut or shared.

// Rows a task makes: enough for the vector passes to run at speed, few
// enough that every thread of a large machine gets several tasks.
constexpr size_t kTaskRows = 16;
// Windows of a weight table filled by one task.
constexpr uint32_t kTableTaskWindows = 64;

// Waits, yielding, until ready() (a condition other tasks make true) holds;
// false when the job failed meanwhile, so no task waits for one that will
// not come.
template <typename Ready>
bool wait_until(const std::atomic<bool>& failed, Ready ready) {
  while (!ready()) {
    if (failed.load(std::memory_order_acquire)) return false;
    std::this_thread::yield();
  }
  return !failed.load(std::memory_order_acquire);
}

// Runs task(); when it throws (a caller's kernel may), marks the job failed
// before the exception goes on, so that no task waits for it.
template <typename Task>
void run_marking_failure(std::atomic<bool>& failed, const Task& task) {
  try {
    task();
  } catch (...) {
    failed = true;
    throw;
  }
}

// The threads a job of the plan runs on.
size_t plan_threads(const detail::BandPlan& plan) { return std::min(plan.bands, plan.threads); }

// The rows of the next task of a pass whose tasks take `most` rows, when
// `left` rows are left. On several threads the tasks shrink towards the end,
// to the rows left shared out as two tasks a thread but no fewer than
// `fewest`, so that the threads run out of work together rather than
// waiting for the last long task.
uint32_t task_rows(size_t threads, uint32_t left, uint32_t most, uint32_t fewest) {
  uint32_t rows = most;
  if (threads > 1) {
    const size_t share = (left + 2 * threads - 1) / (2 * threads);
    rows = static_cast<uint32_t>(std::clamp<size_t>(share, fewest, most));
  }
  return std::min(rows, left);
}

// The two weight tables of a two-pass resize, allocated with zero weights
// and filled by tasks of the resize's own job, kTableTaskWindows windows
// each, the across table's first: no job of their own to wake the threads
// for, and the threads take to the rows as soon as the windows are done.
class WeightTables {
 public:
  WeightTables(const GenericFilter* filter, unsigned width, unsigned source_width,
               unsigned height, unsigned source_height)
      : planned_(detail::plan_windows(filter, width, source_width, &plans_[0]) &&
                 detail::plan_windows(filter, height, source_height, &plans_[1])) {}

  // False when the kernel has no usable support or a table cannot be
  // allocated.
  bool allocate() {
    if (!planned_) return false;
    for (int t = 0; t < 2; ++t) {
      const uint32_t windows = plans_[t].destination_length;
      tables_[t].emplace(plans_[t]);
      if (!built(*tables_[t], windows)) return false;
      tasks_[t] = (windows + kTableTaskWindows - 1) / kTableTaskWindows;
    }
    return true;
  }

  size_t tasks() const { return tasks_[0] + tasks_[1]; }

  // Fill task `task` of tasks().
  void fill(size_t task) {
    const int t = task < tasks_[0] ? 0 : 1;
    const size_t first = (t == 0 ? task : task - tasks_[0]) * kTableTaskWindows;
    const uint32_t end = static_cast<uint32_t>(
        std::min<size_t>(first + kTableTaskWindows, plans_[t].destination_length));
    tables_[t]->fill(plans_[t], static_cast<uint32_t>(first), end);
    filled_[t].fetch_add(1, std::memory_order_release);
  }

  // Whether every window of the across table is filled.
  bool across_filled() const { return filled(0); }
  // Whether every window of the down table is filled.
  bool down_filled() const { return filled(1); }

  const ResampleWeights& across() const { return *tables_[0]; }
  const ResampleWeights& down() const { return *tables_[1]; }
  const detail::WindowPlan& down_plan() const { return plans_[1]; }

 private:
  bool filled(int t) const { return filled_[t].load(std::memory_order_acquire) == tasks_[t]; }

  detail::WindowPlan plans_[2]{};  // across, then down
  const bool planned_;
  std::optional<ResampleWeights> tables_[2];
  size_t tasks_[2] = {0, 0};
  std::atomic<size_t> filled_[2] = {{0}, {0}};
};

// What a two-pass resize of either shape holds: its weight tables, its
// passes, the two images and whether a task failed.
class TwoPassResize {
 public:
  TwoPassResize(const ResizeEngine& engine, Path path, const uint8_t* source,
                unsigned source_width, unsigned source_height, unsigned depth,
                uint8_t* destination, unsigned width, unsigned height)
      : tables_(engine.filter(), width, source_width, height, source_height),
        passes_(engine, path, depth),
        source_(source),
        source_width_(source_width),
        source_height_(source_height),
        depth_(depth),
        destination_(destination),
        width_(width),
        height_(height) {}

 protected:
  size_t source_row() const { return static_cast<size_t>(source_width_) * depth_; }
  size_t output_row() const { return static_cast<size_t>(width_) * depth_; }

  WeightTables tables_;
  const PathPasses passes_;
  const uint8_t* const source_;
  const unsigned source_width_, source_height_, depth_;
  uint8_t* const destination_;
  const unsigned width_, height_;
  std::atomic<bool> failed_{false};
};

// Widening: the vertical pass makes intermediate rows, the horizontal pass
// turns each into the output row of the same index, so a task of output rows
// needs nothing from another task but the weight tables; each thread has one
// buffer for its rows. A task's vertical pass converts the source rows its
// windows share once for all its rows, so its tasks are larger.
constexpr uint32_t kWideningRows = 4 * kTaskRows;

class Widening : TwoPassResize {
 public:
  using TwoPassResize::TwoPassResize;

  // False when a table, a thread's buffer or a pass's scratch memory cannot
  // be allocated.
  bool run() {
    if (!tables_.allocate()) return false;
    const size_t in_row = source_row();
    const size_t task_work = kWideningRows * (in_row + output_row()) *
                             (tables_.across().window_size + tables_.down().window_size);
    // The fewest tasks there can be: row tasks take kWideningRows rows at
    // most.
    const size_t count = tables_.tasks() + (height_ + kWideningRows - 1) / kWideningRows;
    const detail::BandPlan plan = detail::plan_bands(count, task_work, 1);
    plan_rows(plan_threads(plan));
    const size_t fills = tables_.tasks();
    detail::for_each_task_in_order(fills + starts_.size() - 1, plan, [this, in_row, fills] {
      return [this, band = detail::new_array<uint8_t>(kWideningRows * in_row), fills](size_t task) {
        run_marking_failure(failed_, [&] {
          if (task < fills) {
            tables_.fill(task);
          } else {
            make_rows(task - fills, band.get());
          }
        });
      };
    });
    return !failed_;
  }

 private:
  // The first output row of each row task, then the height.
  void plan_rows(size_t threads) {
    for (uint32_t first = 0; first < height_;) {
      starts_.push_back(first);
      first += task_rows(threads, height_ - first, kWideningRows, kTaskRows);
    }
    starts_.push_back(height_);
  }

  // Row task k through the thread's buffer `band` (null when it could not
  // be allocated).
  void make_rows(size_t k, uint8_t* band) {
    if (band == nullptr) {
      failed_ = true;
      return;
    }
    if (!wait_until(failed_, [this] { return tables_.across_filled() && tables_.down_filled(); }))
      return;
    const uint32_t first = starts_[k];
    const uint32_t last = starts_[k + 1];
    const bool made =
        passes_.vertical(tables_.down(), first, last, source_, 0, source_width_, band) &&
        passes_.horizontal(tables_.across(), band, last - first, source_width_,
                           destination_ + first * output_row(), width_);
    if (!made) failed_ = true;
  }

  std::vector<uint32_t> starts_;
};

// Narrowing: the horizontal pass makes every source row narrower into an
// intermediate image, the vertical pass reads the rows its windows cover.
// One job holds every task: filling the two weight tables, the horizontal
// tasks (kTaskRows intermediate rows each) and the vertical tasks (output
// rows). A horizontal task waits for the across table, a vertical task for
// the down table and the horizontal tasks it reads; each intermediate row is
// made once.
class Narrowing : TwoPassResize {
 public:
  using TwoPassResize::TwoPassResize;

  // False when a table, the intermediate image or a pass's scratch memory
  // cannot be allocated.
  bool run() {
    if (!tables_.allocate()) return false;
    const size_t between_row = output_row();
    const std::unique_ptr<uint8_t[]> between = alloc_bytes(source_height_ * between_row);
    if (!between) return false;
    between_ = between.get();
    horizontal_tasks_ = (source_height_ + kTaskRows - 1) / kTaskRows;
    // The fewest tasks there can be: vertical tasks are kVerticalRows rows
    // at most.
    const size_t vertical_tasks = (height_ + kVerticalRows - 1) / kVerticalRows;
    const size_t count = tables_.tasks() + horizontal_tasks_ + vertical_tasks;
    const size_t task_work =
        kTaskRows * (source_row() + between_row) * tables_.across().window_size;
    // One plan for the order of the tasks and for running them, so both
    // follow one reading of the thread count.
    const detail::BandPlan plan = detail::plan_bands(count, task_work, 1);
    plan_tasks(plan_threads(plan));
    made_ = detail::new_array<std::atomic<bool>>(horizontal_tasks_);
    if (!made_) return false;
    for (size_t k = 0; k < horizontal_tasks_; ++k) made_[k] = false;
    detail::for_each_task_in_order(tasks_.size(), plan, [this] {
      return [this](size_t i) {
        run_marking_failure(failed_, [this, i] { run_task(tasks_[i]); });
      };
    });
    return !failed_;
  }

 private:
  enum class Kind { fill, horizontal, vertical };
  struct Task {
    Kind kind;
    uint32_t first, end;  // fill task, intermediate rows or output rows
  };

  // A vertical task converts the rows its windows share once for all its
  // output rows, so it takes twice a horizontal task's rows, and no fewer
  // than half of them.
  static constexpr uint32_t kVerticalRows = 2 * kTaskRows;
  static constexpr uint32_t kFewestVerticalRows = kTaskRows / 2;

  // The tasks in the order `threads` threads claim them. Each vertical task
  // comes after the horizontal tasks it reads and `lag` more: none on one
  // thread, so that it reads their rows while they are still in cache; two a
  // thread on several, so that those rows are made by the time it is claimed
  // (the tasks just before it may still be running) and are still in the
  // shared cache.
  void plan_tasks(size_t threads) {
    const uint32_t lag = threads > 1 ? static_cast<uint32_t>(2 * threads * kTaskRows) : 0;
    for (size_t k = 0; k < tables_.tasks(); ++k) {
      tasks_.push_back({Kind::fill, static_cast<uint32_t>(k), static_cast<uint32_t>(k + 1)});
    }
    uint32_t made = 0;  // intermediate rows whose horizontal task is placed
    const auto place_horizontal_up_to = [this, &made](uint32_t needed) {
      while (made < needed) {
        const uint32_t next = std::min<uint32_t>(made + kTaskRows, source_height_);
        tasks_.push_back({Kind::horizontal, made, next});
        made = next;
      }
    };
    for (uint32_t first = 0; first < height_;) {
      const uint32_t end =
          first + task_rows(threads, height_ - first, kVerticalRows, kFewestVerticalRows);
      const uint32_t needed = rows_read(first, end).second + 1;
      place_horizontal_up_to(static_cast<uint32_t>(
          std::min<size_t>(size_t(needed) + lag, source_height_)));
      tasks_.push_back({Kind::vertical, first, end});
      first = end;
    }
    place_horizontal_up_to(static_cast<uint32_t>(source_height_));
  }

  // The first and last intermediate rows output rows [first, end) may read.
  std::pair<uint32_t, uint32_t> rows_read(uint32_t first, uint32_t end) const {
    int32_t low = INT32_MAX, high = 0;
    for (uint32_t i = first; i < end; ++i) {
      int32_t left = 0, right = 0;
      detail::window_bounds(tables_.down_plan(), i, &left, &right);
      low = std::min(low, left);
      high = std::max(high, right);
    }
    return {static_cast<uint32_t>(std::max(low, 0)), static_cast<uint32_t>(high)};
  }

  void run_task(const Task& task) {
    switch (task.kind) {
      case Kind::fill:
        tables_.fill(task.first);
        break;
      case Kind::horizontal:
        make_intermediate_rows(task.first, task.end);
        break;
      case Kind::vertical:
        make_output_rows(task.first, task.end);
        break;
    }
  }

  void make_intermediate_rows(uint32_t first, uint32_t end) {
    if (!wait_until(failed_, [this] { return tables_.across_filled(); })) return;
    if (!passes_.horizontal(tables_.across(), source_ + first * source_row(), end - first,
                            source_width_, between_ + first * output_row(), width_)) {
      failed_ = true;
      return;
    }
    made_[first / kTaskRows].store(true, std::memory_order_release);
  }

  void make_output_rows(uint32_t first, uint32_t end) {
    const auto [low_row, high_row] = rows_read(first, end);
    const size_t low = low_row / kTaskRows;
    const size_t high = high_row / kTaskRows;
    const bool ready = wait_until(failed_, [this, low, high] {
      if (!tables_.down_filled()) return false;
      for (size_t k = low; k <= high; ++k) {
        if (!made_[k].load(std::memory_order_acquire)) return false;
      }
      return true;
    });
    if (!ready) return;
    if (!passes_.vertical(tables_.down(), first, end, between_, 0, width_,
                          destination_ + first * output_row()))
      failed_ = true;
  }

  uint8_t* between_ = nullptr;
  std::vector<Task> tasks_;
  size_t horizontal_tasks_ = 0;
  std::unique_ptr<std::atomic<bool>[]> made_;
};

// resize_on_path after its acceptance rule: null when a table, a buffer or
// the result cannot be allocated.
Fl_RGB_Image* resize_checked(const ResizeEngine& engine, Path path, const Fl_RGB_Image* source,
                             unsigned width, unsigned height) {
  const unsigned source_width = source->w();
  const unsigned source_height = source->h();
  const unsigned depth = source->d();
  if (width == source_width && height == source_height) return same_size_copy(source);

  // Four bytes a pixel whatever the depth, plus one, so that code reading a
  // result as RGBA stays inside its buffer; the pixels are the first
  // width * height * depth bytes.
  std::unique_ptr<uint8_t[]> result = alloc_pixels(width, height, 4, 1);
  if (!result) return nullptr;
  const uint8_t* in = pixels(source);

  // The vertical pass runs over the narrower of the two widths.
  bool done = false;
  if (width != source_width && height == source_height) {
    done = detail::horizontal_pass_on_path(engine, path, in, source_height, source_width, depth,
                                           result.get(), width);
  } else if (width > source_width) {
    Widening resize(engine, path, in, source_width, source_height, depth, result.get(), width,
                    height);
    done = resize.run();
  } else if (width != source_width) {
    Narrowing resize(engine, path, in, source_width, source_height, depth, result.get(), width,
                     height);
    done = resize.run();
  } else {
    done = detail::vertical_pass_on_path(engine, path, in, source_width, source_height, depth,
                                         result.get(), height);
  }
  if (!done) return nullptr;
  return wrap_owned(std::move(result), static_cast<int>(width), static_cast<int>(height),
                    static_cast<int>(depth));
}

}  // namespace

namespace detail {

bool horizontal_pass_on_path(const ResizeEngine& engine, Path path, const uint8_t* source,
                             size_t rows, unsigned source_width, unsigned depth,
                             uint8_t* destination, unsigned destination_width) {
  if (source == nullptr || destination == nullptr || !valid_depth(depth) || rows == 0 ||
      source_width == 0 || destination_width == 0)
    return false;
  const ResampleWeights weights(engine.filter(), destination_width, source_width);
  if (!built(weights, destination_width)) return false;
  const size_t in_row = static_cast<size_t>(source_width) * depth;
  const size_t out_row = static_cast<size_t>(destination_width) * depth;
  std::unique_ptr<uint8_t[]> copy;
  source = unaliased(source, rows * in_row, destination, rows * out_row, &copy);
  if (source == nullptr) return false;
  const PathPasses passes(engine, path, depth);
  auto rows_from = [&](size_t first, size_t end) {
    return passes.horizontal(weights, source + first * in_row, end - first, source_width,
                             destination + first * out_row, destination_width);
  };
  return every_band(rows, (in_row + out_row) * weights.window_size, rows_from);
}

bool vertical_pass_on_path(const ResizeEngine& engine, Path path, const uint8_t* source,
                           unsigned width, unsigned source_height, unsigned depth,
                           uint8_t* destination, unsigned destination_height) {
  if (source == nullptr || destination == nullptr || !valid_depth(depth) || width == 0 ||
      source_height == 0 || destination_height == 0)
    return false;
  const ResampleWeights weights(engine.filter(), destination_height, source_height);
  if (!built(weights, destination_height)) return false;
  const size_t row = static_cast<size_t>(width) * depth;
  std::unique_ptr<uint8_t[]> copy;
  source = unaliased(source, source_height * row, destination, destination_height * row, &copy);
  if (source == nullptr) return false;
  const PathPasses passes(engine, path, depth);
  auto rows_from = [&](size_t first, size_t end) {
    return passes.vertical(weights, static_cast<uint32_t>(first), static_cast<uint32_t>(end),
                           source, 0, width, destination + first * row);
  };
  return every_band(destination_height, 2 * row * weights.window_size, rows_from);
}

Fl_RGB_Image* resize_on_path(const ResizeEngine& engine, Path path, const Fl_RGB_Image* source,
                             unsigned width, unsigned height) {
  if (engine.filter() == nullptr || !usable(source) || width == 0 || height == 0) return nullptr;
  if (!valid_depth(source->d())) return nullptr;
  // The task list and the thread pool allocate through the standard
  // library; running out of memory there gives null like any other
  // allocation.
  return or_failure<Fl_RGB_Image*>(
      nullptr, [&] { return resize_checked(engine, path, source, width, height); });
}

}  // namespace detail

// ---- ResizeEngine -------------------------------------------------------------------

ResizeEngine::ResizeEngine(GenericFilter* filter)
    : filter_(filter), single_channel_(false), channel_(0) {}

void ResizeEngine::set_single_channel(bool on, uint8_t selector) {
  single_channel_ = on;
  channel_ = on && selector >= 1 && selector <= 3 ? selector : 0;
}

Fl_RGB_Image* ResizeEngine::resize(const Fl_RGB_Image* source, unsigned width, unsigned height) {
  return detail::resize_on_path(*this, detail::active_path(), source, width, height);
}

void ResizeEngine::horizontal_pass(const uint8_t* source, unsigned rows, unsigned source_width,
                                   unsigned depth, uint8_t* destination,
                                   unsigned destination_width) {
  detail::or_failure(false, [&] {
    return detail::horizontal_pass_on_path(*this, detail::active_path(), source, rows,
                                           source_width, depth, destination, destination_width);
  });
}

void ResizeEngine::vertical_pass(const uint8_t* source, unsigned width, unsigned source_height,
                                 unsigned depth, uint8_t* destination,
                                 unsigned destination_height) {
  detail::or_failure(false, [&] {
    return detail::vertical_pass_on_path(*this, detail::active_path(), source, width,
                                         source_height, depth, destination, destination_height);
  });
}

}  // namespace pixops
