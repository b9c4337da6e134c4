// The thread count setting and the worker pool behind for_each_band.
//
// The count starts from PIXOPS_THREADS (read once, at first use) or 1. The
// pool exists from the first job that is cut into bands and grows to
// threads() - 1 workers as jobs need them; a worker that runs out of bands
// polls for a new job for a short while, then sleeps on a condition variable
// until one comes, and the workers are joined when the program exits. Jobs
// from several caller threads queue up; each caller works only on its own
// job's bands and then waits for the ones still running elsewhere, polling
// for the same short while before it sleeps. A job takes the thread count in
// force when it starts as its cap: a worker joins the oldest job that has
// fewer than cap - 1 workers on it and stays with it until its last band is
// claimed, so a job never runs on more threads than its cap, however large
// the pool grew for earlier jobs.
//
// fork() copies only the forking thread. Around a fork the pool's lock is
// held, so the child's copy of the pool is consistent; the child then
// forgets the parent's workers and queued jobs (neither exists there) and
// starts with fresh locks, so it can run jobs and exit like any process,
// while the parent's pool goes on as before.
#include "parallel_internal.h"

#include "pixops/pixops.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace pixops {

namespace {

// More threads than this buy nothing on any machine these jobs run on.
constexpr unsigned kMaxThreads = 256;

// How long a thread polls before it sleeps. Waking a sleeping thread takes
// tens of microseconds (more on a virtual machine, whose idle cores the host
// has to wake), and the wake-ups of a job's workers add up along the tree
// in which they wake each other; jobs often come in quick succession (the
// operations of a program, the passes of one), and a thread that finishes
// early waits for the others' last bands before the next job can come.
constexpr std::chrono::microseconds kPollTime{200};

// One step of a poll: a hint to the core that this thread only waits.
void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

using Clock = std::chrono::steady_clock;

// Polls until done() holds or the clock reaches `until`; whether done() held.
template <typename Done>
bool poll_until(Clock::time_point until, Done done) {
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= until) return false;
    for (int i = 0; i < 16; ++i) pause_briefly();
  }
}

unsigned cores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

// A requested count: 0 is one thread per core; at most kMaxThreads.
unsigned resolved(unsigned long requested) {
  if (requested == 0) return cores();
  return requested > kMaxThreads ? kMaxThreads : static_cast<unsigned>(requested);
}

// PIXOPS_THREADS as a decimal count; unset, empty or not a number means 1.
unsigned from_environment() {
  const char* text = std::getenv("PIXOPS_THREADS");
  if (text == nullptr || *text == '\0') return 1;
  unsigned long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 1;
    value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(*c - '0'),
                                    kMaxThreads + 1);
  }
  return resolved(value);
}

// The count threads() gives: from PIXOPS_THREADS until set_threads replaces it.
std::atomic<unsigned>& threads_in_force() {
  static std::atomic<unsigned> count{from_environment()};
  return count;
}

// The minimum work of a band in force; tests lower it to cut small images.
std::atomic<size_t> min_band_work{detail::kMinBandWork};

// Set once the pool has been destroyed at exit: later jobs run serially.
std::atomic<bool> pool_closed{false};

// True on a thread while it runs a band: a job started from inside a band
// runs there serially rather than waiting on the pool it is part of.
thread_local bool running_band = false;

// True on the pool's own worker threads.
thread_local bool is_worker = false;

// One job: its bands and how far they have got. Lives on the caller's stack;
// every field but band, count and bands is guarded by the pool's mutex.
struct Job {
  const detail::BandFunction* band;
  size_t count;
  size_t bands;
  size_t helpers_allowed = 0;  // workers that may join: the cap less the caller
  size_t helpers = 0;          // workers that joined
  size_t claimed = 0;
  size_t finished = 0;
  std::atomic<bool> all_done{false};  // finished == bands, for a polling caller
  std::exception_ptr error;
  std::condition_variable all_finished;
};

class Pool {
 public:
  Pool() { watch_forks(); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  ~Pool() {
    pool_closed = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      ++posted_;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Runs every band of the job and returns when all have finished; throws
  // the first exception a band threw.
  void run(Job& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    grow(job.helpers_allowed);
    try {
      queue_.push_back(&job);
      ++posted_;
    } catch (const std::bad_alloc&) {
      // No room to queue it (the queue is as it was): the caller does the
      // whole job itself.
      lock.unlock();
      (*job.band)(0, job.count);
      return;
    }
    while (job.claimed < job.bands) run_next_band(job, lock);
    if (job.finished < job.bands) {
      lock.unlock();
      poll_until(Clock::now() + kPollTime,
                 [&job] { return job.all_done.load(std::memory_order_acquire); });
      // Also after a poll that saw the job done: the last band's thread may
      // still be in the job under the lock.
      lock.lock();
      job.all_finished.wait(lock, [&job] { return job.finished == job.bands; });
    }
    if (job.error) std::rethrow_exception(job.error);
  }

 private:
  static void watch_forks();

  // The three steps of a fork.
  // Before a fork the workers are parked: each finishes its band and waits,
  // so none is inside a band, a wake-up or its own start-up (whose locks the
  // child would inherit held), and the lock stays held over the fork. A
  // worker that forks from inside a band only takes the lock.
  void before_fork() {
    std::unique_lock<std::mutex> lock(mutex_);
    forking_ = true;
    ++posted_;
    if (!is_worker) parked_.wait(lock, [this] { return idle_ == workers_.size(); });
    lock.release();
  }
  void after_fork_in_parent() {
    forking_ = false;
    mutex_.unlock();
    wake_.notify_all();
  }
  void after_fork_in_child() {
    // The workers' thread objects name threads of the parent: they are moved
    // where nothing joins or destroys them. The child's only thread holds the
    // lock, and waits on the condition variables may count threads that do
    // not exist, so both are made anew.
    alignas(std::vector<std::thread>) static unsigned char orphans[sizeof(std::vector<std::thread>)];
    new (orphans) std::vector<std::thread>(std::move(workers_));
    queue_.clear();
    idle_ = 0;
    polling_ = 0;
    forking_ = false;
    new (&wake_) std::condition_variable();
    new (&parked_) std::condition_variable();
    new (&mutex_) std::mutex();
  }

  // Starts workers until there are `wanted`; a thread the system refuses, or
  // no memory to list it, leaves the pool smaller, which only costs speed.
  void grow(size_t wanted) {
    while (workers_.size() < wanted) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::exception&) {
        return;
      }
    }
  }

