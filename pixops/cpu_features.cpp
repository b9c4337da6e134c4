// CPU detection for the vector paths, cached after the first query.
#include "cpu_features_internal.h"

#include <cstdlib>
#include <cstring>

namespace pixops::detail {

namespace {

// Only the exact text "1" counts; unset, empty, "0" or "true" leave the vector paths available.
bool env_forces_scalar() {
  const char* value = std::getenv("PIXOPS_SCALAR");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
bool cpu_has_sse41() { return __builtin_cpu_supports("sse4.1"); }
bool cpu_has_avx2() { return __builtin_cpu_supports("avx2"); }
#else
bool cpu_has_sse41() { return false; }
bool cpu_has_avx2() { return false; }
#endif

bool scalar_forced() {
  // Read once, on the first call; later changes to the environment have no effect.
  static const bool forced = env_forces_scalar();
  return forced;
}

bool use_sse41() {
  static const bool usable = !scalar_forced() && cpu_has_sse41();
  return usable;
}

// Not exclusive with use_sse41(): both can hold on one CPU, so a caller wanting the wider path
// must ask this first.
bool use_avx2() {
  static const bool usable = !scalar_forced() && cpu_has_avx2();
  return usable;
}

}  // namespace pixops::detail
