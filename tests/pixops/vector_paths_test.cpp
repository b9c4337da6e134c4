// The choice of path: what the public operations take, and which vector paths
// this machine leaves uncompared.
#include "cpu_features_internal.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using pixops::detail::Path;

TEST(VectorPaths, PublicOperationsTakeTheWidestPathUnlessScalarIsForced) {
  const char* forced = std::getenv("PIXOPS_SCALAR");
  // The wider path is asked for first, so sse41 is the answer only without avx2, and scalar only
  // when neither is supported.
  const Path widest = pixops::detail::path_supported(Path::avx2)    ? Path::avx2
                      : pixops::detail::path_supported(Path::sse41) ? Path::sse41
                                                                    : Path::scalar;
  // Only the exact text "1" forces the scalar path; an unset variable, or a value such as "0" or
  // "yes", leaves the widest one in use.
  const bool scalar = forced != nullptr && std::strcmp(forced, "1") == 0;
  EXPECT_EQ(pixops::detail::active_path(), scalar ? Path::scalar : widest);
  EXPECT_TRUE(pixops::detail::path_supported(Path::scalar));
}

TEST(VectorPaths, ThisCpuRunsEveryVectorPath) {
  std::string missing;
  for (Path path : test_images::all_vector_paths()) {
    if (!pixops::detail::path_supported(path)) {
      missing += std::string(" ") + pixops::detail::path_name(path);
    }
  }
  // A CPU without some path is no failure, so the test is skipped and the message names the paths.
  if (!missing.empty()) GTEST_SKIP() << "not compared with the scalar path on this CPU:" << missing;
}
