// Live key legends from the platform's keyboard layout.
#include "live_legends.h"

#include "kbd_window.h"
#include "platform/platform.h"

#include <FL/Fl_Widget.H>

#include <cstddef>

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
  if (legend.empty() || legend[0] == '@' || legend[0] == ' ') return false;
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

LiveLegends::~LiveLegends() { platform::on_keyboard_layout_change(nullptr, nullptr); }

void LiveLegends::on_change(void* legends) { static_cast<LiveLegends*>(legends)->relabel(); }

void LiveLegends::relabel() {
  size_t index = 0;
  for (int i = 0; i < window_->children() && index < layout_.keys.size(); ++i) {
    Fl_Widget* key = window_->child(i);
    if (key->callback() != key_marker_cb) continue;
    const LayoutKey& spec = layout_.keys[index++];
    if (!is_character_legend(spec.legend)) continue;
    const std::string live = platform::key_legend(spec.evdev);
    const std::string label = live.empty() ? spec.legend : as_label(live);
    if (key->label() != nullptr && label == key->label()) continue;
    key->copy_label(label.c_str());
    key->redraw();
  }
}
