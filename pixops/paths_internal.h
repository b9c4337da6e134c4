// The instruction-set paths of the vector code: which ones this CPU runs,
// which one the public operations take, and the one way a family offers its
// implementations of each.
//
// A family with vector code (flip, merge, tone, rotate, convolve, resize,
// bmp) declares in its internal header a struct of function pointers, its
// kernels, and one `extern const` object of that struct per path:
// `<family>_scalar` (defined in the family's own file), `<family>_sse41` in
// `<family>_sse41.cpp`, `<family>_avx2` in `<family>_avx2.cpp`. The family's
// file lists them in Path order in a table and runs a kernel through
// kernel_on_path; a path that leaves a kernel null (or has no file) takes the
// next narrower path's, down to the scalar one, which fills every kernel and
// is the reference the others are tested against byte for byte.
//
// Rules for the *_sse41.cpp / *_avx2.cpp files, which are built with wider
// instruction sets and linked into a program that may run where those
// instructions do not exist (tools/check-isa-objects.sh checks the first):
// - The file's one symbol of external linkage is its slot object. All of its
//   code has internal linkage: its own in an unnamed namespace, and what it
//   shares with other files from headers that put it in an unnamed namespace
//   too (lanes_internal.h, owned_array_internal.h,
//   sse41_bytes_internal.h, rotate_internal.h, convolve_internal.h,
//   the resize engine's), so each file compiles its own copy for its own
//   instruction set. No inline function or template of
//   external linkage is used there, the standard library's included: the
//   linker keeps one copy of such a function for the whole program and may
//   pick the wide one.
// - It does not include this header, whose templates are of external linkage.
//   The headers it may include are its family's internal header,
//   vector_slot_internal.h, the shared headers named above and the
//   intrinsics headers.
// - Its kernels stand under `#if defined(__SSE4_1__)` / `#if defined(__AVX2__)`
//   and its slot is defined by the macro of vector_slot_internal.h, which
//   leaves the slot empty, so that the scalar kernels run, where the build
//   gave the file no instruction-set flag (off x86-64).
#ifndef PIXOPS_PATHS_INTERNAL_H
#define PIXOPS_PATHS_INTERNAL_H

namespace pixops::detail {

enum class Path { scalar, sse41, avx2 };

// The number of paths, the size of a family's table.
inline constexpr int path_count = 3;

// "scalar", "sse4.1" or "avx2".
const char* path_name(Path path);

// Whether this CPU can run the path; the scalar path always can. It does not
// depend on PIXOPS_SCALAR, so tests compare every path the machine can run.
bool path_supported(Path path);

// The path of the public operations: the widest supported one, or scalar
// when PIXOPS_SCALAR=1 was set at the first call.
Path active_path();

// A family's slots in Path order; entries for paths without a file are null.
template <typename Kernels>
using PathTable = const Kernels* const[path_count];

// The kernel `member` of `table` for `path`: that path's where the CPU runs
// it and its slot fills it, else the next narrower such path's, else the
// scalar one.
template <typename Kernels, typename Fn>
Fn* kernel_on_path(const PathTable<Kernels>& table, Fn* Kernels::*member, Path path) {
  for (int p = static_cast<int>(path); p > 0; --p) {
    const Kernels* slot = table[p];
    if (slot != nullptr && slot->*member != nullptr && path_supported(static_cast<Path>(p))) {
      return slot->*member;
    }
  }
  return table[0]->*member;
}

}  // namespace pixops::detail

#endif