  void work() {
    is_worker = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Job* job = polled_job(lock);
      if (job == nullptr) {
        ++idle_;
        if (forking_) parked_.notify_all();
        wake_.wait(lock, [this, &job] {
          return (!forking_ && (job = open_job()) != nullptr) || stopping_;
        });
        --idle_;
        if (job == nullptr) return;
      }
      ++job->helpers;
      while (job->claimed < job->bands) run_next_band(*job, lock);
    }
  }

  // A job with room for this worker, queued already or while it polls with
  // the lock released; null when none comes in time, or when the pool is
  // stopping or a fork waits. Called and returns with the lock held.
  Job* polled_job(std::unique_lock<std::mutex>& lock) {
    const Clock::time_point until = Clock::now() + kPollTime;
    Job* job = nullptr;
    ++polling_;
    while (!stopping_ && !forking_ && (job = open_job()) == nullptr) {
      const size_t seen = posted_;
      lock.unlock();
      const bool posted = poll_until(
          until, [this, seen] { return posted_.load(std::memory_order_acquire) != seen; });
      lock.lock();
      if (!posted) break;
    }
    --polling_;
    return job;
  }

  // The oldest queued job with room for one more worker, or null.
  Job* open_job() const {
    for (Job* job : queue_) {
      if (job->helpers < job->helpers_allowed) return job;
    }
    return nullptr;
  }

  // Claims the job's next band and runs it with the lock released. Called
  // with the lock held and a band left to claim. Whoever claims a band wakes
  // up to two sleeping workers while bands and places are left that the
  // polling workers will not take, so the pool joins in as a tree: the
  // caller pays for two wake-ups, not for one a worker.
  void run_next_band(Job& job, std::unique_lock<std::mutex>& lock) {
    const size_t index = job.claimed++;
    if (job.claimed == job.bands) queue_.erase(std::find(queue_.begin(), queue_.end(), &job));
    const size_t places = job.helpers_allowed - job.helpers;
    const size_t wakes = std::min({idle_, job.bands - job.claimed,
                                   places > polling_ ? places - polling_ : 0, size_t{2}});
    lock.unlock();
    for (size_t i = 0; i < wakes; ++i) wake_.notify_one();
    std::exception_ptr error;
    running_band = true;
    try {
      (*job.band)(detail::band_start(job.count, job.bands, index),
                  detail::band_start(job.count, job.bands, index + 1));
    } catch (...) {
      error = std::current_exception();
    }
    running_band = false;
    lock.lock();
    if (error && !job.error) job.error = error;
    if (++job.finished == job.bands) {
      job.all_done.store(true, std::memory_order_release);
      job.all_finished.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> queue_;  // jobs with bands nobody has claimed yet
  std::vector<std::thread> workers_;
  size_t idle_ = 0;     // workers waiting for a job
  size_t polling_ = 0;  // workers polling for one
  std::atomic<size_t> posted_{0};  // jobs queued, and stops and forks, so far
  bool stopping_ = false;
  bool forking_ = false;         // a fork waits for the workers to park
  std::condition_variable parked_;  // a worker has started waiting
};

Pool& pool() {
  static Pool instance;
  return instance;
}

// Registered once, when the pool is made; after the pool is gone at exit a
// fork has nothing to do.
void Pool::watch_forks() {
#ifndef _WIN32
  pthread_atfork(
      [] {
        if (!pool_closed) pool().before_fork();
      },
      [] {
        if (!pool_closed) pool().after_fork_in_parent();
      },
      [] {
        if (!pool_closed) pool().after_fork_in_child();
      });
#endif
}

}  // namespace

void set_threads(unsigned count) { threads_in_force() = resolved(count); }

unsigned threads() { return threads_in_force(); }

namespace detail {

BandPlan plan_bands(size_t count, size_t item_work, size_t bands_per_thread) {
  const size_t threads = pixops::threads();
  if (threads <= 1 || count < 2 || running_band || pool_closed) return {1, 1};
  const size_t max_items = item_work == 0 ? count : SIZE_MAX / item_work;
  const size_t work = std::min(count, max_items) * item_work;
  const size_t by_work = work / min_band_work;
  const size_t finest = threads * std::max<size_t>(bands_per_thread, 1);
  const size_t bands = std::min({finest, by_work, count});
  return bands < 2 ? BandPlan{1, 1} : BandPlan{bands, threads};
}

void set_min_band_work(size_t work) { min_band_work = work != 0 ? work : kMinBandWork; }

void run_bands(size_t count, const BandPlan& plan, const BandFunction& band) {
  Job job;
  job.band = &band;
  job.count = count;
  job.bands = plan.bands;
  job.helpers_allowed = std::min(plan.bands, plan.threads) - 1;
  pool().run(job);
}

}  // namespace detail

}  // namespace pixops
