// CPU detection for the vector paths, cached after the first query.
#include "paths_internal.h"

#include <cstdlib>
#include <cstring>

namespace pixops::detail {

namespace {

bool env_forces_scalar() {
  const char* value = std::getenv("PIXOPS_SCALAR");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// pixops/CMakeLists.txt gives the vector files their instruction sets on
// x86-64 only; elsewhere they hold no vector code, and only scalar runs.
#if defined(__x86_64__)
bool cpu_has_sse41() { return __builtin_cpu_supports("sse4.1"); }
bool cpu_has_avx2() { return __builtin_cpu_supports("avx2"); }
#else
bool cpu_has_sse41() { return false; }
bool cpu_has_avx2() { return false; }
#endif

Path widest_supported() {
  if (cpu_has_avx2()) return Path::avx2;
  if (cpu_has_sse41()) return Path::sse41;
  return Path::scalar;
}

}  // namespace

const char* path_name(Path path) {
  switch (path) {
    case Path::sse41:
      return "sse4.1";
    case Path::avx2:
      return "avx2";
    case Path::scalar:
      break;
  }
  return "scalar";
}

bool path_supported(Path path) {
  static const bool sse41 = cpu_has_sse41();
  static const bool avx2 = cpu_has_avx2();
  switch (path) {
    case Path::sse41:
      return sse41;
    case Path::avx2:
      return avx2;
    case Path::scalar:
      break;
  }
  return true;
}

Path active_path() {
  static const Path path = env_forces_scalar() ? Path::scalar : widest_supported();
  return path;
}

}  // namespace pixops::detail
