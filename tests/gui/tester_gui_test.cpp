// The keyboard tester end to end on a real X server: real key input through
// XTEST, the window's pixels read back.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros (which fl_draw.H pulls in) would
// break its headers.
#include "key_map.h"
#include "support/x11_app.h"

#include <FL/fl_draw.H>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using xtest::Snapshot;
using xtest::XApp;

// X keycode (evdev code + 8) of each key button's physical key on a standard
// US PC keyboard, in the order of the key table.
constexpr std::array<unsigned, kKeyCount> kPhysicalKeycodes = {
    9,   67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  95,  96,  107, 78,  127,  // Esc F1-F12 ...
    49,  10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,             // ` 1-0 - = BS
    118, 110, 112, 77,  106, 63,  82,                                                // Ins .. KP-
    23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  51,             // Tab Q-P [ ] \ .
    119, 115, 117, 79,  80,  81,  86,                                                // Del .. KP+
    66,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  36,  83,  84,  85,   // Caps A-L ; ' Enter KP4-6
    50,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  111, 87,  88,  89,  104,  // Shift Z-/ ...
    37,  133, 64,  65,  108, 134, 135, 105, 113, 116, 114, 90,  91,                  // bottom row
    146, 125,                                                                        // Help, KP=
};

uint32_t rgb(Fl_Color colour) { return static_cast<uint32_t>(colour >> 8); }

uint32_t idle_rgb(const KeySpec& key) { return key.colour == 0 ? 0x696969u : rgb(key.colour); }
uint32_t held_rgb(const KeySpec& key) {
  return rgb(fl_color_average(key.colour == 0 ? 0x69696900u : key.colour, FL_WHITE, 0.67f));
}

constexpr uint32_t kIndicatorIdle = 0x336633;
constexpr uint32_t kIndicatorLit = 0x769876;

// Inside the fill, clear of outline and label.
int probe_x(int x) { return x + 3; }
int probe_y(int y) { return y + 3; }

size_t key_index(const char* label, int x) {
  for (size_t i = 0; i < kKeyCount; ++i)
    if (std::string(kKeys[i].label) == label && kKeys[i].x == x) return i;
  ADD_FAILURE() << "no key " << label << " at x " << x;
  return 0;
}

size_t indicator_index(const char* label) {
  for (size_t i = 0; i < kIndicatorCount; ++i)
    if (std::string(kIndicators[i].label) == label) return i;
  ADD_FAILURE() << "no indicator " << label;
  return 0;
}

class TesterGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.start(TASTOMAT_BIN, "tstmwin")) << app_.error();
    app_.clear_locks();
    ASSERT_TRUE(app_.focus());
    ASSERT_TRUE(settle()) << "the window never showed its keys";
  }

  bool key_lit(const Snapshot& shot, size_t i) const {
    return shot.at(probe_x(kKeys[i].x), probe_y(kKeys[i].y)) == held_rgb(kKeys[i]);
  }

  bool wait_key(size_t i, bool lit, int timeout_ms = 10000) {
    const KeySpec& key = kKeys[i];
    return app_.wait_pixel(probe_x(key.x), probe_y(key.y), lit ? held_rgb(key) : idle_rgb(key),
                           timeout_ms);
  }

  bool wait_indicator(size_t i, bool lit) {
    const IndicatorSpec& s = kIndicators[i];
    return app_.wait_pixel(probe_x(s.x), probe_y(s.y), lit ? kIndicatorLit : kIndicatorIdle);
  }

  // Proves that the tester has handled and drawn every event sent so far: a
  // marker key is pressed and released and both are waited for on screen. The
  // marker is F12, or F11 while F12 is the key under test.
  ::testing::AssertionResult settle(unsigned busy_keycode = 0) {
    const size_t marker = busy_keycode == kPhysicalKeycodes[12] ? 11 : 12;
    app_.key(kPhysicalKeycodes[marker], true);
    if (!wait_key(marker, true)) return ::testing::AssertionFailure() << "marker never lit";
    app_.key(kPhysicalKeycodes[marker], false);
    if (!wait_key(marker, false)) return ::testing::AssertionFailure() << "marker never cleared";
    return ::testing::AssertionSuccess();
  }

  // Every key button: which of them show their held colour. Fails on a pixel
  // that is neither colour.
  std::vector<size_t> lit_keys() {
    const Snapshot shot = app_.grab();
    std::vector<size_t> lit;
    for (size_t i = 0; i < kKeyCount; ++i) {
      const uint32_t p = shot.at(probe_x(kKeys[i].x), probe_y(kKeys[i].y));
      if (p == held_rgb(kKeys[i])) {
        lit.push_back(i);
      } else {
        EXPECT_EQ(p, idle_rgb(kKeys[i])) << "key " << i << " '" << kKeys[i].label << "'";
      }
    }
    return lit;
  }

  XApp app_;
};

