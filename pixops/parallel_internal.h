// Internal to pixops: running an operation's rows in bands on the thread pool.
//
// An operation hands for_each_band the number of items it can split (rows,
// mostly) and a callable band(first, end) that does items [first, end) on
// its own. With one thread, or when the whole job is below the work
// threshold, the callable runs once on the caller's thread over everything,
// exactly as if there were no pool. Otherwise the items are cut into
// contiguous bands that the caller and the pool's workers take in turn; the
// call returns when every band is done. Each band must write only its own
// part of the result and may read anything nobody writes during the call, so
// the bytes do not depend on how the items were cut.
//
// An exception thrown by a band (the standard library's, or a caller's
// resampling kernel's) is kept and thrown again on the caller's thread once
// the other bands have finished; a worker never lets one out. Bands report
// the library's own allocation failures by their results (every_band).
#ifndef PIXOPS_PARALLEL_INTERNAL_H
#define PIXOPS_PARALLEL_INTERNAL_H

#include <atomic>
#include <cstddef>

namespace pixops::detail {

// Work below which a band is not worth handing to another thread; jobs under
// twice this stay on the caller's thread. Operations count work as bytes
// made and read, times the taps for filters, so that a unit is about a tenth
// of a nanosecond on one core: this is some 100 us, twenty times the few
// microseconds a band costs in waking a thread and handing its rows back,
// and about where threads started to pay on the busy development machine
// (threads_bench, third table).
constexpr size_t kMinBandWork = 1024 * 1024;

// Replaces kMinBandWork (0 restores it), so that tests can cut small images
// into many bands.
void set_min_band_work(size_t work);

// A borrowed callable band(first, end), without allocating.
class BandFunction {
 public:
  template <typename F>
  explicit BandFunction(F& f)
      : object_(&f), call_([](void* object, size_t first, size_t end) {
          (*static_cast<F*>(object))(first, end);
        }) {}
  void operator()(size_t first, size_t end) const { call_(object_, first, end); }

 private:
  void* object_;
  void (*call_)(void*, size_t, size_t);
};

// Bands a thread gets by default. Cutting finer than one a thread lets the
// others take over the rows of a thread that is slow (rows differ in cost, or
// the machine is busy with other work) at a few microseconds a band.
constexpr size_t kBandsPerThread = 4;

// How a job is cut: into `bands` bands (1 when it stays on the caller's
// thread), run on at most `threads` threads. The thread count is read once,
// when the job is planned, so both follow the same setting.
struct BandPlan {
  size_t bands;
  size_t threads;
};

// The plan of a job of `count` items of `item_work` work each: 1 band when it
// stays on the caller's thread, otherwise at most threads *
// bands_per_thread bands, never more than count and never so many that a
// band has less than the minimum band work.
BandPlan plan_bands(size_t count, size_t item_work, size_t bands_per_thread);

// Runs band over [0, count) in plan.bands contiguous pieces (at least 2) on
// the caller's thread and at most plan.threads - 1 of the pool's workers.
void run_bands(size_t count, const BandPlan& plan, const BandFunction& band);

// Does band(first, end) over [0, count), in bands where that pays.
template <typename F>
void for_each_band(size_t count, size_t item_work, F&& band,
                   size_t bands_per_thread = kBandsPerThread) {
  const BandPlan plan = plan_bands(count, item_work, bands_per_thread);
  if (plan.bands <= 1) {
    if (count != 0) band(size_t{0}, count);
    return;
  }
  run_bands(count, plan, BandFunction(band));
}

// for_each_band over bands that return whether they made their items (false
// when their scratch memory cannot be had): true when every band did. A band
// that fails does not stop the others.
template <typename F>
bool every_band(size_t count, size_t item_work, F&& band) {
  std::atomic<bool> made{true};
  for_each_band(count, item_work, [&band, &made](size_t first, size_t end) {
    if (!band(first, end)) made = false;
  });
  return made;
}

// for_each_band calling item(i) for each item i of a band in turn. Each band
// calls its own copy of item: a local the loop's byte stores cannot alias, so
// what item captured stays in registers.
template <typename F>
void for_each_item(size_t count, size_t item_work, const F& item) {
  for_each_band(count, item_work, [&item](size_t first, size_t end) {
    const F local = item;
    for (size_t i = first; i < end; ++i) local(i);
  });
}

// Runs task(i) for every i in [0, count) on up to threads() threads, where
// that pays, claimed one by one in index order: a thread that finishes a task
// takes the lowest one nobody has taken, so a slow thread only does fewer of
// them. Every task already claimed is running or done, so a task may wait
// for the end of any task of a lower index. Each thread taking part calls
// make_worker() once and runs its tasks through what that returns (so
// scratch memory is made once a thread, not once a task); with one thread
// the caller runs them all in order. `plan` is plan_bands(count, task_work, 1)
// (one band a thread, each claiming tasks until none is left), which a caller
// that arranges its tasks by the plan makes itself.
template <typename MakeWorker>
void for_each_task_in_order(size_t count, const BandPlan& plan, const MakeWorker& make_worker) {
  std::atomic<size_t> next{0};
  auto loop = [&](size_t, size_t) {
    auto worker = make_worker();
    for (size_t i = next++; i < count; i = next++) worker(i);
  };
  if (plan.bands <= 1) {
    if (count != 0) loop(0, count);
    return;
  }
  run_bands(plan.bands, plan, BandFunction(loop));
}

// for_each_task_in_order with tasks of task_work work each, planned here.
template <typename MakeWorker>
void for_each_task_in_order(size_t count, size_t task_work, const MakeWorker& make_worker) {
  for_each_task_in_order(count, plan_bands(count, task_work, 1), make_worker);
}

// Item `index` of `bands` bands over [0, count): its first item.
inline size_t band_start(size_t count, size_t bands, size_t index) {
  return count / bands * index + count % bands * index / bands;
}

}  // namespace pixops::detail

#endif
