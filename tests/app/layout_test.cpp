// Layouts: the presets' keys and codes, key geometry in pixels, the window a
// layout gives, and the names of keys.
#include "built_window.h"
#include "kbd_window.h"
#include "key_names.h"
#include "layout.h"
#include "live_legends.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The pixel rectangles a key is drawn in.
std::vector<PixelRect> parts_of(const LayoutKey& key) {
  std::vector<PixelRect> parts = {to_pixels(key.rect)};
  if (key.has_second()) parts.push_back(to_pixels(key.second));
  return parts;
}

bool overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

int key_children(KbdWindow* window) {
  int keys = 0;
  for (int i = 0; i < window->children(); ++i) keys += window->child(i)->callback() == key_marker_cb;
  return keys;
}

}  // namespace

TEST(Layout, SpecIsTheDefaultPictureOf106DistinctKeys) {
  ASSERT_FALSE(preset_names().empty());
  EXPECT_EQ(preset_names().front(), "spec");
  const Layout& spec = spec_layout();
  EXPECT_EQ(spec.name, "spec");
  ASSERT_EQ(spec.keys.size(), 106u);
  EXPECT_EQ(counted_keys(spec), 106u);
  EXPECT_EQ(spec.keys_before_indicators, 104u);
  EXPECT_EQ(spec.keys[104].evdev, key_code_named("KEY_HELP"));
  EXPECT_EQ(spec.keys[105].evdev, key_code_named("KEY_KPEQUAL"));
  const WindowSize size = window_size(spec);
  EXPECT_EQ(size.w, 940);
  EXPECT_EQ(size.h, 395);
}

// Every preset: keys with distinct codes, each named, none overlapping
// another, and a window that holds them all and builds.
TEST(Layout, EveryPresetHasDistinctNamedKeysThatDoNotOverlap) {
  for (const std::string& name : preset_names()) {
    SCOPED_TRACE(name);
    Layout layout;
    ASSERT_TRUE(preset_layout(name, &layout));
    EXPECT_EQ(layout.name, name);
    std::set<int> codes;
    for (const LayoutKey& key : layout.keys) {
      EXPECT_NE(evdev_key_name(key.evdev), nullptr) << key.legend;
      EXPECT_TRUE(codes.insert(key.evdev).second) << key_name(key.evdev);
      EXPECT_FALSE(key.legend.empty()) << key_name(key.evdev);
    }
    for (size_t i = 0; i < layout.keys.size(); ++i) {
      for (size_t j = i + 1; j < layout.keys.size(); ++j) {
        for (const PixelRect& a : parts_of(layout.keys[i]))
          for (const PixelRect& b : parts_of(layout.keys[j]))
            EXPECT_FALSE(overlap(a, b)) << key_name(layout.keys[i].evdev) << " and " << key_name(layout.keys[j].evdev);
      }
    }
    const WindowSize size = window_size(layout);
    const PixelRect keys = key_bounds(layout);
    EXPECT_GE(size.w, kKeyboardX + keys.x + keys.w + 15);
    EXPECT_EQ(size.h, kKeyboardY + keys.y + keys.h + 15);
    const BuiltWindow window(create_kbd_window(layout));
    EXPECT_EQ(window->w(), size.w);
    EXPECT_EQ(window->h(), size.h);
    EXPECT_EQ(key_children(window.get()), static_cast<int>(layout.keys.size()));
  }
  Layout unknown;
  EXPECT_FALSE(preset_layout("qwertz", &unknown));
}

TEST(Layout, KeyUnitsBecomePixelsEdgeByEdge) {
  struct Case {
    KeyRect units;
    PixelRect pixels;
  };
  const Case cases[] = {
      {{0, 0, 1, 1}, {0, 0, 40, 40}},
      {{1.35, 2.5, 1, 1}, {54, 100, 40, 40}},
      {{4.5, 4.5, 4.25, 1}, {180, 180, 170, 40}},
      {{0.3, 0, 0.3, 1}, {12, 0, 12, 40}},     // 12 and 24: exact
      {{0.01, 0, 0.02, 0.5}, {0, 0, 1, 20}},   // 0.4 px rounds down, 1.2 px to 1
  };
  for (const Case& c : cases) {
    const PixelRect p = to_pixels(c.units);
    EXPECT_EQ(p.x, c.pixels.x) << c.units.x;
    EXPECT_EQ(p.y, c.pixels.y) << c.units.y;
    EXPECT_EQ(p.w, c.pixels.w) << c.units.w;
    EXPECT_EQ(p.h, c.pixels.h) << c.units.h;
  }
}

