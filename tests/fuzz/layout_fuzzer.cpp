// Fuzz target for the layout file reader, both formats: any text is either
// refused with one line that starts with the file name, or gives a layout
// within the limits (keys, sizes, distinct codes, a picture that fits and
// starts at the origin) whose own-format text reads back to the same keys.
#include "layout_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

#define LAYOUT_CHECK(condition) \
  ((condition) ? (void)0 : fail(#condition, __LINE__))

[[noreturn]] void fail(const char* what, int line) {
  std::fprintf(stderr, "layout_fuzzer.cpp:%d: check failed: %s\n", line, what);
  std::abort();
}

void check_layout(const Layout& layout, const LayoutNotes& notes) {
  LAYOUT_CHECK(!layout.keys.empty() && layout.keys.size() <= kMaxLayoutKeys);
  std::set<int> codes;
  size_t unmapped = 0;
  for (const LayoutKey& key : layout.keys) {
    LAYOUT_CHECK(key.evdev >= 0);
    if (key.evdev == 0) ++unmapped;
    LAYOUT_CHECK(key.evdev == 0 || codes.insert(key.evdev).second);
    LAYOUT_CHECK(key.rect.w >= kMinKeySide && key.rect.w <= kMaxPictureWidth);
    LAYOUT_CHECK(key.rect.h >= kMinKeySide && key.rect.h <= kMaxPictureHeight);
    LAYOUT_CHECK(key.label_size >= kMinLabelSize && key.label_size <= kMaxLabelSize);
    LAYOUT_CHECK(key.legend.size() <= kMaxLegendBytes);
  }
  LAYOUT_CHECK(notes.unmapped.size() == unmapped);
  // A pixel of slack for rounding after the move.
  const PixelRect bounds = key_bounds(layout);
  LAYOUT_CHECK(bounds.x >= -1 && bounds.y >= -1 && bounds.x <= 1 && bounds.y <= 1);
  LAYOUT_CHECK(bounds.w <= kMaxPictureWidth * kKeyUnitPx + 1 && bounds.h <= kMaxPictureHeight * kKeyUnitPx + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Layout layout;
  LayoutNotes notes;
  std::string error;
  if (!read_layout_text(text, "fuzz.json", &layout, &notes, &error)) {
    LAYOUT_CHECK(error.compare(0, 10, "fuzz.json:") == 0 && error.find('\n') == std::string::npos);
    return 0;
  }
  check_layout(layout, notes);
  Layout again;
  LayoutNotes again_notes;
  if (!read_layout_text(layout_file_text(layout), "again.json", &again, &again_notes, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    fail("the written layout reads back", __LINE__);
  }
  LAYOUT_CHECK(again.keys.size() == layout.keys.size());
  for (size_t i = 0; i < layout.keys.size(); ++i) {
    LAYOUT_CHECK(again.keys[i].evdev == layout.keys[i].evdev);
    LAYOUT_CHECK(again.keys[i].legend == layout.keys[i].legend);
  }
  return 0;
}
