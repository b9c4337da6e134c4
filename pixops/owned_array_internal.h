// The owner of a library buffer in code that may not use the standard
// library's templates: the files built for a wider instruction set and the
// headers they share (paths_internal.h gives the rules). It follows the
// allocation idiom of image_core_internal.h: a new (std::nothrow) array held
// from its allocation on, empty (ok() false) when memory runs out, freed with
// its owner. In an unnamed namespace, like all code those files use.
#ifndef PIXOPS_OWNED_ARRAY_INTERNAL_H
#define PIXOPS_OWNED_ARRAY_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <new>

namespace pixops::detail {
namespace {

template <typename T>
class OwnedArray {
 public:
  // `count` uninitialised elements. A count that no array could hold gives
  // an empty owner too (a new-expression would throw on it, even the
  // non-throwing one, with some compilers).
  explicit OwnedArray(size_t count)
      : data_(count <= PTRDIFF_MAX / sizeof(T) ? new (std::nothrow) T[count] : nullptr) {}
  ~OwnedArray() { delete[] data_; }
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;

  bool ok() const { return data_ != nullptr; }
  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  T* const data_;
};

}  // namespace
}  // namespace pixops::detail

#endif
