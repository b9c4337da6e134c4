// The vector paths a test compares byte for byte with the scalar path, in one
// loop per operation family:
//
//   for (Path path : runnable_vector_paths()) { ... on `path` == on Path::scalar ... }
//
// Every path this CPU can run is in the list, whatever PIXOPS_SCALAR says.
// Paths it cannot run are left out; Paths.ThisCpuRunsEveryVectorPath
// names them as a skipped test, so the run shows what it did not compare.
#ifndef TESTS_SUPPORT_VECTOR_PATHS_H
#define TESTS_SUPPORT_VECTOR_PATHS_H

#include "paths_internal.h"

#include <vector>

namespace test_images {

inline const std::vector<pixops::detail::Path>& all_vector_paths() {
  static const std::vector<pixops::detail::Path> paths = {pixops::detail::Path::sse41,
                                                          pixops::detail::Path::avx2};
  return paths;
}

inline std::vector<pixops::detail::Path> runnable_vector_paths() {
  std::vector<pixops::detail::Path> runnable;
  for (pixops::detail::Path path : all_vector_paths()) {
    if (pixops::detail::path_supported(path)) runnable.push_back(path);
  }
  return runnable;
}

}  // namespace test_images

#endif
