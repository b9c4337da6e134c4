// The instruction-set paths of the vector code and the one way to choose
// between them. Every operation family has a scalar path, always built and
// the reference the others are tested against byte for byte; its SSE4.1 and
// AVX2 paths live in the family's *_sse41.cpp / *_avx2.cpp files, each a
// complete implementation with the scalar one's signature. A family offers
// `<op>_on_path(path, ...)`, which runs one of them; its public entry points
// pass active_path().
//
// The vector files do not include this header: it holds a template, and no
// inline code may be instantiated in a file built for a wider instruction set.
#ifndef PIXOPS_CPU_FEATURES_INTERNAL_H
#define PIXOPS_CPU_FEATURES_INTERNAL_H

namespace pixops::detail {

enum class Path { scalar, sse41, avx2 };

// "scalar", "sse4.1" or "avx2".
const char* path_name(Path path);

// Whether this CPU can run the path; the scalar path always can. It does not
// depend on PIXOPS_SCALAR, so tests compare every path the machine can run.
bool path_supported(Path path);

// The path of the public operations: the widest supported one, or scalar
// when PIXOPS_SCALAR=1 was set at the first call.
Path active_path();

// `path` where this CPU can run it, else the scalar path.
Path runnable_path(Path path);

template <typename T>
struct SameType {
  using type = T;
};

// The implementation for `path` among a family's three (null where the
// family has none for a path); the scalar one where there is none or the CPU
// cannot run that path.
template <typename Fn>
Fn* implementation_on_path(Path path, Fn* scalar, typename SameType<Fn>::type* sse41,
                           typename SameType<Fn>::type* avx2) {
  const Path runnable = runnable_path(path);
  Fn* chosen = runnable == Path::avx2 ? avx2 : runnable == Path::sse41 ? sse41 : scalar;
  return chosen != nullptr ? chosen : scalar;
}

}  // namespace pixops::detail

#endif
