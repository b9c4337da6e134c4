// Solid-colour images and two-colour gradients, optionally darkened by rand()
// noise. All arithmetic is single precision; a channel keeps the low byte of
// the truncated value.
// The noise pattern is platform-specific: rand()'s sequence and RAND_MAX
// differ between C libraries (32767 in the Windows C runtime, 2^31 - 1 in
// glibc), so a dithered gradient's bytes differ between Windows and Linux
// builds.
#include "image_core_internal.h"
#include "pixops/pixops.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace pixops {
namespace {

constexpr float kGreyWithAlpha = 0x1.56ac04p-10f;  // 0.0013071897, nearest 1/765
constexpr float kStep = 0x1.99999cp-4f;            // 0.100000009, a hair above 0.1f
constexpr float kDitherScale = 0x1.99999ap-13f;    // 0.0001953125, nearest 1/5120
constexpr int kDitherMinHeight = 256;

unsigned channel(unsigned colour, int index) { return (colour >> (24 - 8 * index)) & 0xffu; }

// The two colours and the weight of the first one at one row (or column).
struct Blend {
  float first[4];
  float second[4];
  int depth;

  Blend(unsigned c1, unsigned c2) {
    depth = (channel(c1, 3) != 0 && channel(c2, 3) != 0) ? 4 : 3;
    for (int i = 0; i < 4; ++i) {
      first[i] = static_cast<float>(channel(c1, i));
      second[i] = static_cast<float>(channel(c2, i));
    }
  }
};

// Weights at position `pos` of `length`: l = (10 length - 10 pos) * (K / length).
struct Weights {
  float l, m;
};

Weights weights_at(long long length, long long pos, float step_per_unit) {
  const float l = (static_cast<float>(10 * length) - static_cast<float>(10 * pos)) * step_per_unit;
  return {l, 1.0f - l};
}

// Undithered channel values, and the second colour's share used by the noise.
struct Shade {
  int base[4];
  float share[4];
};

Shade shade(const Blend& blend, Weights w) {
  Shade s{};
  for (int i = 0; i < blend.depth; ++i) {
    const float a = w.l * blend.first[i];
    const float b = w.m * blend.second[i];
    s.base[i] = static_cast<int>(a + b);
    s.share[i] = blend.second[i] * w.m;
  }
  return s;
}

void put_base(unsigned char* px, const Shade& s, int depth) {
  for (int i = 0; i < depth; ++i) px[i] = static_cast<unsigned char>(s.base[i]);
}

// One rand() draw per pixel lowers every channel by up to ~5 % of the second
// colour's share.
void put_dithered(unsigned char* px, const Shade& s, int depth) {
  const float d = static_cast<float>(rand() % 256) * kDitherScale;
  for (int i = 0; i < depth; ++i)
    px[i] = static_cast<unsigned char>(s.base[i] - static_cast<int>(s.share[i] * d));
}

// Fills `count` pixels from the first one, doubling the copied run each time.
void replicate(unsigned char* start, size_t pixel_bytes, size_t count) {
  if (count == 0) return;
  size_t done = 1;
  while (done < count) {
    const size_t run = done < count - done ? done : count - done;
    memcpy(start + done * pixel_bytes, start, run * pixel_bytes);
    done += run;
  }
}

}  // namespace

Fl_RGB_Image* solid_image(unsigned width, unsigned height, unsigned depth, unsigned colour) {
  if (width == 0 || height == 0 || !detail::valid_depth(depth)) return nullptr;
  unsigned char pixel[4];
  const unsigned r = channel(colour, 0), g = channel(colour, 1), b = channel(colour, 2),
                 a = channel(colour, 3);
  if (depth == 1) {
    const float alpha = static_cast<float>(a) * kGreyWithAlpha;
    pixel[0] = static_cast<unsigned char>(static_cast<int>(static_cast<float>(r + g + b) * alpha));
  } else if (depth == 2) {
    pixel[0] = static_cast<unsigned char>(static_cast<int>(static_cast<float>(r + g + b) * detail::kOneThird));
    pixel[1] = static_cast<unsigned char>(a);
  } else {
    const unsigned char rgba[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                   static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
    memcpy(pixel, rgba, depth);
  }
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(width, height, depth);
  if (!buffer) return nullptr;
  memcpy(buffer.get(), pixel, depth);
  replicate(buffer.get(), depth, static_cast<size_t>(width) * height);
  return detail::wrap_owned(std::move(buffer), static_cast<int>(width), static_cast<int>(height),
                            static_cast<int>(depth));
}

Fl_RGB_Image* vertical_gradient(int width, int height, unsigned colour_top,
                                unsigned colour_bottom, bool dither) {
  if (width < 0 || height < 0) return nullptr;
  const Blend blend(colour_top, colour_bottom);
  const int depth = blend.depth;
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(width, height, depth);
  if (!buffer) return nullptr;
  const bool noisy = dither && height >= kDitherMinHeight;
  const float step_per_row = kStep / static_cast<float>(height);
  const size_t row_bytes = static_cast<size_t>(width) * depth;
  for (int y = 0; y < height && width > 0; ++y) {
    const Shade s = shade(blend, weights_at(height, y, step_per_row));
    unsigned char* row = buffer.get() + static_cast<size_t>(y) * row_bytes;
    if (noisy) {
      for (int x = 0; x < width; ++x) put_dithered(row + static_cast<size_t>(x) * depth, s, depth);
    } else {
      put_base(row, s, depth);
      replicate(row, depth, static_cast<size_t>(width));
    }
  }
  return detail::wrap_owned(std::move(buffer), width, height, depth);
}

Fl_RGB_Image* horizontal_gradient(unsigned width, unsigned height, unsigned colour_left,
                                  unsigned colour_right, bool dither) {
  const Blend blend(colour_left, colour_right);
  const int depth = blend.depth;
  std::unique_ptr<unsigned char[]> buffer = detail::alloc_pixels(width, height, depth);
  if (!buffer) return nullptr;
  const bool noisy = dither && height >= static_cast<unsigned>(kDitherMinHeight);
  const float step_per_column = kStep / static_cast<float>(width);
  const size_t row_bytes = static_cast<size_t>(width) * depth;
  if (height > 0) {
    for (unsigned x = 0; x < width; ++x) {
      const Shade s = shade(blend, weights_at(width, x, step_per_column));
      unsigned char* column = buffer.get() + static_cast<size_t>(x) * depth;
      if (noisy) {
        // The draws run column by column, each column top to bottom.
        for (unsigned y = 0; y < height; ++y) put_dithered(column + y * row_bytes, s, depth);
      } else {
        put_base(column, s, depth);
      }
    }
    if (!noisy) {
      for (unsigned y = 1; y < height; ++y) {
        memcpy(buffer.get() + y * row_bytes, buffer.get(), row_bytes);
      }
    }
  }
  return detail::wrap_owned(std::move(buffer), static_cast<int>(width), static_cast<int>(height),
                            depth);
}

}  // namespace pixops
