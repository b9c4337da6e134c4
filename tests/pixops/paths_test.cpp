// The choice of path: what the public operations take, which kernel a
// family's table gives for each path, and which vector paths this machine
// leaves uncompared.
#include "paths_internal.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using pixops::detail::Path;

TEST(Paths, PublicOperationsTakeTheWidestPathUnlessScalarIsForced) {
  const char* forced = std::getenv("PIXOPS_SCALAR");
  const Path widest = pixops::detail::path_supported(Path::avx2)    ? Path::avx2
                      : pixops::detail::path_supported(Path::sse41) ? Path::sse41
                                                                    : Path::scalar;
  const bool scalar = forced != nullptr && std::strcmp(forced, "1") == 0;
  EXPECT_EQ(pixops::detail::active_path(), scalar ? Path::scalar : widest);
  EXPECT_TRUE(pixops::detail::path_supported(Path::scalar));
}

TEST(Paths, ThisCpuRunsEveryVectorPath) {
  std::string missing;
  for (Path path : test_images::all_vector_paths()) {
    if (!pixops::detail::path_supported(path)) {
      missing += std::string(" ") + pixops::detail::path_name(path);
    }
  }
  if (!missing.empty()) GTEST_SKIP() << "not compared with the scalar path on this CPU:" << missing;
}

namespace {

struct Kernels {
  int (*first)();
  int (*second)();
};

int scalar_first() { return 10; }
int scalar_second() { return 11; }
int sse41_first() { return 20; }
int avx2_second() { return 31; }

const Kernels scalar_slot = {scalar_first, scalar_second};
const Kernels sse41_slot = {sse41_first, nullptr};
const Kernels avx2_slot = {nullptr, avx2_second};

}  // namespace

// A kernel a slot leaves empty, or a path the CPU cannot run, falls to the
// next narrower path that has the kernel, down to the scalar one; a path
// without a slot at all is the same as an empty one.
TEST(Paths, AKernelComesFromTheWidestRunnableSlotThatFillsIt) {
  using pixops::detail::kernel_on_path;
  using pixops::detail::path_supported;
  const pixops::detail::PathTable<Kernels> full = {&scalar_slot, &sse41_slot, &avx2_slot};
  const pixops::detail::PathTable<Kernels> no_sse41 = {&scalar_slot, nullptr, &avx2_slot};
  const bool sse41 = path_supported(Path::sse41), avx2 = path_supported(Path::avx2);
  struct Case {
    const pixops::detail::PathTable<Kernels>* table;
    Path path;
    int first, second;
  };
  const Case cases[] = {
      {&full, Path::scalar, 10, 11},
      {&full, Path::sse41, sse41 ? 20 : 10, 11},
      {&full, Path::avx2, avx2 || sse41 ? 20 : 10, avx2 ? 31 : 11},
      {&no_sse41, Path::sse41, 10, 11},
      {&no_sse41, Path::avx2, 10, avx2 ? 31 : 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kernel_on_path(*c.table, &Kernels::first, c.path)(), c.first)
        << pixops::detail::path_name(c.path);
    EXPECT_EQ(kernel_on_path(*c.table, &Kernels::second, c.path)(), c.second)
        << pixops::detail::path_name(c.path);
  }
}
