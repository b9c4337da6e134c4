// The X11 key stream from core events on its own: real key input through
// XTEST to an FLTK window of this process, and key events put straight into
// the event queue for the two ways X can deliver an auto-repeat (a release and
// a press with one time stamp, read together or one after the other).
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/x11_app.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using platform::KeyEvent;
using platform::KeyEventKind;

constexpr int kEvdevA = 30, kEvdev102nd = 86;
constexpr unsigned kKeycodeA = kEvdevA + 8;

class X11KeyListener : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::KeyTracking core_events;
    core_events.raw_events = false;
    platform::start_key_tracking(core_events);
  }

  void SetUp() override {
    window_.end();
    window_.show();
    ASSERT_TRUE(pump_until([&] {
      XWindowAttributes attributes{};
      return window_.shown() && XGetWindowAttributes(fl_display, fl_xid(&window_), &attributes) &&
             attributes.map_state == IsViewable;
    })) << "the window never mapped";
    XSetInputFocus(fl_display, fl_xid(&window_), RevertToParent, CurrentTime);
    // The focus events (and the keymap that comes with them) are queued once
    // the server has answered; they are handled before the test begins.
    XSync(fl_display, False);
    ASSERT_TRUE(pump_until([] { return XQLength(fl_display) == 0; }));
    platform::set_key_listener(record, &events_);
  }

  void TearDown() override {
    platform::set_key_listener(nullptr, nullptr);
    window_.hide();
    Fl::wait(0.0);
  }

  static void record(const KeyEvent& event, void* events) {
    static_cast<std::vector<KeyEvent>*>(events)->push_back(event);
  }

  static bool pump_until(const std::function<bool()>& done) {
    return xtest::wait_until(
        [&] {
          Fl::wait(0.0);
          return done();
        },
        10000);
  }

  bool pump_until_events(size_t count) {
    return pump_until([&] { return events_.size() >= count; });
  }

  static void fake_key(int evdev, bool down) {
    XTestFakeKeyEvent(fl_display, static_cast<unsigned>(evdev + 8), down ? True : False,
                      CurrentTime);
    XFlush(fl_display);
  }

  // Puts key events for the window at the head of the queue, in this order.
  void queue(std::vector<std::pair<int, Time>> events) {
    std::reverse(events.begin(), events.end());
    for (const auto& [type, time] : events) {
      XEvent event{};
      event.xkey.type = type;
      event.xkey.display = fl_display;
      event.xkey.window = fl_xid(&window_);
      event.xkey.root = RootWindow(fl_display, fl_screen);
      event.xkey.time = time;
      event.xkey.keycode = kKeycodeA;
      event.xkey.same_screen = True;
      XPutBackEvent(fl_display, &event);
    }
  }

  std::vector<KeyEventKind> kinds() const {
    std::vector<KeyEventKind> k;
    for (const KeyEvent& e : events_) k.push_back(e.kind);
    return k;
  }

  Fl_Window window_{0, 0, 120, 80, "listener"};
  std::vector<KeyEvent> events_;
};

TEST_F(X11KeyListener, KeysComeWithTheirEvdevCodeKeycodeAndServerTime) {
  const uint32_t before = platform::event_time_now();
  fake_key(kEvdevA, true);
  fake_key(kEvdev102nd, true);
  fake_key(kEvdevA, false);
  fake_key(kEvdev102nd, false);
  ASSERT_TRUE(pump_until_events(4));
  const uint32_t after = platform::event_time_now();
  EXPECT_EQ(kinds(), (std::vector<KeyEventKind>{KeyEventKind::down, KeyEventKind::down,
                                                KeyEventKind::up, KeyEventKind::up}));
  const int evdev[] = {kEvdevA, kEvdev102nd, kEvdevA, kEvdev102nd};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events_[i].evdev, evdev[i]);
    EXPECT_EQ(events_[i].native, static_cast<unsigned>(evdev[i] + 8));
    EXPECT_LE(events_[i].time - before, after - before) << "within the calls' server times";
    if (i > 0) {
      EXPECT_LE(events_[i - 1].time - before, events_[i].time - before);
    }
  }
}

TEST_F(X11KeyListener, AHeldKeyRepeatsWithoutReleases) {
  fake_key(kEvdevA, true);
  const bool repeated = pump_until([&] {
    const std::vector<KeyEventKind> k = kinds();
    return std::count(k.begin(), k.end(), KeyEventKind::repeat) >= 3;
  });
  fake_key(kEvdevA, false);
  ASSERT_TRUE(repeated);
  ASSERT_TRUE(pump_until([&] { return events_.back().kind == KeyEventKind::up; }));
  const std::vector<KeyEventKind> k = kinds();
  EXPECT_EQ(k.front(), KeyEventKind::down);
  EXPECT_EQ(std::count(k.begin(), k.end(), KeyEventKind::down), 1);
  EXPECT_EQ(std::count(k.begin(), k.end(), KeyEventKind::up), 1);
}

TEST_F(X11KeyListener, AReleaseAndAPressWithOneTimeStampAreARepeat) {
  queue({{KeyPress, 1000}});
  ASSERT_TRUE(pump_until_events(1));
  // Read together: FLTK takes both as one press.
  queue({{KeyRelease, 1500}, {KeyPress, 1500}});
  ASSERT_TRUE(pump_until_events(2));
  // Read one after the other: the release is reported, the press is a repeat.
  queue({{KeyRelease, 1600}});
  ASSERT_TRUE(pump_until_events(3));
  queue({{KeyPress, 1600}});
  ASSERT_TRUE(pump_until_events(4));
  // A millisecond apart: a release and a fresh press.
  queue({{KeyRelease, 1700}, {KeyPress, 1701}, {KeyRelease, 1702}});
  ASSERT_TRUE(pump_until_events(7));
  Fl::wait(0.0);
  EXPECT_EQ(kinds(),
            (std::vector<KeyEventKind>{KeyEventKind::down, KeyEventKind::repeat, KeyEventKind::up,
                                       KeyEventKind::repeat, KeyEventKind::up, KeyEventKind::down,
                                       KeyEventKind::up}));
  const uint32_t times[] = {1000, 1500, 1600, 1600, 1700, 1701, 1702};
  for (size_t i = 0; i < events_.size() && i < 7; ++i) EXPECT_EQ(events_[i].time, times[i]);
}

}  // namespace
