// A keyboard picture as data: the keys of one physical keyboard, each with the
// input event (evdev) code of its physical key, its legend, where it sits in
// key units (1 u = 40 px) and how it looks. The window is built from one; the
// presets (spec, ansi104, ...) are tables of rows turned into Layouts here.
#ifndef TASTOMAT_LAYOUT_H
#define TASTOMAT_LAYOUT_H

#include <cstddef>
#include <string>
#include <vector>

constexpr int kKeyUnitPx = 40;

// A rectangle in key units: x, y of its top-left corner, from the top-left
// corner of the keyboard.
struct KeyRect {
  double x = 0, y = 0, w = 0, h = 0;
};

// The colour a key is drawn in: the window's key grey, the dark blue of
// navigation keys, modifiers and keypad operators, the red of Escape and
// Backspace.
enum class KeyRole { grey, blue, red };

struct LayoutKey {
  int evdev = 0;       // 0: a key of no known code, drawn hatched and not counted
  std::string legend;  // FLTK label text ("@" starts a symbol)
  KeyRect rect;
  // A second part of the same key (ISO Enter's lower half, a big Enter's
  // upper one), so the key lights as one shape; w = 0: none.
  KeyRect second;
  KeyRole role = KeyRole::grey;
  int label_size = 14;
  // Rotation in degrees, clockwise on screen, around (rotate_x, rotate_y) in
  // key units; 0: none.
  double angle = 0, rotate_x = 0, rotate_y = 0;

  bool has_second() const { return second.w > 0 && second.h > 0; }
};

// A key's rotation in radians.
constexpr double radians(double degrees) { return degrees * 3.14159265358979323846 / 180; }

struct Layout {
  std::string name;  // a preset's name or the path of the file it came from
  std::vector<LayoutKey> keys;
  // Keys [0, keys_before_indicators) are created before the indicator panel,
  // the rest after it (the window's child order); all of them when it is not
  // below keys.size().
  size_t keys_before_indicators = static_cast<size_t>(-1);
};

// One key of a preset table: the evdev name ("KEY_A"; "" for a key of no
// code), legend, rectangle in key units, role and label size, and the second
// rectangle where the key has one.
struct LayoutRow {
  const char* key;
  const char* legend;
  double x, y, w, h;
  KeyRole role;
  int label_size;
  KeyRect second = {};
};

// The names of the presets, "spec" (the default) first.
const std::vector<std::string>& preset_names();

// The preset of that name; false for a name that is none.
bool preset_layout(const std::string& name, Layout* layout);

// The preset for a keyboard model as XKB names it: pc104 -> ansi104, pc105 ->
// iso105, jp106 -> jis109; spec for any other.
std::string preset_for_model(const std::string& model);

// The default picture: 106 keys, the window of before any layout existed.
const Layout& spec_layout();

// The keys of a layout that have a code: what a session counts.
size_t counted_keys(const Layout& layout);

// A rectangle in key units as pixels from the keyboard's corner: each edge
// rounded to the nearest pixel.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PixelRect to_pixels(const KeyRect& rect);

// The pixels a key covers, both parts and its rotation included.
PixelRect key_bounds(const LayoutKey& key);

// The bounds of all keys of a layout (0, 0, 0, 0 without keys).
PixelRect key_bounds(const Layout& layout);

#endif
