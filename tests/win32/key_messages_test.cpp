// Keyboard messages as Windows delivers them, decoded into physical keys: the
// keys whose virtual-key codes mislead (keypad with and without Num Lock, the
// two Enters, Pause and Num Lock, Print Screen and keypad "*") and AltGr's
// fake left Ctrl, in messages and in the low-level hook. The numbers come
// from the system's own header, so they also check the decoder's private
// copies.
#include <gtest/gtest.h>

#include "platform/win32/key_messages.h"

#include <windows.h>

#include <cstdint>

namespace {

using platform::KeyEvent;
using platform::KeyEventKind;
using platform::KeyMessage;

// These are lParam bits of a keyboard message: bit 24 marks an extended key, bit 30 says the key
// was already down, and bit 31 marks a release. A first press has neither of the upper two, an
// auto-repeat has bit 30, and a real release has both.
constexpr intptr_t kExtended = intptr_t(1) << 24;
constexpr intptr_t kWasDown = intptr_t(1) << 30;
constexpr intptr_t kReleased = intptr_t(1) << 31;

// Packs lParam as Windows does: repeat count 1 in the low word, the scan code from bit 16, the
// flags above it. A released is 1 | 0x1E << 16 | bits 30 and 31 = 0xC01E0001. `scan` must fit in 8
// bits, because 0x100 << 16 would already set the extended bit.
KeyMessage key_message(unsigned message, WPARAM vk, unsigned scan, intptr_t flags, uint32_t time = 1000) {
  return {message, vk, static_cast<intptr_t>(1 | (scan << 16)) | flags, time};
}

// Runs in three steps: fixed messages against their expected events, each scan code back to its
// key, then messages that must be refused. The rows come in pairs that share a scan code or a
// virtual key, so a decoder that looks at just one of them, or drops the extended bit, fails on a
// named row.
TEST(Win32KeyMessages, DecodeIntoPhysicalKeys) {
  const struct {
    const char* what;
    KeyMessage message;
    // A down message becomes `repeat` when bit 30 is set; the two rows for A differ in nothing
    // else.
    KeyEventKind kind;
    // 0 stands for a message that is decoded but belongs to no key: the fake Shift E0 2A must
    // still return true, with evdev 0 and its native code kept.
    int evdev;
    // The scan code with its prefix in front: Enter is 0x1C, and keypad Enter, with the extended
    // bit, is 0xE01C. Pause gives 0xE11D45 whether its message carries scan 0x45 or 0x1D, while
    // Break keeps its own 0xE046.
    unsigned native;
  } cases[] = {
      {"A", key_message(WM_KEYDOWN, 'A', 0x1E, 0), KeyEventKind::down, 30, 0x1E},
      {"A again while held", key_message(WM_KEYDOWN, 'A', 0x1E, kWasDown), KeyEventKind::repeat, 30, 0x1E},
      {"A released", key_message(WM_KEYUP, 'A', 0x1E, kWasDown | kReleased), KeyEventKind::up, 30, 0x1E},
      {"Enter", key_message(WM_KEYDOWN, VK_RETURN, 0x1C, 0), KeyEventKind::down, 28, 0x1C},
      {"keypad Enter", key_message(WM_KEYDOWN, VK_RETURN, 0x1C, kExtended), KeyEventKind::down, 96, 0xE01C},
      {"keypad 0, Num Lock off", key_message(WM_KEYDOWN, VK_INSERT, 0x52, 0), KeyEventKind::down, 82, 0x52},
      {"keypad 0, Num Lock on", key_message(WM_KEYDOWN, VK_NUMPAD0, 0x52, 0), KeyEventKind::down, 82, 0x52},
      {"Insert", key_message(WM_KEYDOWN, VK_INSERT, 0x52, kExtended), KeyEventKind::down, 110, 0xE052},
      {"keypad 1, Num Lock off", key_message(WM_KEYDOWN, VK_END, 0x4F, 0), KeyEventKind::down, 79, 0x4F},
      {"End", key_message(WM_KEYDOWN, VK_END, 0x4F, kExtended), KeyEventKind::down, 107, 0xE04F},
      {"keypad 8, Num Lock off", key_message(WM_KEYDOWN, VK_UP, 0x48, 0), KeyEventKind::down, 72, 0x48},
      {"Up", key_message(WM_KEYDOWN, VK_UP, 0x48, kExtended), KeyEventKind::down, 103, 0xE048},
      {"keypad \".\", Shift held", key_message(WM_KEYDOWN, VK_DELETE, 0x53, 0), KeyEventKind::down, 83, 0x53},
      {"Delete", key_message(WM_KEYDOWN, VK_DELETE, 0x53, kExtended), KeyEventKind::down, 111, 0xE053},
      {"keypad \"/\"", key_message(WM_KEYDOWN, VK_DIVIDE, 0x35, kExtended), KeyEventKind::down, 98, 0xE035},
      {"main \"/\"", key_message(WM_KEYDOWN, VK_OEM_2, 0x35, 0), KeyEventKind::down, 53, 0x35},
      {"keypad \"*\"", key_message(WM_KEYDOWN, VK_MULTIPLY, 0x37, 0), KeyEventKind::down, 55, 0x37},
      {"Print Screen", key_message(WM_KEYUP, VK_SNAPSHOT, 0x37, kExtended | kWasDown | kReleased),
       KeyEventKind::up, 99, 0xE037},
      {"Num Lock", key_message(WM_KEYDOWN, VK_NUMLOCK, 0x45, kExtended), KeyEventKind::down, 69, 0xE045},
      {"Pause (scan 0x45)", key_message(WM_KEYDOWN, VK_PAUSE, 0x45, 0), KeyEventKind::down, 119, 0xE11D45},
      {"Pause (scan 0x1D of E1 1D 45)", key_message(WM_KEYDOWN, VK_PAUSE, 0x1D, 0), KeyEventKind::down, 119,
       0xE11D45},
      {"Break (Ctrl+Pause)", key_message(WM_KEYDOWN, VK_CANCEL, 0x46, kExtended), KeyEventKind::down, 119,
       0xE046},
      {"Scroll Lock", key_message(WM_KEYDOWN, VK_SCROLL, 0x46, 0), KeyEventKind::down, 70, 0x46},
      {"left Ctrl", key_message(WM_KEYDOWN, VK_CONTROL, 0x1D, 0), KeyEventKind::down, 29, 0x1D},
      {"right Ctrl", key_message(WM_KEYDOWN, VK_CONTROL, 0x1D, kExtended), KeyEventKind::down, 97, 0xE01D},
      {"left Alt", key_message(WM_SYSKEYDOWN, VK_MENU, 0x38, 0), KeyEventKind::down, 56, 0x38},
      {"right Alt", key_message(WM_SYSKEYDOWN, VK_MENU, 0x38, kExtended), KeyEventKind::down, 100, 0xE038},
      {"right Alt released", key_message(WM_SYSKEYUP, VK_MENU, 0x38, kExtended | kWasDown | kReleased),
       KeyEventKind::up, 100, 0xE038},
      {"left Shift", key_message(WM_KEYDOWN, VK_SHIFT, 0x2A, 0), KeyEventKind::down, 42, 0x2A},
      {"right Shift", key_message(WM_KEYDOWN, VK_SHIFT, 0x36, 0), KeyEventKind::down, 54, 0x36},
      {"the keyboard's fake Shift (E0 2A)", key_message(WM_KEYUP, VK_SHIFT, 0x2A, kExtended | kReleased),
       KeyEventKind::up, 0, 0xE02A},
      {"left Windows key", key_message(WM_KEYDOWN, VK_LWIN, 0x5B, kExtended), KeyEventKind::down, 125, 0xE05B},
      {"right Windows key", key_message(WM_KEYDOWN, VK_RWIN, 0x5C, kExtended), KeyEventKind::down, 126, 0xE05C},
      {"Menu", key_message(WM_KEYDOWN, VK_APPS, 0x5D, kExtended), KeyEventKind::down, 127, 0xE05D},
      {"ISO key beside left Shift", key_message(WM_KEYDOWN, VK_OEM_102, 0x56, 0), KeyEventKind::down, 86, 0x56},
      {"F12", key_message(WM_KEYDOWN, VK_F12, 0x58, 0), KeyEventKind::down, 88, 0x58},
      {"keypad \"=\"", key_message(WM_KEYDOWN, VK_CLEAR, 0x59, 0), KeyEventKind::down, 117, 0x59},
      {"F13", key_message(WM_KEYDOWN, VK_F13, 0x64, 0), KeyEventKind::down, 183, 0x64},
      {"F17 (not Page Up)", key_message(WM_KEYDOWN, VK_F17, 0x68, 0), KeyEventKind::down, 187, 0x68},
      {"Escape", key_message(WM_KEYDOWN, VK_ESCAPE, 0x01, 0), KeyEventKind::down, 1, 0x01},
      // JIS keys: Ro, Yen, Henkan, Muhenkan, Katakana/Hiragana, and
      // Zenkaku/Hankaku, which is where ` is on other boards.
      {"JIS Ro", key_message(WM_KEYDOWN, VK_OEM_102, 0x73, 0), KeyEventKind::down, 89, 0x73},
      {"JIS Yen", key_message(WM_KEYDOWN, VK_OEM_5, 0x7D, 0), KeyEventKind::down, 124, 0x7D},
      {"JIS Henkan", key_message(WM_KEYDOWN, VK_CONVERT, 0x79, 0), KeyEventKind::down, 92, 0x79},
      {"JIS Muhenkan", key_message(WM_KEYDOWN, VK_NONCONVERT, 0x7B, 0), KeyEventKind::down, 94, 0x7B},
      {"JIS Katakana/Hiragana", key_message(WM_KEYDOWN, VK_KANA, 0x70, 0), KeyEventKind::down, 93, 0x70},
      {"JIS Zenkaku/Hankaku", key_message(WM_KEYDOWN, 0xF3, 0x29, 0), KeyEventKind::down, 41, 0x29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyEvent event{};
    // A failed ASSERT leaves the whole test, so the rows and steps after it do not run; the
    // EXPECTs below let the loop go on.
    ASSERT_TRUE(platform::decode_key_message(c.message, &event));
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.evdev, c.evdev);
    EXPECT_EQ(event.native, c.native) << "0x" << std::hex << event.native;
    EXPECT_EQ(event.time, c.message.time);
  }
  // The way back: every key's scan code decodes to that key again.
  for (int evdev = 1; evdev < 256; ++evdev) {
    // 0 means that the key has no single scan code to offer, so it is skipped. Pause (119) is such
    // a key: its messages decode to it, but there is no way back.
    const unsigned native = platform::scan_code_of(evdev);
    if (native == 0) continue;
    KeyEvent back{};
    // The virtual key is 0, so the scan code and the extended bit alone must lead to the key.
    // 0xE01C is split into scan 0x1C plus kExtended, 0x56 into scan 0x56 without it. The return
    // value can be ignored: a refused message leaves `back.evdev` at 0, which no `evdev` of this
    // loop equals.
    platform::decode_key_message(key_message(WM_KEYDOWN, 0, native & 0xFF, native & 0xE000 ? kExtended : 0), &back);
    EXPECT_TRUE(back.evdev == evdev && back.native == native)
        << "evdev " << evdev << " has the scan code 0x" << std::hex << native << " back";
  }
  // Exact values are needed beside the loop above, which skips zeros and so would also pass if
  // scan_code_of returned 0 for each key.
  const struct {
    const char* what;
    int evdev;
    unsigned native;
  } scan_codes[] = {{"the ISO key", 86, 0x56}, {"the keypad Enter", 96, 0xE01C}, {"no key", 0, 0}, {"Pause", 119, 0}};
  for (const auto& c : scan_codes) EXPECT_EQ(platform::scan_code_of(c.evdev), c.native) << "scan code of " << c.what;
  KeyEvent event{};
  // 0xFFFFFFF0 lies 16 ms before the 32-bit count wraps and above the largest signed 32-bit value,
  // so a detour through a signed or narrower type would show here.
  ASSERT_TRUE(platform::decode_key_message(key_message(WM_KEYDOWN, 'A', 0x1E, 0, 0xFFFFFFF0u), &event));
  EXPECT_EQ(event.time, 0xFFFFFFF0u) << "the message time is kept in full";
  // The casts give the list a single element type, without which the loop's initializer list
  // cannot be deduced.
  for (const unsigned message : {unsigned(WM_CHAR), unsigned(WM_SYSCHAR), unsigned(WM_MOUSEMOVE), 0u}) {
    // The sevens are marks: a decoder that cleared or half filled the event before refusing the
    // message would change them.
    KeyEvent untouched{KeyEventKind::repeat, 7, 7, 7};
    // Scan code and virtual key are those of A, a valid key, so the message number is the one
    // reason left to refuse it.
    const bool decoded = platform::decode_key_message(key_message(message, 'A', 0x1E, 0), &untouched);
    EXPECT_TRUE(!decoded && untouched.evdev == 7 && untouched.native == 7)
        << "message 0x" << std::hex << message << " is not a key message";
  }
}

// Layouts with AltGr make Windows send a left Ctrl just before the right Alt, with the same time
// stamp. A single message cannot show this, so is_altgr_control judges a Ctrl message together
// with the one that follows it.
TEST(Win32KeyMessages, AltGrsFakeLeftCtrlIsToldFromARealOne) {
  // Times 500 and 600 are what the rows below match or miss: right Alt at 500 after this press
  // counts as AltGr, at 501 it does not.
  const KeyMessage control_down = key_message(WM_KEYDOWN, VK_CONTROL, 0x1D, 0, 500);
  const KeyMessage control_up = key_message(WM_KEYUP, VK_CONTROL, 0x1D, kWasDown | kReleased, 600);
  const struct {
    const char* what;
    KeyMessage control, next;
    // True needs a left Ctrl followed by an extended Alt, both going the same way, at the same
    // time. The false rows break one of these conditions each: the time, the side of Alt, the side
    // of Ctrl, the direction, the kind of message, the key.
    bool fake;
  } cases[] = {
      {"AltGr down", control_down, key_message(WM_KEYDOWN, VK_MENU, 0x38, kExtended, 500), true},
      {"AltGr down as a system key", control_down, key_message(WM_SYSKEYDOWN, VK_MENU, 0x38, kExtended, 500), true},
      {"AltGr up", control_up, key_message(WM_KEYUP, VK_MENU, 0x38, kExtended | kWasDown | kReleased, 600), true},
      {"AltGr up as a system key", control_up,
       key_message(WM_SYSKEYUP, VK_MENU, 0x38, kExtended | kWasDown | kReleased, 600), true},
      {"left Ctrl, then right Alt a millisecond later", control_down,
       key_message(WM_KEYDOWN, VK_MENU, 0x38, kExtended, 501), false},
      {"left Ctrl, then left Alt at once", control_down, key_message(WM_KEYDOWN, VK_MENU, 0x38, 0, 500), false},
      {"right Ctrl, then right Alt at once", key_message(WM_KEYDOWN, VK_CONTROL, 0x1D, kExtended, 500),
       key_message(WM_KEYDOWN, VK_MENU, 0x38, kExtended, 500), false},
      {"left Ctrl down, then right Alt up at once", control_down,
       key_message(WM_KEYUP, VK_MENU, 0x38, kExtended | kWasDown | kReleased, 500), false},
      {"left Ctrl, then a character message", control_down, key_message(WM_CHAR, VK_MENU, 0x38, kExtended, 500),
       false},
      {"left Ctrl, then A at once", control_down, key_message(WM_KEYDOWN, 'A', 0x1E, 0, 500), false},
  };
  // may_be_altgr_control sees one message and can merely say that the next one is worth waiting
  // for. It is therefore true for a real left Ctrl too; is_altgr_control settles the matter.
  EXPECT_TRUE(platform::may_be_altgr_control(control_down) && platform::may_be_altgr_control(control_up))
      << "a left Ctrl may be AltGr's";
  EXPECT_TRUE(!platform::may_be_altgr_control(key_message(WM_KEYDOWN, VK_CONTROL, 0x1D, kExtended)) &&
              !platform::may_be_altgr_control(key_message(WM_KEYDOWN, 'A', 0x1E, 0)) &&
              !platform::may_be_altgr_control(key_message(WM_CHAR, VK_CONTROL, 0x1D, 0)))
      << "a right Ctrl, another key or a character message may not";
  for (const auto& c : cases) EXPECT_EQ(platform::is_altgr_control(c.control, c.next), c.fake) << c.what;
}

// Keys as the low-level hook sees them: decoded like their messages, as raw
// events, with the keys whose messages Windows keeps to itself, and without
// AltGr's made-up left Ctrl.
TEST(Win32KeyMessages, LowLevelHookKeysDecodeAsRawEvents) {
  // The hook has its own flag layout, not the lParam bits, so kExtended and kReleased from above
  // must not be used in these rows.
  constexpr unsigned kExtendedFlag = LLKHF_EXTENDED, kUpFlag = LLKHF_UP;
  const struct {
    const char* what;
    // In order: message, virtual key, scan code, hook flags, time, and whether the key was already
    // held. The hook's flags carry no previous state, so the last member is what turns A's down
    // message into a repeat. Virtual keys are sided here, such as VK_LCONTROL where a window
    // message has VK_CONTROL.
    platform::LowLevelKey key;
    // When false, the three expected values after it are fillers and are not compared. AltGr's
    // Ctrl is refused on its own, without the next key: its scan code is 0x21D, where the real
    // left Ctrl has 0x1D.
    bool decoded;
    KeyEventKind kind;
    int evdev;
    // Right Shift arrives marked extended but must give 0x36, not 0xE036, so that it is the same
    // key as in its window message.
    unsigned native;
  } cases[] = {
      {"Print Screen down", {WM_KEYDOWN, VK_SNAPSHOT, 0x37, kExtendedFlag, 700, false},
       true, KeyEventKind::down, 99, 0xE037},
      {"left Windows key", {WM_KEYDOWN, VK_LWIN, 0x5B, kExtendedFlag, 700, false},
       true, KeyEventKind::down, 125, 0xE05B},
      {"Tab with Alt held", {WM_SYSKEYDOWN, VK_TAB, 0x0F, LLKHF_ALTDOWN, 700, false},
       true, KeyEventKind::down, 15, 0x0F},
      {"keypad Enter up", {WM_KEYUP, VK_RETURN, 0x1C, kExtendedFlag | kUpFlag, 700, false},
       true, KeyEventKind::up, 96, 0xE01C},
      {"Pause", {WM_KEYDOWN, VK_PAUSE, 0x45, 0, 700, false}, true, KeyEventKind::down, 119, 0xE11D45},
      {"Num Lock", {WM_KEYDOWN, VK_NUMLOCK, 0x45, kExtendedFlag, 700, false}, true, KeyEventKind::down, 69, 0xE045},
      {"right Alt", {WM_SYSKEYDOWN, VK_RMENU, 0x38, kExtendedFlag, 700, false},
       true, KeyEventKind::down, 100, 0xE038},
      {"A held", {WM_KEYDOWN, 'A', 0x1E, 0, 700, true}, true, KeyEventKind::repeat, 30, 0x1E},
      {"a real left Ctrl", {WM_KEYDOWN, VK_LCONTROL, 0x1D, 0, 700, false}, true, KeyEventKind::down, 29, 0x1D},
      {"right Shift, marked extended", {WM_KEYDOWN, VK_RSHIFT, 0x36, kExtendedFlag, 700, false},
       true, KeyEventKind::down, 54, 0x36},
      {"AltGr's left Ctrl", {WM_KEYDOWN, VK_LCONTROL, 0x21D, 0, 700, false}, false, KeyEventKind::down, 0, 0},
      {"a character message", {WM_CHAR, 'A', 0x1E, 0, 700, false}, false, KeyEventKind::down, 0, 0},
  };
  for (const auto& c : cases) {
    // Marks again: a refused key must leave evdev at 7, and an accepted one must overwrite the
    // kind, which starts as `repeat`.
    KeyEvent event{KeyEventKind::repeat, 7, 7, 7};
    const bool decoded = platform::decode_low_level_key(c.key, &event);
    if (!c.decoded) {
      EXPECT_FALSE(decoded) << c.what << " is no key";
      EXPECT_EQ(event.evdev, 7) << c.what << " leaves the event alone";
      continue;
    }
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.evdev, c.evdev);
    EXPECT_EQ(event.native, c.native) << "0x" << std::hex << event.native;
    EXPECT_EQ(event.time, c.key.time);
    // Tells these events from others by their source, even where key and native code are the same
    // as for a window message.
    EXPECT_EQ(event.source, platform::KeySource::raw);
  }
}

}  // namespace
