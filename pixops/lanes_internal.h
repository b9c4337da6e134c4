// Helpers for the compiler's portable vector types (vector_size), which the
// generic paths use so that each file's instruction set decides their width.
// In an unnamed namespace: every file that uses them gets its own copy,
// built for its own instruction set.
#ifndef PIXOPS_LANES_INTERNAL_H
#define PIXOPS_LANES_INTERNAL_H

#include <cstring>

namespace pixops::detail {
namespace {

// A vector from the bytes at p (no alignment needed).
template <typename V, typename T>
V load_lanes(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Per lane: a where mask (a compare result of the same width) is set, else b.
template <typename V, typename M>
V select_lanes(M mask, V a, V b) {
  M bits_a, bits_b;
  std::memcpy(&bits_a, &a, sizeof a);
  std::memcpy(&bits_b, &b, sizeof b);
  const M bits = (bits_a & mask) | (bits_b & ~mask);
  V v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace
}  // namespace pixops::detail

#endif
