// fork() while the thread pool lives: from an idle pool and from one that
// another thread keeps busy, many times over, the child runs threaded jobs
// and exits normally (the pool's destructor runs there too), and the
// parent's pool keeps working. Not part of the ThreadSanitizer run, which
// does not follow threads into a forked child.
#include "parallel_internal.h"

#include "pixops/pixops.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using pixops::detail::for_each_band;

// A job cut into many bands over four threads: true when every item was done
// exactly once. The counts live on the stack: a heap block that another
// thread holds at a fork has no owner in the child, and LeakSanitizer would
// report it when the child exits.
bool threaded_job_works() {
  std::array<std::atomic<int>, 4096> done{};
  for_each_band(done.size(), 1, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) ++done[i];
  });
  for (const std::atomic<int>& count : done)
    if (count != 1) return false;
  return true;
}

// Forks; the child runs `threaded` jobs or none and exits through exit(), so
// static destructors run. An alarm turns a hang into a failure. True when
// the child exited with 0.
bool child_runs_and_exits(bool threaded) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    alarm(30);
    bool ok = true;
    for (int i = 0; threaded && i < 3; ++i) ok = ok && threaded_job_works();
    std::exit(ok ? 0 : 1);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ForkWithPool : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_threads_ = pixops::threads();
    pixops::set_threads(4);
    pixops::detail::set_min_band_work(1);
    ASSERT_TRUE(threaded_job_works()) << "the pool does not run at all";
  }
  void TearDown() override {
    pixops::detail::set_min_band_work(0);
    pixops::set_threads(saved_threads_);
  }
  unsigned saved_threads_ = 1;
};

TEST_F(ForkWithPool, AChildOfAnIdlePoolRunsJobsAndExits) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(child_runs_and_exits(i % 2 == 0));
    ASSERT_TRUE(threaded_job_works()) << "the parent's pool stopped";
  }
}

TEST_F(ForkWithPool, AChildOfABusyPoolRunsJobsAndExits) {
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0}, jobs{0};
  std::thread busy([&] {
    while (!stop) {
      if (!threaded_job_works()) ++failures;
      ++jobs;
    }
  });
  // The forks start once the busy thread runs jobs: its own start-up is
  // outside the pool and allocates (a sanitizer's allocator, which a child
  // would inherit locked, has no fork handler of its own).
  while (jobs == 0) std::this_thread::yield();
  int children_ok = 0;
  for (int i = 0; i < 40; ++i) children_ok += child_runs_and_exits(i % 4 != 3) ? 1 : 0;
  const int jobs_before = jobs;
  while (jobs < jobs_before + 5) std::this_thread::yield();  // the parent's pool still runs
  stop = true;
  busy.join();
  EXPECT_EQ(children_ok, 40);
  EXPECT_EQ(failures, 0);
}

}  // namespace
