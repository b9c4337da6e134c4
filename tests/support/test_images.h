// Small helpers for tests that build, inspect and compare images.
//
// make_image / make_pattern give images that own a copy of their bytes;
// CountingImage counts uncache() calls so tests can check that in-place
// operations drop the cached copy exactly when they changed the pixels;
// bytes_of, pixel_of and pixel_at read pixels back; same_image, image_is and
// is_owned_result are gtest predicates with readable messages.
#ifndef TESTS_SUPPORT_TEST_IMAGES_H
#define TESTS_SUPPORT_TEST_IMAGES_H

#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace test_images {

using Bytes = std::vector<unsigned char>;
using ImagePtr = std::unique_ptr<Fl_RGB_Image>;

inline size_t byte_size(int width, int height, int depth) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(depth);
}

// A new[] copy of `bytes` (at least one byte, so empty images still have a buffer).
inline unsigned char* copy_buffer(const Bytes& bytes) {
  unsigned char* buffer = new unsigned char[bytes.empty() ? 1 : bytes.size()];
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return buffer;
}

// Deterministic bytes that take every value 0..255 in a scrambled order.
inline Bytes pattern_bytes(size_t count, uint32_t seed = 1) {
  Bytes bytes(count);
  uint32_t state = seed * 2654435761u + 0x9e3779b9u;
  for (size_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = static_cast<unsigned char>(state >> 24);
  }
  return bytes;
}

// An image that owns a copy of `bytes`; `bytes` holds width * height * depth bytes.
inline ImagePtr make_image(int width, int height, int depth, const Bytes& bytes) {
  EXPECT_EQ(bytes.size(), byte_size(width, height, depth)) << "test image of wrong size";
  Fl_RGB_Image* image = new Fl_RGB_Image(copy_buffer(bytes), width, height, depth, 0);
  image->alloc_array = 1;
  return ImagePtr(image);
}

// An image filled with pattern_bytes.
inline ImagePtr make_pattern(int width, int height, int depth, uint32_t seed = 1) {
  return make_image(width, height, depth, pattern_bytes(byte_size(width, height, depth), seed));
}

// Counts uncache() calls; owns a copy of its bytes. A non-zero line length
// makes an image with padded rows (bytes then holds height * line bytes).
class CountingImage : public Fl_RGB_Image {
 public:
  CountingImage(int width, int height, int depth, const Bytes& bytes, int line = 0)
      : Fl_RGB_Image(copy_buffer(bytes), width, height, depth, line) {
    alloc_array = 1;
  }
  void uncache() override {
    ++uncache_calls;
    Fl_RGB_Image::uncache();
  }
  int uncache_calls = 0;
};

inline std::unique_ptr<CountingImage> make_counting(int width, int height, int depth,
                                                    const Bytes& bytes) {
  EXPECT_EQ(bytes.size(), byte_size(width, height, depth)) << "test image of wrong size";
  return std::make_unique<CountingImage>(width, height, depth, bytes);
}

inline std::unique_ptr<CountingImage> make_counting_pattern(int width, int height, int depth,
                                                            uint32_t seed = 1) {
  return make_counting(width, height, depth,
                       pattern_bytes(byte_size(width, height, depth), seed));
}

// The packed pixel bytes of an image (w * h * d of them).
inline Bytes bytes_of(const Fl_RGB_Image* image) {
  const size_t n = byte_size(image->w(), image->h(), image->d());
  if (n == 0) return Bytes();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(image->data()[0]);
  return Bytes(p, p + n);
}

// The bytes of pixel (x, y) of a packed width-wide buffer of the given depth.
inline Bytes pixel_of(const Bytes& bytes, int width, int depth, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * width + x) * depth;
  return Bytes(bytes.begin() + at, bytes.begin() + at + depth);
}

// The bytes of pixel (x, y) of an image.
inline Bytes pixel_at(const Fl_RGB_Image* image, int x, int y) {
  const size_t d = static_cast<size_t>(image->d());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(image->data()[0]) +
                           (static_cast<size_t>(y) * image->w() + x) * d;
  return Bytes(p, p + d);
}

// Same size, depth and bytes; otherwise says where they first differ.
inline testing::AssertionResult same_image(const Fl_RGB_Image* expected,
                                           const Fl_RGB_Image* actual) {
  if (expected == nullptr || actual == nullptr)
    return testing::AssertionFailure() << "null image (expected " << expected << ", actual "
                                       << actual << ")";
  if (expected->w() != actual->w() || expected->h() != actual->h() ||
      expected->d() != actual->d())
    return testing::AssertionFailure()
           << "shape " << actual->w() << "x" << actual->h() << "x" << actual->d()
           << ", expected " << expected->w() << "x" << expected->h() << "x" << expected->d();
  const Bytes a = bytes_of(expected);
  const Bytes b = bytes_of(actual);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      const size_t pixel = i / expected->d();
      return testing::AssertionFailure()
             << "byte " << i << " (pixel " << pixel % expected->w() << "," << pixel / expected->w()
             << " channel " << i % expected->d() << ") is " << int(b[i]) << ", expected "
             << int(a[i]);
    }
  }
  return testing::AssertionSuccess();
}

// Shape and bytes compared against an expected packed buffer.
inline testing::AssertionResult image_is(const Fl_RGB_Image* actual, int width, int height,
                                         int depth, const Bytes& bytes) {
  ImagePtr expected = make_image(width, height, depth, bytes);
  return same_image(expected.get(), actual);
}

// A result that owns its own packed buffer, distinct from the source's.
inline testing::AssertionResult is_owned_result(const Fl_RGB_Image* result,
                                                const Fl_RGB_Image* source = nullptr) {
  if (result == nullptr) return testing::AssertionFailure() << "null result";
  if (result->alloc_array != 1) return testing::AssertionFailure() << "alloc_array is not 1";
  if (result->ld() != 0) return testing::AssertionFailure() << "line length " << result->ld();
  if (source != nullptr && byte_size(result->w(), result->h(), result->d()) != 0 &&
      result->data()[0] == source->data()[0])
    return testing::AssertionFailure() << "result shares the source's buffer";
  return testing::AssertionSuccess();
}

// Makes an FLTK 1.4 image draw at width x height while its pixels keep their
// size (images the toolkit refuses); FLTK 1.3 images have only one size, so
// there it does nothing.
inline void set_drawing_size(Fl_Image* image, int width, int height) {
#if FL_API_VERSION >= 10400
  image->scale(width, height, 0, 1);
#else
  (void)image;
  (void)width;
  (void)height;
#endif
}

}  // namespace test_images

#endif
