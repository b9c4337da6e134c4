// The star picture kept as a golden file under tests/data: a pentagram filled
// crisply (left) and smoothly (right), opaque (top) and translucent over
// stripes (bottom). The golden test and pixops_gallery --golden both draw it
// from here.
#ifndef TESTS_SUPPORT_STAR_SCENE_H
#define TESTS_SUPPORT_STAR_SCENE_H

#include "pixops/pixops.h"

#include <FL/Fl_Image.H>

#include <cstring>

namespace gallery {

constexpr int kStarSceneSize = 64;

// A new 64 x 64 RGB image holding the scene.
inline Fl_RGB_Image* star_scene() {
  const int size = kStarSceneSize;
  unsigned char* pixels = new unsigned char[size * size * 3];
  std::memset(pixels, 0, size * size * 3);
  Fl_RGB_Image* image = new Fl_RGB_Image(pixels, size, size, 3, 0);
  image->alloc_array = 1;
  for (int x = 0; x < size; x += 8)
    pixops::fill_rect(image, x, 0, 8, size, (x / 8) % 2 ? 0xe8e4d8ffu : 0x303848ffu);

  // A pentagram of radius 14 around (16, 16): the middle is an even-odd hole.
  const pixops::Point star[] = {{16, 2}, {24, 27}, {3, 12}, {29, 12}, {8, 27}};
  struct Cell { int x, y; unsigned colour; bool smooth; };
  const Cell cells[] = {
      {0, 0, 0xd04020ffu, false},
      {32, 0, 0xd04020ffu, true},
      {0, 32, 0x20a0e090u, false},
      {32, 32, 0x20a0e090u, true},
  };
  for (const Cell& cell : cells) {
    pixops::Point moved[5];
    for (int i = 0; i < 5; ++i) moved[i] = {star[i].x + cell.x, star[i].y + cell.y};
    if (cell.smooth)
      pixops::fill_polygon_smooth(image, moved, 5, cell.colour);
    else
      pixops::fill_polygon(image, moved, 5, cell.colour);
  }
  return image;
}

}  // namespace gallery

#endif
