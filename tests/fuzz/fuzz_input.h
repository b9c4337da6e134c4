// What the toolkit's fuzz targets share: reading arguments out of the fuzz
// input (small, plain values mostly, hostile ones now and then), hostile
// images, and the checks every result must pass. A failed check aborts, which
// libFuzzer and the replay both report.
#ifndef TESTS_FUZZ_FUZZ_INPUT_H
#define TESTS_FUZZ_FUZZ_INPUT_H

#include <FL/Fl_Image.H>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Requests beyond what a test machine holds fail (null) instead of ending
// the run under the sanitizer's allocator or libFuzzer's memory limit.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

namespace fuzz {

using ImagePtr = std::unique_ptr<Fl_RGB_Image>;

// Aborts with a message when a property of a result does not hold.
#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : fuzz::fail(#condition, __FILE__, __LINE__))

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The next bytes as a T (zeros once the input is used up).
  template <typename T>
  T take() {
    T value{};
    const size_t n = size_ - at_ < sizeof(T) ? size_ - at_ : sizeof(T);
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  uint32_t below(uint32_t n) { return take<uint32_t>() % n; }
  bool flag() { return take<uint8_t>() & 1; }

  // A coordinate: mostly near an image of `around` pixels, now and then
  // anywhere in the int range.
  int32_t coordinate(int around) {
    const uint8_t kind = take<uint8_t>();
    if (kind < 200) return static_cast<int32_t>(below(3 * around + 1)) - around;
    if (kind < 240) return static_cast<int32_t>(below(1u << 17)) - (1 << 16);
    return take<int32_t>();
  }

  // A size: mostly up to `most`, now and then one that is huge or refused.
  uint32_t size(uint32_t most) {
    const uint8_t kind = take<uint8_t>();
    if (kind < 230) return below(most + 1);
    // Sides of 2^24 and more: with the other side alike, the byte count
    // exceeds any address space, so the request fails cheaply.
    if (kind < 245) return (1u << 24) + below(1u << 20);
    return take<uint32_t>();
  }

  // A float: mostly a plain value in -2..2, now and then any bit pattern
  // (NaN, infinities, subnormals, huge).
  float number() {
    if (take<uint8_t>() < 210) return static_cast<float>(static_cast<int>(below(4001)) - 2000) / 1000.0f;
    return take<float>();
  }

  // Pixel bytes from the rest of the input, repeated as needed.
  void fill(unsigned char* bytes, size_t n) {
    const size_t left = size_ - at_;
    for (size_t i = 0; i < n; ++i) bytes[i] = left != 0 ? data_[at_ + i % left] : uint8_t(i * 37);
  }

  // An image of up to max_side pixels a side and depth 1 to 4, or now and
  // then a malformed one: depth 0, -1 or 5, a negative side, no pixels,
  // padded rows. Its buffer always holds what its shape claims, so a refused
  // image is never read beyond it.
  ImagePtr image(int max_side) {
    const uint8_t shape = take<uint8_t>();
    int w = static_cast<int>(below(max_side + 1));
    int h = static_cast<int>(below(max_side + 1));
    int d = 1 + static_cast<int>(below(4));
    int line = 0;
    bool pixels = true;
    switch (shape % 16) {
      case 0: d = static_cast<int>(below(7)) - 1; break;
      case 1: w = -w - 1; break;
      case 2: h = h == 0 ? INT_MIN : -h; break;
      case 3: pixels = false; break;
      case 4: line = w * d + 1 + static_cast<int>(below(8)); break;
      default: break;
    }
    size_t bytes = 64;
    if (w > 0 && h > 0 && d > 0) bytes = static_cast<size_t>(line != 0 ? line : w * d) * h;
    unsigned char* buffer = nullptr;
    if (pixels) {
      buffer = new unsigned char[bytes];
      fill(buffer, bytes);
    }
    ImagePtr image(new Fl_RGB_Image(buffer, w, h, d, line));
    image->alloc_array = pixels ? 1 : 0;
    return image;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Bytes of a packed image (w * h * d; the image is well formed).
inline size_t byte_size(const Fl_RGB_Image* image) {
  return static_cast<size_t>(image->w()) * image->h() * image->d();
}

inline const unsigned char* bytes_of(const Fl_RGB_Image* image) {
  return reinterpret_cast<const unsigned char*>(image->data()[0]);
}

// A result is null or an owned, packed image whose every byte can be read
// (the sanitizers then see a buffer shorter than it claims).
inline ImagePtr checked(Fl_RGB_Image* result) {
  ImagePtr owned(result);
  if (!result) return owned;
  FUZZ_CHECK(result->w() >= 0 && result->h() >= 0 && result->d() >= 1);
  FUZZ_CHECK(result->ld() == 0 && result->alloc_array == 1);
  const size_t n = byte_size(result);
  if (n == 0) return owned;
  FUZZ_CHECK(result->data() != nullptr && result->data()[0] != nullptr);
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += bytes_of(result)[i];
  volatile unsigned sink = sum;
  (void)sink;
  return owned;
}

// Same shape and bytes.
inline bool same(const Fl_RGB_Image* a, const Fl_RGB_Image* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->w() != b->w() || a->h() != b->h() || a->d() != b->d()) return false;
  return std::memcmp(bytes_of(a), bytes_of(b), byte_size(a)) == 0;
}

// A packed copy of a well-formed image that owns its buffer.
inline ImagePtr copy_of(const Fl_RGB_Image* image) {
  const size_t n = byte_size(image);
  unsigned char* buffer = new unsigned char[n != 0 ? n : 1];
  if (n != 0) std::memcpy(buffer, bytes_of(image), n);
  ImagePtr copy(new Fl_RGB_Image(buffer, image->w(), image->h(), image->d(), 0));
  copy->alloc_array = 1;
  return copy;
}

// True when the image is one the operations accept as a source.
inline bool plain(const Fl_RGB_Image* image) {
  return image->w() > 0 && image->h() > 0 && image->d() >= 1 && image->d() <= 4 &&
         image->ld() == 0 && image->data()[0] != nullptr;
}

}  // namespace fuzz

#endif
