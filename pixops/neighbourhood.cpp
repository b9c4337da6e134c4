// The neighbourhood difference filter: a difference-of-boxes sharpen.
//
// build_neighbourhood gives, for every pixel at least n/2 from each edge, the
// rounded mean of each colour channel over the n x n window centred on it
// (offsets -n/2 .. n-1-n/2, so even windows lean like the convolution
// anchor). The filter adds strength/8 times (mean5 - mean9) to each colour
// byte inside a margin of at least 4, where both means are defined, and
// stores |v| truncated and limited to 255. Both forms read only the source
// and the two mean buffers, so they give the same pixels, and both split
// their rows over the thread pool.
#include "image_core_internal.h"
#include "parallel_internal.h"
#include "pixops/pixops.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace pixops {

namespace {

constexpr unsigned kSmallWindow = 5;
constexpr unsigned kLargeWindow = 9;
constexpr unsigned kMinimumMargin = kLargeWindow / 2;
constexpr int kMinimumSide = 2 * kLargeWindow;

// Fills the defined pixels of rows [first, end) of `out` with window means
// (first >= n/2, end + n/2 <= h). Column sums over the window's rows slide
// down one row at a time, and each row's window sum slides right one pixel
// at a time; all sums are exact integers, so where a run of rows starts
// changes nothing. False (rows left as they were) when the column sums
// cannot be allocated.
bool fill_means(unsigned char* out, const unsigned char* source, size_t w, size_t d, size_t n,
                size_t first, size_t end) {
  const size_t nc = static_cast<size_t>(detail::colour_channels(static_cast<int>(d)));
  const size_t lead = n / 2;
  const uint64_t area = static_cast<uint64_t>(n) * n;
  const size_t stride = w * d;
  if (nc != 0 && w > SIZE_MAX / nc) return false;
  std::unique_ptr<uint64_t[]> column_sums = detail::new_zeroed_array<uint64_t>(w * nc);
  if (!column_sums) return false;
  auto add_row = [&](size_t y, bool add) {
    const unsigned char* row = source + y * stride;
    for (size_t x = 0; x < w; ++x) {
      for (size_t c = 0; c < nc; ++c) {
        if (add)
          column_sums[x * nc + c] += row[x * d + c];
        else
          column_sums[x * nc + c] -= row[x * d + c];
      }
    }
  };
  for (size_t y = first - lead; y + 1 < first - lead + n; ++y) add_row(y, true);
  for (size_t y = first; y < end; ++y) {
    add_row(y - lead + n - 1, true);
    for (size_t c = 0; c < nc; ++c) {
      uint64_t sum = 0;
      for (size_t x = 0; x + 1 < n; ++x) sum += column_sums[x * nc + c];
      for (size_t x = lead; x + lead < w; ++x) {
        sum += column_sums[(x - lead + n - 1) * nc + c];
        out[y * stride + x * d + c] = static_cast<unsigned char>((sum + area / 2) / area);
        sum -= column_sums[(x - lead) * nc + c];
      }
    }
    if (detail::has_alpha(static_cast<int>(d))) {
      for (size_t x = lead; x + lead < w; ++x)
        out[y * stride + x * d + d - 1] = source[y * stride + x * d + d - 1];
    }
    add_row(y - lead, false);
  }
  return true;
}

// The filtered byte: |src + s * (a - b)| in single precision, truncated, at most 255.
inline unsigned char sharpened(unsigned char src, unsigned char a, unsigned char b, float s) {
  const float v = std::fabs((static_cast<float>(a) - static_cast<float>(b)) * s +
                            static_cast<float>(src));
  return v >= 255.0f ? 255 : static_cast<unsigned char>(static_cast<int>(v));
}

// Rewrites the colour bytes of the region `margin` in from every edge of
// `target` from the source and the two means; `target` may be the source.
// False (nothing written) when the image or the margin is refused.
bool apply_difference(const unsigned char* source, unsigned char* target, size_t w, size_t h,
                      size_t d, unsigned strength, uint64_t margin) {
  unsigned char* small_built = nullptr;
  if (!build_neighbourhood(&small_built, source, w, h, d, kSmallWindow)) return false;
  const std::unique_ptr<unsigned char[]> small_means(small_built);
  unsigned char* large_built = nullptr;
  if (!build_neighbourhood(&large_built, source, w, h, d, kLargeWindow)) return false;
  const std::unique_ptr<unsigned char[]> large_means(large_built);
  const float s = static_cast<float>(strength) * 0.125f;
  const size_t nc = static_cast<size_t>(detail::colour_channels(static_cast<int>(d)));
  if (2 * margin < w && 2 * margin < h) {
    const size_t rows = h - 2 * margin;
    const unsigned char* const a = small_means.get();
    const unsigned char* const b = large_means.get();
    detail::for_each_item(rows, w * d, [=](size_t row) {
      const size_t y = margin + row;
      for (size_t x = margin; x < w - margin; ++x) {
        const size_t p = (y * w + x) * d;
        for (size_t c = 0; c < nc; ++c)
          target[p + c] = sharpened(source[p + c], a[p + c], b[p + c], s);
      }
    });
  }
  return true;
}

bool accepted(const Fl_RGB_Image* image, uint64_t margin) {
  return detail::usable(image) && image->w() >= kMinimumSide && image->h() >= kMinimumSide &&
         margin >= kMinimumMargin;
}

}  // namespace

bool build_neighbourhood(unsigned char** out, const unsigned char* source, unsigned width,
                         unsigned height, unsigned depth, unsigned n) {
  if (out == nullptr || source == nullptr || n < 2) return false;
  if (2 * static_cast<uint64_t>(n) > (width < height ? width : height)) return false;
  size_t bytes = 0;
  if (!detail::byte_count(width, height, depth, &bytes)) return false;
  // Pixels nearer an edge than n/2 have no full window; they are left 0.
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_bytes(bytes);
  if (!buffer) return false;
  std::memset(buffer.get(), 0, bytes);
  const size_t lead = n / 2;
  const size_t rows = height - 2 * lead;
  const size_t row_work = static_cast<size_t>(width) * depth * 2;
  const bool complete = detail::every_band(rows, row_work, [&](size_t first, size_t end) {
    return fill_means(buffer.get(), source, width, depth, n, lead + first, lead + end);
  });
  if (!complete) return false;
  *out = buffer.release();
  return true;
}

Fl_RGB_Image* neighbourhood_difference(const Fl_RGB_Image* image, unsigned strength,
                                       unsigned margin) {
  if (!accepted(image, margin)) return nullptr;
  const size_t w = image->w(), h = image->h(), d = image->d();
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(w, h, d);
  if (!buffer) return nullptr;
  std::memcpy(buffer.get(), detail::pixels(image), w * h * d);
  if (!apply_difference(detail::pixels(image), buffer.get(), w, h, d, strength, margin))
    return nullptr;
  return detail::wrap_owned(std::move(buffer), image->w(), image->h(), image->d());
}

bool neighbourhood_difference_in_place(Fl_RGB_Image* image, unsigned strength, int margin) {
  if (margin < 0 || !accepted(image, static_cast<uint64_t>(margin))) return false;
  unsigned char* buffer = detail::mutable_pixels(image);
  if (!apply_difference(buffer, buffer, image->w(), image->h(), image->d(), strength,
                        static_cast<uint64_t>(margin)))
    return false;
  image->uncache();
  return true;
}

}  // namespace pixops
