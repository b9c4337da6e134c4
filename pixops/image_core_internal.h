// Internal helpers every pixops operation shares: the validation idiom, the
// overflow-checked byte counts, the allocation idiom and owning result
// images, the alpha rule and the FLTK 1.3 / 1.4 compatibility shims for image
// sizes.
#ifndef PIXOPS_IMAGE_CORE_INTERNAL_H
#define PIXOPS_IMAGE_CORE_INTERNAL_H

#include <FL/Enumerations.H>
#include <FL/Fl_Image.H>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace pixops::detail {

// The guards of every operation, each adding to the one before it:
// - well_shaped: the image exists and its fields describe packed pixels: no
//   negative side, a depth of at least 1, line length 0 or exactly w * d, and
//   (FLTK 1.4) drawn at its own size. Images with padded rows, and FLTK 1.4
//   images scaled for drawing (whose buffer holds data_w() x data_h()
//   pixels), are refused rather than read out of bounds. Its pixel buffer may
//   be missing.
// - well_formed: well shaped, with a pixel buffer unless it is empty: the
//   guard of operations that accept empty images.
// - usable: well formed with a non-zero size (so with a pixel buffer): the
//   guard of every operation that refuses empty images.
bool well_shaped(const Fl_RGB_Image* image);
bool well_formed(const Fl_RGB_Image* image);
bool usable(const Fl_RGB_Image* image);

// w * h * d in size_t, or false when it overflows or a side exceeds what an
// Fl_RGB_Image can describe (INT_MAX).
bool byte_count(size_t width, size_t height, size_t depth, size_t* bytes);

// The allocation idiom. Every buffer and object the library allocates itself
// is made by new (std::nothrow) and held by an owning handle from then on: a
// std::unique_ptr from the helpers below or, in code built for a wider
// instruction set, which may not use the standard library's templates, the
// OwnedArray of owned_array_internal.h. A null handle means memory ran out,
// and the code holding it returns its failure result (null, false or 0). A
// buffer leaves its handle only where its ownership leaves the library: into
// an image (wrap_owned) or to the caller of a public function (release()).
// The standard library and FLTK allocate with a throwing new; or_failure,
// below, keeps their exceptions inside the library.

// An uninitialised array of `count` elements, or null when memory runs out or
// `count` elements could not be held at all (a new-expression would throw on
// such a count, even the non-throwing one, with some compilers).
template <typename T>
std::unique_ptr<T[]> new_array(size_t count) {
  if (count > PTRDIFF_MAX / sizeof(T)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// The same with every element value-initialised: zeros for numbers.
template <typename T>
std::unique_ptr<T[]> new_zeroed_array(size_t count) {
  if (count > PTRDIFF_MAX / sizeof(T)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// One object made from args, or null when memory runs out.
template <typename T, typename... Args>
std::unique_ptr<T> new_object(Args&&... args) {
  return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// A buffer of `count` bytes (new_array), or null. On Linux a buffer of several
// megabytes asks for transparent huge pages before it is touched.
std::unique_ptr<unsigned char[]> alloc_bytes(size_t count);

// A buffer for width x height x depth pixels plus `extra` bytes, or null when
// the byte count does not fit or memory runs out. The contents are
// uninitialised.
std::unique_ptr<unsigned char[]> alloc_pixels(size_t width, size_t height, size_t depth,
                                              size_t extra = 0);

// Hands a buffer (of at least width x height x depth bytes) to an image that
// owns it (line length 0, alloc_array 1). Null, the buffer freed, when the
// image itself cannot be allocated.
Fl_RGB_Image* wrap_owned(std::unique_ptr<unsigned char[]> buffer, int width, int height,
                         int depth);

// An owning image of width x height x depth on a fresh, uninitialised
// buffer (alloc_pixels + wrap_owned), or null when the byte count does not fit.
Fl_RGB_Image* new_owned(int width, int height, int depth);

// Runs an operation whose inner code allocates through the standard library
// or FLTK (vectors, task lists, worker threads, surfaces) and gives `failure`
// when memory runs out there, so no exception leaves the library.
template <typename Result, typename Body>
Result or_failure(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception&) {
    return failure;
  }
}

// Pixel buffers of an image, packed rows.
inline const unsigned char* pixels(const Fl_RGB_Image* image) {
  return reinterpret_cast<const unsigned char*>(image->data()[0]);
}
inline unsigned char* mutable_pixels(Fl_RGB_Image* image) {
  return reinterpret_cast<unsigned char*>(const_cast<char*>(image->data()[0]));
}

// Bytes in the image's buffer (w * h * d; the image exists).
inline size_t image_bytes(const Fl_RGB_Image* image) {
  return static_cast<size_t>(image->w()) * static_cast<size_t>(image->h()) *
         static_cast<size_t>(image->d());
}

// Whether the byte ranges [a, a + a_bytes) and [b, b + b_bytes) share a byte:
// two images, or an image and a buffer, over one block of memory.
inline bool overlapping(const void* a, size_t a_bytes, const void* b, size_t b_bytes) {
  const uintptr_t a0 = reinterpret_cast<uintptr_t>(a), b0 = reinterpret_cast<uintptr_t>(b);
  return a_bytes != 0 && b_bytes != 0 && a0 < b0 + b_bytes && b0 < a0 + a_bytes;
}

// Depths an image can have: 1 to 4 bytes per pixel.
inline bool valid_depth(int64_t depth) { return depth >= 1 && depth <= 4; }

// The alpha rule: depths 2 and 4 end each pixel with an alpha byte.
inline bool has_alpha(int depth) { return depth == 2 || depth == 4; }
inline int colour_channels(int depth) { return depth - (has_alpha(depth) ? 1 : 0); }

// Fractions of a byte: b is read as b * kByteUnit, the single-precision value
// nearest 1/255.
constexpr float kByteUnit = 0.003921569f;
// The single-precision value nearest 1/3.
constexpr float kOneThird = 0.33333334f;

// Calls kernel with the depth as a std::integral_constant: 1 to 4 as
// themselves, so per-pixel loops get a fixed pixel size, any other depth as 0,
// which tells the kernel to use the run-time depth.
template <typename Kernel>
void with_depth(int depth, Kernel&& kernel) {
  switch (depth) {
    case 1: kernel(std::integral_constant<int, 1>()); break;
    case 2: kernel(std::integral_constant<int, 2>()); break;
    case 3: kernel(std::integral_constant<int, 3>()); break;
    case 4: kernel(std::integral_constant<int, 4>()); break;
    default: kernel(std::integral_constant<int, 0>()); break;
  }
}

// Pixel size of the data of FLTK 1.4 images; FLTK 1.3 images have only one
// size, so these fall back to w() and h() there.
inline int data_w(const Fl_Image* image) {
#if FL_API_VERSION >= 10400
  return image->data_w();
#else
  return image->w();
#endif
}
inline int data_h(const Fl_Image* image) {
#if FL_API_VERSION >= 10400
  return image->data_h();
#else
  return image->h();
#endif
}

}  // namespace pixops::detail

#endif
