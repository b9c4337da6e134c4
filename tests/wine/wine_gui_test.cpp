// The Windows program (tastomat.exe) under wine on a real X server, driven
// with raw keycodes through XTEST and read back from its pixels, as the
// Linux program's GUI tests do: wine turns the X keys into Windows keyboard
// messages with their scan codes.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros would break its headers.
#include "support/tester_screen.h"
#include "layout.h"
#include "support/layout_keys.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/server_keymap.h"
#include "support/wm_icons.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tester_screen::indicator_index;
using tester_screen::key_index;
using tester_screen::kPhysicalKeycodes;

constexpr unsigned kNumLockKeycode = 77;
constexpr unsigned kLeftShiftKeycode = 50;
constexpr unsigned kLeftCtrlKeycode = 37;
constexpr unsigned kRightAltKeycode = 108;

// Wine's first start in a fresh prefix sets the prefix up.
constexpr int kStartTimeoutMs = 120000;

// The program under test: the built one, or the one that TASTOMAT_WINE_EXE
// names (such as the installed copy).
std::string program_under_test() {
  const char* chosen = std::getenv("TASTOMAT_WINE_EXE");
  return chosen != nullptr && *chosen != 0 ? chosen : TASTOMAT_EXE;
}

// What wine is given: the program under test and its options.
std::vector<std::string> wine_args(const std::vector<std::string>& options) {
  std::vector<std::string> args = {program_under_test()};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

// Sends the close request and waits for the program to end with 0.
::testing::AssertionResult closes_with_zero(xtest::XApp* app) {
  if (!app->request_close()) return ::testing::AssertionFailure() << "no close request";
  int status = -1;
  if (!app->wait_exit(30000, &status)) return ::testing::AssertionFailure() << "still running";
  if (status != 0) return ::testing::AssertionFailure() << "exit code " << status;
  return ::testing::AssertionSuccess();
}

class WineTester : public tester_screen::TesterTest {
 protected:
  void SetUp() override { start({}); }

  void start(const std::vector<std::string>& options) {
    ASSERT_TRUE(start_and_settle("wine", wine_args(options), "tastomat.exe", kStartTimeoutMs));
  }

  // Switches Num Lock on with its key and waits for the "num" indicator.
  ::testing::AssertionResult switch_num_lock_on() {
    const size_t num = indicator_index("num");
    if (!wait_indicator(num, false)) return ::testing::AssertionFailure() << "Num Lock is on already";
    app_.tap(kNumLockKeycode);
    if (!wait_indicator(num, true)) return ::testing::AssertionFailure() << "Num Lock did not switch on";
    return settle();
  }
};

TEST_F(WineTester, TitleFixedSizeAndIcons) {
  expect_title_and_fixed_size();
  // WM_SETICON's big and small icons, as wine hands them to X.
  EXPECT_EQ(xtest::wm_icon_sizes(app_.window()), (std::vector<std::string>{"128x128", "16x16"}));
}

// Keys whose scan code wine derives from their X keysym otherwise than a PC
// keyboard sends it, and the button (or none) that the scan code wine sends
// stands for.
const struct {
  unsigned keycode;
  const char* label;  // null: no button
  int x;
} kWineScanCodes[] = {
    {125, nullptr, 0},   // keypad "=": F13's 0x64 instead of 0x59
    {129, ".", 845},     // the second keypad decimal key: 0x53, the first one's
    {146, "Alt ", 135},  // Help (no PC scan code): 0x38, left Alt's
    {218, "PrtSc", 625}, // a second Print key: Print Screen's E0 37
};

// Every keycode of the server's keymap, one at a time, with Num Lock off and
// on: a physical key of the table lights its own button and nothing else; any
// other key lights nothing (keys that wine gives other scan codes: above).
class WineSweep : public WineTester, public ::testing::WithParamInterface<bool> {
 protected:
  std::vector<size_t> expected_buttons(unsigned keycode) const {
    for (const auto& odd : kWineScanCodes)
      if (odd.keycode == keycode)
        return odd.label == nullptr ? std::vector<size_t>{} : std::vector<size_t>{key_index(odd.label, odd.x)};
    return tester_screen::buttons_of(keycode);
  }
};

TEST_P(WineSweep, EveryKeycodeLightsExactlyItsOwnButton) {
  const bool num_lock = GetParam();
  if (num_lock) {
    ASSERT_TRUE(switch_num_lock_on());
  }
  const std::vector<unsigned> keycodes = tester_screen::keycodes_to_sweep(app_.display());
  for (const unsigned code : keycodes) {
    app_.key(code, true);
    ASSERT_TRUE(settle(code)) << "keycode " << code;
    EXPECT_EQ(lit_keys(), expected_buttons(code))
        << "keycode " << code << (num_lock ? ", Num Lock on" : ", Num Lock off");
    app_.key(code, false);
    // Num Lock's own key switched the lock: switch it back.
    if (code == kNumLockKeycode) app_.tap(kNumLockKeycode);
  }
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
  EXPECT_TRUE(wait_indicator(indicator_index("num"), num_lock));
  EXPECT_GE(keycodes.size(), kSpecKeyCount);
}

INSTANTIATE_TEST_SUITE_P(NumLock, WineSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// With Shift held the keypad keys send the editing keys' virtual-key codes
// (with Num Lock on) or keep them (off); each still lights its own button.
TEST_F(WineTester, ShiftWithTheKeypadLightsShiftAndTheKeypadKey) {
  const size_t shift = key_index("Shift", 15);
  const char* const pad_labels[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "."};
  for (const bool num_lock : {false, true}) {
    if (num_lock) {
      ASSERT_TRUE(switch_num_lock_on());
    }
    app_.key(kLeftShiftKeycode, true);
    ASSERT_TRUE(wait_key(shift, true));
    for (const char* label : pad_labels) {
      size_t pad = kSpecKeyCount;
      for (size_t i = 0; i < kSpecKeyCount; ++i)
        if (std::string(picture_keys()[i].label) == label && picture_keys()[i].x >= 765) pad = i;
      ASSERT_LT(pad, kSpecKeyCount) << label;
      app_.key(kPhysicalKeycodes[pad], true);
      ASSERT_TRUE(settle());
      std::vector<size_t> expected = {shift, pad};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(lit_keys(), expected) << "Shift + keypad " << label << (num_lock ? ", Num Lock on" : "");
      app_.key(kPhysicalKeycodes[pad], false);
    }
    app_.key(kLeftShiftKeycode, false);
    ASSERT_TRUE(wait_key(shift, false));
  }
}

bool send_altgr(const char* direction) {
  const std::string command = std::string("wine '") + SEND_ALTGR_EXE + "' " + direction;
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// AltGr arrives as a left Ctrl and the right Alt with one time stamp: only
// the right "Alt " lights. A left Ctrl pressed by itself before the right
// Alt still lights.
TEST_F(WineTester, AltGrLightsTheRightAltOnly) {
  const size_t left_ctrl = key_index("Ctrl", 15);
  const size_t right_alt = key_index("Alt ", 365);
  ASSERT_TRUE(send_altgr("down"));
  ASSERT_TRUE(wait_key(right_alt, true));
  ASSERT_TRUE(settle());
  EXPECT_EQ(lit_keys(), std::vector<size_t>{right_alt});
  ASSERT_TRUE(send_altgr("up"));
  ASSERT_TRUE(wait_key(right_alt, false));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());

  // No marker key while both are held: the X keymap turns Ctrl+Alt+F12 into
  // another key.
  app_.key(kLeftCtrlKeycode, true);
  ASSERT_TRUE(settle());
  app_.key(kRightAltKeycode, true);
  ASSERT_TRUE(wait_key(right_alt, true));
  EXPECT_EQ(lit_keys(), (std::vector<size_t>{left_ctrl, right_alt}));
  app_.key(kRightAltKeycode, false);
  app_.key(kLeftCtrlKeycode, false);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
}

// A key released while another window has the focus sends its key-up there:
// the tester forgets held keys when it loses the focus.
TEST_F(WineTester, HeldKeysAreForgottenWhenTheFocusGoes) {
  const size_t a = key_index("A", 87);
  app_.key(kPhysicalKeycodes[a], true);
  ASSERT_TRUE(wait_key(a, true));
  XSetInputFocus(app_.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(app_.display(), False);
  EXPECT_TRUE(wait_key(a, false));
  app_.key(kPhysicalKeycodes[a], false);
  ASSERT_TRUE(app_.focus());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
}

// Modifier and lock indicators show the state after each key event.
TEST_F(WineTester, IndicatorsFollowTheModifierAndLockKeys) {
  expect_indicators_follow({
      {50, "shift ", false}, {62, "shift ", false}, {37, "ctrl", false},  {105, "ctrl", false},
      {64, "alt", false},    {108, "alt", false},   {133, "meta ", false}, {66, "lock ", true},
      {77, "num", true},
  });
}

// With --grab the low-level keyboard hook keeps every key from the system
// while the window is in front: the keys light all the same, the modifier
// indicators follow them, and the close request still ends the program.
class WineGrab : public WineTester {
 protected:
  void SetUp() override { start({"--grab"}); }
};

TEST_F(WineGrab, KeysLightAndModifiersShowWhileTheKeyboardIsTaken) {
  const size_t a = key_index("A", 87), shift = key_index("Shift", 15), print = key_index("PrtSc", 625);
  app_.key(kLeftShiftKeycode, true);
  EXPECT_TRUE(wait_key(shift, true));
  EXPECT_TRUE(wait_indicator(indicator_index("shift "), true));
  app_.key(kPhysicalKeycodes[a], true);
  app_.key(kPhysicalKeycodes[print], true);
  ASSERT_TRUE(settle());
  EXPECT_EQ(lit_keys(), (std::vector<size_t>{print, a, shift}));
  app_.key(kPhysicalKeycodes[print], false);
  app_.key(kPhysicalKeycodes[a], false);
  app_.key(kLeftShiftKeycode, false);
  EXPECT_TRUE(wait_indicator(indicator_index("shift "), false));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
  EXPECT_TRUE(closes_with_zero(&app_));
}

TEST_F(WineTester, EscapeKeepsTheWindowOpenAndTheCloseRequestEndsWithZero) {
  app_.tap(app_.keycode(XK_Escape));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(app_.alive());
  EXPECT_TRUE(closes_with_zero(&app_));
}

// Where the key named `name` is in the window of the iso105 picture.
PixelRect iso105_key(const char* name) {
  static const Layout iso = [] {
    Layout layout;
    EXPECT_TRUE(preset_layout("iso105", &layout));
    return layout;
  }();
  return test_layouts::on_screen(test_layouts::key_of(iso, name).rect);
}

// The picture of another layout, where the key beside left Shift (scan code
// 0x56 from wine for X keycode 94) has a button of its own.
TEST(WineLayouts, TheIsoKeyLightsOnTheIsoPicture) {
  const PixelRect key = iso105_key("KEY_102ND");
  const int x = key.x + 3, y = key.y + 3;
  xtest::XApp app;
  ASSERT_TRUE(app.start("wine", wine_args({"--layout", "iso105"}), "tastomat.exe", kStartTimeoutMs))
      << app.error();
  ASSERT_TRUE(app.focus());
  ASSERT_TRUE(app.wait_pixel(x, y, 0x696969));
  app.key(94, true);
  EXPECT_TRUE(app.wait_pixel(x, y, 0x9a9a9a));
  app.key(94, false);
  EXPECT_TRUE(app.wait_pixel(x, y, 0x696969));
  EXPECT_TRUE(closes_with_zero(&app));
}

// What the keyboard layout does to the program under wine: --layout auto
// picks the preset of the layout (as the report names it), and live legends
// show what the keys type in the X server's keymap.
class WineKeymap : public server_keymap::KeymapTest {
 protected:
  static ::testing::AssertionResult start(xtest::XApp* app, const std::vector<std::string>& options) {
    if (!app->start("wine", wine_args(options), "tastomat.exe", kStartTimeoutMs))
      return ::testing::AssertionFailure() << app->error();
    return ::testing::AssertionSuccess();
  }
};

// Wine gives the program the keyboard layout of its locale, US English here.
TEST_F(WineKeymap, AutoPicksTheFullSizeUsPictureForTheUsLayout) {
  const scratch::Dir dir("tastomat-wine-auto");
  ASSERT_TRUE(dir.ok());
  const std::string report = dir.path("report.json");
  xtest::XApp app;
  ASSERT_TRUE(start(&app, {"--layout", "auto", "--report", "Z:" + report}));
  ASSERT_TRUE(closes_with_zero(&app));
  EXPECT_EQ(program_run::python_json(report, "print(doc['layout'], doc['keys'])", false), "ansi104 104\n");
}

// The pixels inside a key of the iso105 picture, clear of its outline.
xtest::Snapshot key_face(const xtest::XApp& app, const char* name) {
  const PixelRect key = iso105_key(name);
  if (key.w <= 4 || key.h <= 4) return xtest::Snapshot();
  return app.grab(key.x + 2, key.y + 2, key.w - 4, key.h - 4);
}

// Whether a grey key's face is drawn with its legend on it (a label is drawn
// after its face, in one request).
bool shows_legend(const xtest::Snapshot& face) {
  constexpr uint32_t kIdleGrey = 0x696969;
  const auto grey = std::count(face.pixels.begin(), face.pixels.end(), kIdleGrey);
  return grey > 0 && static_cast<size_t>(grey) < face.pixels.size();
}

// With a German keymap the keys of Z and Y swap their legends: each looks as
// the other does with the layout's own legends.
TEST_F(WineKeymap, LiveLegendsShowWhatTheKeysType) {
  constexpr const char* kKeyY = "KEY_Y";
  constexpr const char* kKeyZ = "KEY_Z";
  set_keymap("pc105", "us");
  xtest::XApp own;
  ASSERT_TRUE(start(&own, {"--layout", "iso105"}));
  ASSERT_TRUE(xtest::wait_until(
      [&] { return shows_legend(key_face(own, kKeyY)) && shows_legend(key_face(own, kKeyZ)); }, 30000));
  const xtest::Snapshot own_y = key_face(own, kKeyY), own_z = key_face(own, kKeyZ);
  ASSERT_TRUE(closes_with_zero(&own));
  ASSERT_TRUE(own_y.pixels != own_z.pixels) << "Y and Z look the same";

  set_keymap("pc105", "de");
  xtest::XApp live;
  ASSERT_TRUE(start(&live, {"--layout", "iso105", "--labels", "live"}));
  EXPECT_TRUE(xtest::wait_until([&] { return key_face(live, kKeyZ).pixels == own_y.pixels; }, 30000))
      << "KEY_Z does not show Y";
  EXPECT_TRUE(key_face(live, kKeyY).pixels == own_z.pixels) << "KEY_Y does not show Z";
  ASSERT_TRUE(closes_with_zero(&live));
}

}  // namespace
