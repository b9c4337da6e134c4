// Scan codes of a standard PC keyboard (set 1, as Windows reports them) and
// the Linux evdev codes of the same physical keys.
#include "platform/win32/key_messages.h"

namespace platform {
namespace {

// The message and virtual-key numbers used here.
constexpr unsigned kKeyDown = 0x0100;     // WM_KEYDOWN
constexpr unsigned kKeyUp = 0x0101;       // WM_KEYUP
constexpr unsigned kSysKeyDown = 0x0104;  // WM_SYSKEYDOWN
constexpr unsigned kSysKeyUp = 0x0105;    // WM_SYSKEYUP
constexpr uintptr_t kVkControl = 0x11;    // VK_CONTROL
constexpr uintptr_t kVkMenu = 0x12;       // VK_MENU
constexpr uintptr_t kVkPause = 0x13;      // VK_PAUSE

constexpr int kEvdevPause = 119;
constexpr unsigned kPauseNative = 0xE11D45;
constexpr unsigned kExtendedNative = 0xE000;

// Runs of consecutive scan codes whose evdev codes are consecutive too.
struct ScanRun {
  unsigned first, last;
  int evdev;
};

constexpr ScanRun kPlainRuns[] = {
    {0x01, 0x53, 1},    // Escape to keypad "." (evdev uses the same numbers)
    {0x54, 0x54, 99},   // SysRq (Alt+Print Screen)
    {0x56, 0x58, 86},   // the ISO key beside left Shift, F11, F12
    {0x59, 0x59, 117},  // keypad "="
    {0x64, 0x6E, 183},  // F13 to F23
    {0x70, 0x70, 93},   // Katakana/Hiragana
    {0x73, 0x73, 89},   // Ro
    {0x76, 0x76, 194},  // F24
    {0x79, 0x79, 92},   // Henkan
    {0x7B, 0x7B, 94},   // Muhenkan
    {0x7D, 0x7D, 124},  // Yen
    {0x7E, 0x7E, 121},  // keypad ","
};

// Scan codes that come with the E0 prefix (the extended bit).
constexpr ScanRun kExtendedRuns[] = {
    {0x10, 0x10, 165},  // previous track
    {0x19, 0x19, 163},  // next track
    {0x1C, 0x1D, 96},   // keypad Enter, right Ctrl
    {0x20, 0x20, 113},  // mute
    {0x21, 0x21, 140},  // calculator
    {0x22, 0x22, 164},  // play/pause
    {0x24, 0x24, 166},  // stop
    {0x2E, 0x2E, 114},  // volume down
    {0x30, 0x30, 115},  // volume up
    {0x32, 0x32, 172},  // browser home
    {0x35, 0x35, 98},   // keypad "/"
    {0x37, 0x38, 99},   // Print Screen, right Alt
    {0x45, 0x45, 69},   // Num Lock
    {0x46, 0x46, 119},  // Break (Ctrl+Pause)
    {0x47, 0x49, 102},  // Home, Up, Page Up
    {0x4B, 0x4B, 105},  // Left
    {0x4D, 0x4D, 106},  // Right
    {0x4F, 0x53, 107},  // End, Down, Page Down, Insert, Delete
    {0x5B, 0x5D, 125},  // left and right Windows keys, Menu
    {0x5E, 0x5E, 116},  // power
    {0x5F, 0x5F, 142},  // sleep
    {0x63, 0x63, 143},  // wake
};

template <size_t N>
unsigned scan_in(const ScanRun (&runs)[N], int evdev) {
  for (const ScanRun& run : runs) {
    const int last = run.evdev + static_cast<int>(run.last - run.first);
    if (evdev >= run.evdev && evdev <= last) return run.first + static_cast<unsigned>(evdev - run.evdev);
  }
  return 0;
}

template <size_t N>
int evdev_in(const ScanRun (&runs)[N], unsigned scan) {
  for (const ScanRun& run : runs)
    if (scan >= run.first && scan <= run.last) return run.evdev + static_cast<int>(scan - run.first);
  return 0;
}

bool is_key_message(unsigned message) {
  return message == kKeyDown || message == kKeyUp || message == kSysKeyDown || message == kSysKeyUp;
}

bool is_down_message(unsigned message) { return message == kKeyDown || message == kSysKeyDown; }

unsigned scan_code(intptr_t lparam) { return static_cast<unsigned>((lparam >> 16) & 0xFF); }
bool extended(intptr_t lparam) { return ((lparam >> 24) & 1) != 0; }
bool was_down(intptr_t lparam) { return ((lparam >> 30) & 1) != 0; }

}  // namespace

bool decode_key_message(const KeyMessage& message, KeyEvent* event) {
  if (!is_key_message(message.message)) return false;
  const unsigned scan = scan_code(message.lparam);
  const bool is_extended = extended(message.lparam);
  KeyEvent decoded{};
  if (!is_down_message(message.message)) {
    decoded.kind = KeyEventKind::up;
  } else {
    decoded.kind = was_down(message.lparam) ? KeyEventKind::repeat : KeyEventKind::down;
  }
  if (message.wparam == kVkPause) {
    decoded.evdev = kEvdevPause;
    decoded.native = kPauseNative;
  } else {
    decoded.evdev = is_extended ? evdev_in(kExtendedRuns, scan) : evdev_in(kPlainRuns, scan);
    decoded.native = is_extended ? scan | kExtendedNative : scan;
  }
  decoded.time = message.time;
  *event = decoded;
  return true;
}

bool decode_low_level_key(const LowLevelKey& key, KeyEvent* event) {
  constexpr unsigned kLowLevelExtended = 0x01;  // LLKHF_EXTENDED
  constexpr unsigned kLargestScan = 0xFF;
  constexpr unsigned kVkRightShift = 0xA1;      // VK_RSHIFT
  if (key.scan > kLargestScan) return false;
  // The hook marks the right Shift extended, which its messages do not.
  const bool extended = (key.flags & kLowLevelExtended) != 0 && key.vk != kVkRightShift;
  const intptr_t extended_bit = extended ? intptr_t(1) << 24 : 0;
  const intptr_t was_down_bit = key.was_down ? intptr_t(1) << 30 : 0;
  const intptr_t lparam = static_cast<intptr_t>(key.scan) << 16 | extended_bit | was_down_bit;
  const KeyMessage message{key.message, key.vk, lparam, key.time};
  KeyEvent decoded{};
  if (!decode_key_message(message, &decoded)) return false;
  decoded.source = KeySource::raw;
  *event = decoded;
  return true;
}

unsigned scan_code_of(int evdev) {
  if (evdev <= 0 || evdev == kEvdevPause) return 0;
  if (const unsigned plain = scan_in(kPlainRuns, evdev)) return plain;
  const unsigned extended_scan = scan_in(kExtendedRuns, evdev);
  return extended_scan != 0 ? extended_scan | kExtendedNative : 0;
}

bool may_be_altgr_control(const KeyMessage& message) {
  return is_key_message(message.message) && message.wparam == kVkControl && !extended(message.lparam);
}

bool is_altgr_control(const KeyMessage& control, const KeyMessage& next) {
  return may_be_altgr_control(control) && is_key_message(next.message) && next.wparam == kVkMenu && extended(next.lparam) &&
         is_down_message(next.message) == is_down_message(control.message) && next.time == control.time;
}

}  // namespace platform
