// The keyboard tester end to end on a real X server: real key input through
// XTEST, the window's pixels read back.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros would break its headers.
#include "support/tester_screen.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <vector>

namespace {

using xtest::Snapshot;

using tester_screen::indicator_index;
using tester_screen::key_index;
using tester_screen::key_lit;
using tester_screen::kPhysicalKeycodes;
using tester_screen::probe_x;
using tester_screen::probe_y;

class TesterGui : public tester_screen::TesterTest {
 protected:
  void SetUp() override { ASSERT_TRUE(start_and_settle(TASTOMAT_BIN, {}, "tstmwin")); }
};

TEST_F(TesterGui, WindowTitleClassAndFixedSize) {
  expect_title_and_fixed_size();
  EXPECT_EQ(app_.wm_instance(), "tstmwin");
}

TEST_F(TesterGui, HeldKeyShowsPressedColourUntilReleased) {
  const size_t a = key_index("A", 87);
  ASSERT_TRUE(wait_key(a, false));
  app_.key(kPhysicalKeycodes[a], true);
  EXPECT_TRUE(wait_key(a, true));
  EXPECT_EQ(app_.pixel(probe_x(picture_keys()[a].x), probe_y(picture_keys()[a].y)), 0x9a9a9au);
  app_.key(kPhysicalKeycodes[a], false);
  EXPECT_TRUE(wait_key(a, false));
  EXPECT_EQ(app_.pixel(probe_x(picture_keys()[a].x), probe_y(picture_keys()[a].y)), 0x696969u);
}

TEST_F(TesterGui, MainAndKeypadMinusLightIndependently) {
  const size_t main_minus = key_index("-", 455);
  const size_t pad_minus = key_index("-", 885);
  for (const size_t pressed : {main_minus, pad_minus}) {
    const size_t other = pressed == main_minus ? pad_minus : main_minus;
    app_.key(kPhysicalKeycodes[pressed], true);
    ASSERT_TRUE(settle());
    const Snapshot shot = app_.grab();
    EXPECT_TRUE(key_lit(shot, pressed)) << picture_keys()[pressed].x;
    EXPECT_FALSE(key_lit(shot, other)) << picture_keys()[other].x;
    app_.key(kPhysicalKeycodes[pressed], false);
    ASSERT_TRUE(wait_key(pressed, false));
  }
}

// Every keycode of the server's keymap, one at a time: a physical key of the
// table lights its own button and nothing else; any other key lights nothing.
TEST_F(TesterGui, EveryKeycodeLightsExactlyItsOwnButton) {
  const std::vector<unsigned> keycodes = tester_screen::keycodes_to_sweep(app_.display());
  for (const unsigned code : keycodes) {
    app_.key(code, true);
    ASSERT_TRUE(settle(code)) << "keycode " << code;
    EXPECT_EQ(lit_keys(), tester_screen::buttons_of(code)) << "keycode " << code;
    app_.key(code, false);
  }
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
  EXPECT_GE(keycodes.size(), kSpecKeyCount);
  app_.clear_locks();
}

// Modifier and lock indicators follow the key event that changes them, without
// waiting for a later event.
TEST_F(TesterGui, IndicatorsShowTheStateAfterEachKeyEvent) {
  expect_indicators_follow({
      {50, "shift ", false}, {62, "shift ", false}, {37, "ctrl", false}, {64, "alt", false},
      {133, "meta ", false}, {66, "lock ", true},   {77, "num", true},
  });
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
  app_.move_to(picture_keys()[a].x + 20, picture_keys()[a].y + 20);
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
