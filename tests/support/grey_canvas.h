// Depth-1 canvases for the drawing tests: a black image to draw on, the
// pixels a drawing lit and a printable picture for readable failures.
#ifndef TESTS_SUPPORT_GREY_CANVAS_H
#define TESTS_SUPPORT_GREY_CANVAS_H

#include "support/test_images.h"

#include <set>
#include <string>
#include <utility>

namespace test_images {

using PixelSet = std::set<std::pair<int, int>>;

constexpr unsigned kWhite = 0xffffffffu;

inline ImagePtr black(int width, int height, int depth = 1) {
  return make_image(width, height, depth, Bytes(byte_size(width, height, depth), 0));
}

// Grey value of the depth-1 image at (x, y).
inline int grey_at(const Fl_RGB_Image* image, int x, int y) {
  return reinterpret_cast<const unsigned char*>(image->data()[0])[y * image->w() + x];
}

// Pixels of a depth-1 image that are not 0.
inline PixelSet lit(const Fl_RGB_Image* image) {
  PixelSet set;
  for (int y = 0; y < image->h(); ++y)
    for (int x = 0; x < image->w(); ++x)
      if (grey_at(image, x, y) != 0) set.insert({x, y});
  return set;
}

// Grey values of a depth-1 image as rows of text, for readable failures.
inline std::string picture(const Fl_RGB_Image* image) {
  std::string out;
  for (int y = 0; y < image->h(); ++y) {
    for (int x = 0; x < image->w(); ++x) out += std::to_string(grey_at(image, x, y)) + " ";
    out += "\n";
  }
  return out;
}

}  // namespace test_images

#endif
