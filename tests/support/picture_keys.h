// The keys of the default (spec) picture where its window shows them, in the
// order the window creates them: what the GUI tests press and look at.
#ifndef TESTS_SUPPORT_PICTURE_KEYS_H
#define TESTS_SUPPORT_PICTURE_KEYS_H

#include "kbd_window.h"
#include "key_map.h"
#include "layout.h"

#include <cstddef>
#include <vector>

struct PictureKey {
  const char* label;
  int x, y, w, h;   // window pixels
  Fl_Color colour;  // as given to style_key: 0 for the key grey
  int evdev;
};

constexpr size_t kSpecKeyCount = 106;

inline const std::vector<PictureKey>& picture_keys() {
  static const std::vector<PictureKey> keys = [] {
    std::vector<PictureKey> all;
    for (const LayoutKey& key : spec_layout().keys) {
      const PixelRect r = to_pixels(key.rect);
      all.push_back({key.legend.c_str(), r.x + kKeyboardX, r.y + kKeyboardY, r.w, r.h, role_colour(key.role),
                     key.evdev});
    }
    return all;
  }();
  return keys;
}

#endif
