// The image model shared by every operation: owning results, checked sizes
// and discard_image.
#include "image_core_internal.h"

#include "pixops/pixops.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pixops {

// Checks images before their pixels are touched and builds results that own their buffers. A size
// passes through byte_count, then alloc_pixels, then wrap_owned, which takes over the buffer
// whether it succeeds or fails. The checks nest: usable calls well_formed, which tests for null
// before packed dereferences the image.
void discard_image(Fl_RGB_Image** image) {
  if (image == nullptr || *image == nullptr) return;
  delete *image;
  *image = nullptr;
}

namespace detail {

bool well_shaped(const Fl_RGB_Image* image) {
  if (image == nullptr || image->w() < 0 || image->h() < 0 || image->d() <= 0) return false;
  const int line = image->ld();
  const bool rows_packed =
      line == 0 || static_cast<long long>(line) == static_cast<long long>(image->w()) * image->d();
  return rows_packed && data_w(image) == image->w() && data_h(image) == image->h();
}

bool well_formed(const Fl_RGB_Image* image) {
  if (!well_shaped(image)) return false;
  if (image->w() == 0 || image->h() == 0) return true;
  return image->data() != nullptr && image->data()[0] != nullptr;
}

bool usable(const Fl_RGB_Image* image) {
  return well_formed(image) && image->w() > 0 && image->h() > 0;
}

bool byte_count(size_t width, size_t height, size_t depth, size_t* bytes) {
  if (width > INT_MAX || height > INT_MAX || depth > INT_MAX) return false;
  size_t n = width;
  // Dividing first keeps the product from wrapping: with a 32-bit size_t, 65536 x 65536 is refused
  // because 65536 > 65535.
  if (height != 0 && n > SIZE_MAX / height) return false;
  n *= height;
  if (depth != 0 && n > SIZE_MAX / depth) return false;
  *bytes = n * depth;
  return true;
}

// Buffers from this size on ask for transparent huge pages where the system
// gives them on request: a fresh 4K frame then costs a dozen page faults
// instead of thousands, which took a third of a rotation's time.
constexpr size_t kHugePageBytes = size_t(2) << 20;
constexpr size_t kHugePagesFrom = 2 * kHugePageBytes;

std::unique_ptr<unsigned char[]> alloc_bytes(size_t count) {
  std::unique_ptr<unsigned char[]> buffer = new_array<unsigned char>(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (buffer && count >= kHugePagesFrom) {
    // The whole huge pages inside the buffer; refusal only costs speed.
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer.get());
    const uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t end = (start + count) & ~(kHugePageBytes - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
#endif
  return buffer;
}

std::unique_ptr<unsigned char[]> alloc_pixels(size_t width, size_t height, size_t depth,
                                              size_t extra) {
  size_t bytes = 0;
  if (!byte_count(width, height, depth, &bytes) || bytes > SIZE_MAX - extra) return nullptr;
  return alloc_bytes(bytes + extra);
}

Fl_RGB_Image* wrap_owned(std::unique_ptr<unsigned char[]> buffer, int width, int height,
                         int depth) {
  std::unique_ptr<Fl_RGB_Image> image =
      new_object<Fl_RGB_Image>(buffer.get(), width, height, depth, 0);
  if (!image) return nullptr;
  buffer.release();
  image->alloc_array = 1;
  return image.release();
}

Fl_RGB_Image* new_owned(int width, int height, int depth) {
  if (width < 0 || height < 0 || depth < 0) return nullptr;
  std::unique_ptr<unsigned char[]> buffer =
      alloc_pixels(size_t(width), size_t(height), size_t(depth));
  return buffer ? wrap_owned(std::move(buffer), width, height, depth) : nullptr;
}

}  // namespace detail
}  // namespace pixops