TEST(Layout, BoundsTakeInBothPartsAndTheRotation) {
  LayoutKey enter;
  enter.rect = {13.5, 2.5, 1.5, 1};
  enter.second = {13.75, 3.5, 1.25, 1};
  ASSERT_TRUE(enter.has_second());
  const PixelRect both = key_bounds(enter);
  EXPECT_EQ(both.x, 540);
  EXPECT_EQ(both.y, 100);
  EXPECT_EQ(both.w, 60);
  EXPECT_EQ(both.h, 80);

  LayoutKey turned;
  turned.rect = {0, 0, 2, 1};
  turned.angle = 90;  // about its top-left corner: now it hangs down to the left
  const PixelRect r = key_bounds(turned);
  EXPECT_EQ(r.x, -40);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.w, 40);
  EXPECT_EQ(r.h, 80);
}

TEST(KeyNames, NamesGiveTheirCodesBack) {
  for (int code = 1; code < 256; ++code) EXPECT_EQ(key_code_named(key_name(code)), code) << code;
  for (const char* word : {"", "KEY_", "KEY_a", "key_a", "A", "KEY_CODE_", "KEY_CODE_30", "KEY_CODE_084",
                           "KEY_CODE_256", "KEY_CODE_-1", "KEY_CODE_84x"})
    EXPECT_EQ(key_code_named(word), 0) << word;
  EXPECT_EQ(key_code_named("KEY_CODE_84"), 84);
  EXPECT_EQ(key_code_named("KEY_102ND"), 86);
}

// Which legends live legends replace, and labels that FLTK shows as they are.
TEST(LiveLegends, OnlyCharacterLegendsAreReplacedAndLabelsAreEscaped) {
  for (const char* legend : {"A", "1", "\\", "@@", "&&", "\xc2\xa5", "\xe2\x82\xac"})
    EXPECT_TRUE(is_character_legend(legend)) << legend;
  for (const char* legend : {"", " ", "F1", "Shift", "@4->", "@returnarrow", "Han\nZen", "AB", "\xc2"})
    EXPECT_FALSE(is_character_legend(legend)) << legend;
  EXPECT_EQ(as_label("@"), "@@");
  EXPECT_EQ(as_label("&"), "&&");
  EXPECT_EQ(as_label("\xc3\x84"), "\xc3\x84");
}

// A key turned by 90 degrees about its top-left corner hangs down to the left
// of it: the widget takes the turned bounds, and clicks find the turned face.
TEST(Layout, TurnedKeysCoverTheirTurnedFace) {
  Layout layout;
  layout.name = "turned";
  LayoutKey key;
  key.evdev = 30;
  key.legend = "A";
  key.rect = {2, 2, 2, 1};
  key.angle = 90;
  key.rotate_x = 2;
  key.rotate_y = 2;
  layout.keys.push_back(key);
  const BuiltWindow window(create_kbd_window(layout));
  KeyButton* button = nullptr;
  for (int i = 0; i < window->children(); ++i)
    if (window->child(i)->callback() == key_marker_cb) button = static_cast<KeyButton*>(window->child(i));
  ASSERT_NE(button, nullptr);
  const int cx = kKeyboardX + 80, cy = kKeyboardY + 80;  // the centre of rotation
  EXPECT_EQ(button->x(), cx - 40);
  EXPECT_EQ(button->y(), cy);
  EXPECT_EQ(button->w(), 40);
  EXPECT_EQ(button->h(), 80);
  EXPECT_TRUE(button->covers(cx - 20, cy + 60));
  EXPECT_FALSE(button->covers(cx + 60, cy + 20));  // where the unturned key lies
  EXPECT_FALSE(button->covers(cx - 20, cy - 5));
}