TEST_F(TesterGui, WindowTitleClassAndFixedSize) {
  EXPECT_EQ(app_.title(), std::string("Orvek's TASTOMAT !, ver ") + TASTOMAT_VERSION);
  EXPECT_EQ(app_.wm_instance(), "tstmwin");
  int w = 0, h = 0;
  ASSERT_TRUE(app_.size(&w, &h));
  EXPECT_EQ(w, 940);
  EXPECT_EQ(h, 395);
  int min_w = 0, min_h = 0, max_w = 0, max_h = 0;
  ASSERT_TRUE(app_.size_limits(&min_w, &min_h, &max_w, &max_h));
  EXPECT_EQ(min_w, 940);
  EXPECT_EQ(max_w, 940);
  EXPECT_EQ(min_h, 395);
  EXPECT_EQ(max_h, 395);
}

TEST_F(TesterGui, HeldKeyShowsPressedColourUntilReleased) {
  const size_t a = key_index("A", 87);
  ASSERT_TRUE(wait_key(a, false));
  app_.key(kPhysicalKeycodes[a], true);
  EXPECT_TRUE(wait_key(a, true));
  EXPECT_EQ(app_.pixel(probe_x(kKeys[a].x), probe_y(kKeys[a].y)), 0x9a9a9au);
  app_.key(kPhysicalKeycodes[a], false);
  EXPECT_TRUE(wait_key(a, false));
  EXPECT_EQ(app_.pixel(probe_x(kKeys[a].x), probe_y(kKeys[a].y)), 0x696969u);
}

TEST_F(TesterGui, MainAndKeypadMinusLightIndependently) {
  const size_t main_minus = key_index("-", 455);
  const size_t pad_minus = key_index("-", 885);
  for (const size_t pressed : {main_minus, pad_minus}) {
    const size_t other = pressed == main_minus ? pad_minus : main_minus;
    app_.key(kPhysicalKeycodes[pressed], true);
    ASSERT_TRUE(settle());
    const Snapshot shot = app_.grab();
    EXPECT_TRUE(key_lit(shot, pressed)) << kKeys[pressed].x;
    EXPECT_FALSE(key_lit(shot, other)) << kKeys[other].x;
    app_.key(kPhysicalKeycodes[pressed], false);
    ASSERT_TRUE(wait_key(pressed, false));
  }
}

