// Keys of a layout looked up by their evdev name, and where the window shows
// them, for tests that read a preset or a layout file and then drive or check
// the keys it holds.
#ifndef TESTS_SUPPORT_LAYOUT_KEYS_H
#define TESTS_SUPPORT_LAYOUT_KEYS_H

#include <gtest/gtest.h>

#include "kbd_window.h"
#include "key_names.h"
#include "layout.h"

namespace test_layouts {

// The key named `name` ("KEY_A"); a test failure and the first key when the
// layout has none of that name.
inline const LayoutKey& key_of(const Layout& layout, const char* name) {
  for (const LayoutKey& key : layout.keys)
    if (key_name(key.evdev) == name) return key;
  ADD_FAILURE() << "no " << name << " in " << layout.name;
  return layout.keys.front();
}

// A rectangle of a key in window pixels.
inline PixelRect on_screen(const KeyRect& rect) {
  const PixelRect r = to_pixels(rect);
  return {r.x + kKeyboardX, r.y + kKeyboardY, r.w, r.h};
}

}  // namespace test_layouts

#endif
