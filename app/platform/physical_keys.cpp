// Lookup from FLTK key codes to evdev codes over the table of physical keys.
#include "platform/physical_keys.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

namespace {

constexpr int kFltkCodeLimit = 0x10000;  // FLTK key codes are below this

// The evdev code of every FLTK key code below the limit (0: not a known key).
const std::array<uint8_t, kFltkCodeLimit>& evdev_table() {
  static const std::array<uint8_t, kFltkCodeLimit> table = [] {
    std::array<uint8_t, kFltkCodeLimit> t{};
    for (const PhysicalKey& key : kPhysicalKeys)
      t[static_cast<size_t>(key.fltk_code)] = static_cast<uint8_t>(key.evdev);
    return t;
  }();
  return table;
}

}  // namespace

int evdev_code(int fltk_code) {
  if (fltk_code < 0 || fltk_code >= kFltkCodeLimit) return 0;
  return evdev_table()[static_cast<size_t>(fltk_code)];
}

}  // namespace platform