// Every keycode of the server's keymap, one at a time: a physical key of the
// table lights its own button and nothing else; any other key lights nothing.
TEST_F(TesterGui, EveryKeycodeLightsExactlyItsOwnButton) {
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(app_.display(), &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(app_.display(), static_cast<KeyCode>(min_code),
                                    max_code - min_code + 1, &per_code);
  ASSERT_NE(map, nullptr);
  int swept = 0;
  for (int code = min_code; code <= max_code; ++code) {
    bool has_symbol = false;
    for (int j = 0; j < per_code; ++j)
      has_symbol = has_symbol || map[(code - min_code) * per_code + j] != NoSymbol;
    std::vector<size_t> expected;
    for (size_t i = 0; i < kKeyCount; ++i)
      if (kPhysicalKeycodes[i] == static_cast<unsigned>(code)) expected.push_back(i);
    if (!has_symbol && expected.empty()) continue;
    ++swept;
    app_.key(static_cast<unsigned>(code), true);
    ASSERT_TRUE(settle(static_cast<unsigned>(code))) << "keycode " << code;
    EXPECT_EQ(lit_keys(), expected) << "keycode " << code;
    app_.key(static_cast<unsigned>(code), false);
  }
  XFree(map);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
  EXPECT_GE(swept, static_cast<int>(kKeyCount));
  app_.clear_locks();
}

// Modifier and lock indicators follow the key event that changes them, without
// waiting for a later event.
TEST_F(TesterGui, IndicatorsShowTheStateAfterEachKeyEvent) {
  struct Case {
    unsigned keycode;
    const char* indicator;
    bool locking;
  };
  const Case cases[] = {
      {50, "shift ", false}, {62, "shift ", false}, {37, "ctrl", false}, {64, "alt", false},
      {133, "meta ", false}, {66, "lock ", true},   {77, "num", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indicator);
    const size_t i = indicator_index(c.indicator);
    ASSERT_TRUE(wait_indicator(i, false));
    app_.key(c.keycode, true);
    EXPECT_TRUE(wait_indicator(i, true));
    app_.key(c.keycode, false);
    EXPECT_TRUE(wait_indicator(i, c.locking));
    if (c.locking) {
      app_.key(c.keycode, true);
      EXPECT_TRUE(wait_indicator(i, true));
      app_.key(c.keycode, false);
      EXPECT_TRUE(wait_indicator(i, false));
    }
  }
}

constexpr unsigned kScrollLockKeycode = 78;

unsigned locked_mods(Display* display) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  return state.locked_mods;
}

unsigned effective_mods(Display* display) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  return state.mods;
}

// The server's default keymap gives Scroll Lock no modifier and puts ISO
// level 3 (AltGr) on Mod5, which X clients see as the Scroll Lock bit. "sclk"
// must follow the Scroll Lock key's own toggle, auto-repeat of a held key
// included, and stay dark for Mod5.
TEST_F(TesterGui, ScrollLockIndicatorFollowsTheScrollLockKey) {
  const size_t sclk = indicator_index("sclk");
  ASSERT_TRUE(wait_indicator(sclk, false));

  const unsigned level3 = app_.keycode(XK_ISO_Level3_Shift);
  ASSERT_NE(level3, 0u);
  app_.key(level3, true);
  EXPECT_NE(effective_mods(app_.display()) & Mod5Mask, 0u);
  EXPECT_TRUE(settle());
  EXPECT_TRUE(wait_indicator(sclk, false));
  app_.key(level3, false);

  for (const bool lit : {true, false}) {
    app_.key(kScrollLockKeycode, true);
    EXPECT_TRUE(wait_indicator(sclk, lit));
    app_.key(kScrollLockKeycode, false);
    EXPECT_TRUE(settle());
    EXPECT_TRUE(wait_indicator(sclk, lit));
  }

  // Held until the tester has surely seen several auto-repeats: the test
  // watches the key events on the tester's window too.
  XSelectInput(app_.display(), app_.window(), KeyPressMask);
  XSync(app_.display(), False);
  app_.key(kScrollLockKeycode, true);
  int presses = 0;
  const bool repeated = xtest::wait_until(
      [&] {
        XEvent event;
        while (XCheckTypedWindowEvent(app_.display(), app_.window(), KeyPress, &event))
          presses += event.xkey.keycode == kScrollLockKeycode ? 1 : 0;
        return presses >= 4;
      },
      5000);
  app_.key(kScrollLockKeycode, false);
  XSelectInput(app_.display(), app_.window(), NoEventMask);
  EXPECT_TRUE(repeated) << presses << " presses";
  EXPECT_TRUE(settle());
  EXPECT_TRUE(wait_indicator(sclk, true));

  app_.tap(kScrollLockKeycode);
  EXPECT_TRUE(wait_indicator(sclk, false));
}

