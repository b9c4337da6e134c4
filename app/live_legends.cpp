// Live key legends from the platform's keyboard layout.
#include "live_legends.h"

#include "kbd_window.h"
#include "platform/platform.h"

#include <cstddef>
#include <vector>

namespace {

// Bytes in the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t sequence_length(unsigned char lead) {
  if (lead >= 0xf0) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  return 1;
}

}  // namespace

bool is_character_legend(const std::string& legend) {
  if (legend == "@@" || legend == "&&") return true;
  // A leading '@' marks an FLTK symbol rather than a character, so only the escaped "@@" accepted
  // above gets through.
  if (legend.empty() || legend[0] == '@' || legend[0] == ' ') return false;
  // The first character must fill the whole legend: "é" is two bytes and its lead 0xc3 gives 2, so
  // it passes; "F1" gives 1 against a size of 2 and keeps its name.
  return sequence_length(static_cast<unsigned char>(legend[0])) == legend.size();
}

std::string as_label(const std::string& text) {
  std::string label;
  for (const char c : text) {
    if (c == '@' || c == '&') label += c;
    label += c;
  }
  return label;
}

LiveLegends::LiveLegends(KbdWindow* window, const Layout& layout) : window_(window), layout_(layout) {
  platform::on_keyboard_layout_change(on_change, this);
  relabel();
}

// The platform holds a bare pointer to this object, so the callback has to go before the object
// does.
LiveLegends::~LiveLegends() { platform::on_keyboard_layout_change(nullptr, nullptr); }

void LiveLegends::on_change(void* legends) { static_cast<LiveLegends*>(legends)->relabel(); }

void LiveLegends::relabel() {
  const std::vector<KeyButton*> keys = key_buttons(window_);
  for (size_t i = 0; i < keys.size() && i < layout_.keys.size(); ++i) {
    KeyButton* key = keys[i];
    const LayoutKey& laid_out = layout_.keys[i];
    if (!is_character_legend(laid_out.legend)) continue;
    const std::string live = platform::key_legend(laid_out.evdev);
    // The layout's legend is already in label form; passing it through as_label would turn "&&"
    // into "&&&&".
    const std::string label = live.empty() ? laid_out.legend : as_label(live);
    if (key->label() != nullptr && label == key->label()) continue;
    // The label is a local string, so the button needs its own copy.
    key->copy_label(label.c_str());
    key->redraw();
  }
}
