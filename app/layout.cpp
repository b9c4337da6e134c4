// Layouts from the preset tables, and key geometry in pixels.
#include "layout.h"

#include "key_names.h"
#include "layout_presets.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds Layouts from preset rows and measures keys in pixels. Rows become keys in table order,
// part after part, and keys_before_indicators counts in that order. Measuring goes from rounded
// edges to one key's box, with its second part and rotation, and then to the box of a whole
// layout, which the layout file reader uses to check and shift a picture.
LayoutKey key_of(const LayoutRow& row, double dy) {
  LayoutKey key;
  key.evdev = key_code_named(row.key);
  key.legend = row.legend;
  key.rect = {row.x, row.y + dy, row.w, row.h};
  key.second = row.second;
  // The second part moves with the first, or the key would split: at dy -1.5 the ISO Enter's parts
  // go from y 2.5 and 3.5 to 1 and 2.
  if (key.has_second()) key.second.y += dy;
  key.role = row.role;
  key.label_size = row.label_size;
  return key;
}

Layout layout_of(const PresetTable& table) {
  Layout layout;
  layout.name = table.name;
  layout.keys_before_indicators = table.keys_before_indicators;
  for (size_t p = 0; p < table.part_count; ++p) {
    const PresetPart& part = table.parts[p];
    for (size_t i = 0; i < part.count; ++i) layout.keys.push_back(key_of(part.rows[i], part.dy));
  }
  // Most tables give the largest size_t for "all"; this brings it down to the key count.
  layout.keys_before_indicators = std::min(layout.keys_before_indicators, layout.keys.size());
  return layout;
}

int to_px(double units) { return static_cast<int>(std::lround(units * kKeyUnitPx)); }

// An empty rectangle is not skipped: one at (0, 0) would stretch the result to the origin.
PixelRect united(const PixelRect& a, const PixelRect& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

}  // namespace

const std::vector<std::string>& preset_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (size_t i = 0; i < kPresetCount; ++i) all.push_back(kPresets[i].name);
    return all;
  }();
  return names;
}

// Names must match exactly; on false *layout is left untouched.
bool preset_layout(const std::string& name, Layout* layout) {
  for (size_t i = 0; i < kPresetCount; ++i) {
    if (name != kPresets[i].name) continue;
    *layout = layout_of(kPresets[i]);
    return true;
  }
  return false;
}

std::string preset_for_model(const std::string& model) {
  struct ModelPreset {
    const char* model;
    const char* preset;
  };
  static constexpr ModelPreset kModels[] = {{"pc104", "ansi104"}, {"pc105", "iso105"}, {"jp106", "jis109"}};
  for (const ModelPreset& row : kModels)
    if (model == row.model) return row.preset;
  return "spec";
}

// Relies on spec being the first row of kPresets.
const Layout& spec_layout() {
  static const Layout spec = layout_of(kPresets[0]);
  return spec;
}

size_t counted_keys(const Layout& layout) {
  return static_cast<size_t>(
      std::count_if(layout.keys.begin(), layout.keys.end(), [](const LayoutKey& key) { return key.evdev > 0; }));
}

// The size comes from the rounded edges, so adjoining keys share an edge without a gap: x 0.26, w
// 0.26 gives 10 to 21, and a key at 0.52 starts at 21.
PixelRect to_pixels(const KeyRect& rect) {
  const int x = to_px(rect.x), y = to_px(rect.y);
  return {x, y, to_px(rect.x + rect.w) - x, to_px(rect.y + rect.h) - y};
}

PixelRect key_bounds(const LayoutKey& key) {
  const PixelRect plain = key.has_second() ? united(to_pixels(key.rect), to_pixels(key.second)) : to_pixels(key.rect);
  if (key.angle == 0) return plain;
  const double a = radians(key.angle), c = std::cos(a), s = std::sin(a);
  const double cx = key.rotate_x * kKeyUnitPx, cy = key.rotate_y * kKeyUnitPx;
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (const int x : {plain.x, plain.x + plain.w}) {
    for (const int y : {plain.y, plain.y + plain.h}) {
      // With y pointing down, a positive angle turns clockwise: at 90 degrees around (0, 0),
      // corner (40, 0) goes to (0, 40).
      const double rx = cx + (x - cx) * c - (y - cy) * s, ry = cy + (x - cx) * s + (y - cy) * c;
      x0 = std::min(x0, rx), x1 = std::max(x1, rx), y0 = std::min(y0, ry), y1 = std::max(y1, ry);
    }
  }
  // Corners a rounding error off a whole pixel stay on it.
  constexpr double kSlack = 1e-6;
  // Rounds outwards so the box covers the turned key. Without the slack, a corner at 2e-15 instead
  // of 0 would widen it by a pixel.
  const int x = static_cast<int>(std::floor(x0 + kSlack)), y = static_cast<int>(std::floor(y0 + kSlack));
  return {x, y, static_cast<int>(std::ceil(x1 - kSlack)) - x, static_cast<int>(std::ceil(y1 - kSlack)) - y};
}

PixelRect key_bounds(const Layout& layout) {
  if (layout.keys.empty()) return {};
  // Starts from a real key, since an empty rectangle would pull the origin into the bounds.
  PixelRect bounds = key_bounds(layout.keys.front());
  for (const LayoutKey& key : layout.keys) bounds = united(bounds, key_bounds(key));
  return bounds;
}