// A keymap that locks a modifier with Scroll Lock drives the server's
// "Scroll Lock" indicator; then that indicator is the toggle, also when it
// changed while the tester saw no Scroll Lock key event.
TEST_F(TesterGui, ScrollLockIndicatorFollowsTheServerToggleWhenTheKeymapHasOne) {
  Display* display = app_.display();
  struct ModifierMapGuard {
    Display* display;
    XModifierKeymap* saved;
    ~ModifierMapGuard() {
      XSetModifierMapping(display, saved);
      XFreeModifiermap(saved);
      XkbLockModifiers(display, XkbUseCoreKbd, 0xff, 0);
      XSync(display, False);
    }
  } guard{display, XGetModifierMapping(display)};
  XModifierKeymap* map = XInsertModifiermapEntry(XGetModifierMapping(display),
                                                 static_cast<KeyCode>(kScrollLockKeycode),
                                                 Mod3MapIndex);
  ASSERT_EQ(XSetModifierMapping(display, map), MappingSuccess);
  XFreeModifiermap(map);

  const size_t sclk = indicator_index("sclk");
  app_.tap(kScrollLockKeycode);
  EXPECT_EQ(locked_mods(display), static_cast<unsigned>(Mod3Mask));
  EXPECT_TRUE(wait_indicator(sclk, true));

  XkbLockModifiers(display, XkbUseCoreKbd, Mod3Mask, 0);
  XSync(display, False);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(wait_indicator(sclk, false));

  XkbLockModifiers(display, XkbUseCoreKbd, Mod3Mask, Mod3Mask);
  XSync(display, False);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(wait_indicator(sclk, true));

  app_.tap(kScrollLockKeycode);
  EXPECT_EQ(locked_mods(display), 0u);
  EXPECT_TRUE(wait_indicator(sclk, false));
}

// A click reaches no button: the key stays up while "m.b1" shows the button.
TEST_F(TesterGui, ClickingAKeyDoesNotPressIt) {
  const size_t a = key_index("A", 87);
  const size_t b1 = indicator_index("m.b1");
  app_.move_to(kKeys[a].x + 20, kKeys[a].y + 20);
  app_.button(1, true);
  EXPECT_TRUE(wait_indicator(b1, true));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
  app_.button(1, false);
  EXPECT_TRUE(wait_indicator(b1, false));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
}

TEST_F(TesterGui, EscapeDoesNotCloseButTheCloseRequestEndsWithZero) {
  app_.tap(app_.keycode(XK_Escape));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(app_.alive());
  int w = 0, h = 0;
  EXPECT_TRUE(app_.size(&w, &h));

  ASSERT_TRUE(app_.request_close());
  int exit_code = -1;
  ASSERT_TRUE(app_.wait_exit(5000, &exit_code));
  EXPECT_EQ(exit_code, 0);
}

// A held key is counted at every pass; once a second has passed the
// per-second read-out replaces its "---".
TEST_F(TesterGui, HeldKeyMakesThePerSecondReadoutChange) {
  const Snapshot per_second = app_.grab(400, 30, 200, 30);
  const Snapshot per_minute = app_.grab(400, 60, 200, 30);
  const size_t q = key_index("Q", 69);
  app_.key(kPhysicalKeycodes[q], true);
  ASSERT_TRUE(wait_key(q, true));
  // Pointer moves keep the loop passing even without key auto-repeat.
  int step = 0;
  const bool changed = xtest::wait_until(
      [&] {
        app_.move_to(300 + (++step % 20), 100);
        return app_.grab(400, 30, 200, 30).pixels != per_second.pixels;
      },
      5000);
  app_.key(kPhysicalKeycodes[q], false);
  EXPECT_TRUE(changed);
  EXPECT_EQ(app_.grab(400, 60, 200, 30).pixels, per_minute.pixels);
}

}  // namespace
