// The X11 side of the platform layer on its own: real key input through XTEST
// to an FLTK window of this process. key_held follows the physical key by its
// evdev code whatever keysym the keymap gives it, and event_state shows a
// modifier in the state of its own press.
#include <gtest/gtest.h>

#include "support/physical_keys.h"
#include "platform/platform.h"
#include "support/x11_app.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <vector>

namespace {

constexpr int kEvdevToX = 8;
constexpr int kTimeoutMs = 10000;

class X11Keys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::start_key_tracking(); }

  void SetUp() override {
    window_.end();
    window_.show();
    ASSERT_TRUE(pump_until([&] { return viewable(); })) << "the window never mapped";
    XkbLockModifiers(fl_display, XkbUseCoreKbd, 0xff, 0);
    XSetInputFocus(fl_display, fl_xid(&window_), RevertToParent, CurrentTime);
    XSync(fl_display, False);
  }

  void TearDown() override {
    window_.hide();
    Fl::wait(0.0);
  }

  bool viewable() {
    XWindowAttributes attributes{};
    return window_.shown() && XGetWindowAttributes(fl_display, fl_xid(&window_), &attributes) &&
           attributes.map_state == IsViewable;
  }

  // Lets FLTK handle events until `done` holds or the deadline passes.
  static bool pump_until(const std::function<bool()>& done) {
    return xtest::wait_until(
        [&] {
          Fl::wait(0.0);
          return done();
        },
        kTimeoutMs);
  }

  static void key(int evdev, bool down) {
    XTestFakeKeyEvent(fl_display, static_cast<unsigned>(evdev + kEvdevToX), down ? True : False,
                      CurrentTime);
    XFlush(fl_display);
  }

  Fl_Window window_{0, 0, 120, 80, "keys"};
};

TEST_F(X11Keys, HeldStateFollowsThePhysicalKey) {
  // Keys whose keysym does not lead back to them on common keymaps (keypad
  // decimal without Num Lock, the Super keys, AltGr) next to plain ones.
  const int codes[] = {FL_KP + '.', FL_Meta_L, FL_Meta_R, FL_Alt_R, 'A', FL_KP_Enter};
  for (int code : codes) {
    const int evdev = test_keys::evdev_code(code);
    ASSERT_NE(evdev, 0) << code;
    EXPECT_FALSE(platform::key_held(evdev)) << code;
    key(evdev, true);
    EXPECT_TRUE(pump_until([&] { return platform::key_held(evdev); })) << "press of " << code;
    key(evdev, false);
    EXPECT_TRUE(pump_until([&] { return !platform::key_held(evdev); })) << "release of " << code;
  }
}

TEST_F(X11Keys, ShiftIsInTheStateOfItsOwnPress) {
  const int shift = test_keys::evdev_code(FL_Shift_L);
  key(shift, true);
  ASSERT_TRUE(pump_until([&] { return platform::key_held(shift); }));
  EXPECT_NE(platform::event_state() & FL_SHIFT, 0);
  key(shift, false);
  ASSERT_TRUE(pump_until([&] { return !platform::key_held(shift); }));
  EXPECT_EQ(platform::event_state() & FL_SHIFT, 0);
}

// Xvfb has XInput2 2.1 or later: its raw events decide downs and ups, the core
// events add only the repeats.
TEST_F(X11Keys, RawEventsAreTheSourceWhereTheServerHasThem) {
  EXPECT_EQ(platform::key_stream_source(), platform::KeySource::raw);
  std::vector<platform::KeyEvent> events;
  platform::set_key_listener(
      [](const platform::KeyEvent& event, void* list) {
        static_cast<std::vector<platform::KeyEvent>*>(list)->push_back(event);
      },
      &events);
  const int a = test_keys::evdev_code('A');
  key(a, true);
  key(a, false);
  const bool both = pump_until([&] { return events.size() >= 2; });
  platform::set_key_listener(nullptr, nullptr);
  ASSERT_TRUE(both);
  ASSERT_EQ(events.size(), 2u);
  for (const platform::KeyEvent& event : events) {
    EXPECT_EQ(event.source, platform::KeySource::raw);
    EXPECT_EQ(event.evdev, a);
    EXPECT_EQ(event.native, static_cast<unsigned>(a + kEvdevToX));
    EXPECT_EQ(event.time_us, 0);
  }
  EXPECT_EQ(events[0].kind, platform::KeyEventKind::down);
  EXPECT_EQ(events[1].kind, platform::KeyEventKind::up);
}

TEST_F(X11Keys, CodesOfNoKeyAreNeverHeld) {
  for (int code : {-1, 0, 0x300, 0x7fffffff}) EXPECT_FALSE(platform::key_held(code)) << code;
}

}  // namespace
