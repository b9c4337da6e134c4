// Keys the desktop takes, end to end on a real X server with XTEST keycodes:
// other clients of the display grab keys passively on the root window (as
// desktops grab Print and Super) or grab the whole keyboard, and the tester
// still lights, counts and logs every key while its window has the focus;
// keys typed while another window has the focus (or, where the focus follows
// the pointer, while the pointer is elsewhere) appear nowhere; with --grab
// the other clients get none of the tester's keys. A release and a press in
// one server millisecond are two events, not a repeat.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros would break its headers.
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/tester_screen.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace {

using program_run::python_json;
using tester_screen::key_index;
using tester_screen::kPhysicalKeycodes;

constexpr int kTimeoutMs = 10000;

// Another client of the display: a desktop's hotkey daemon, a program that
// grabs the keyboard, or a window that takes the focus.
class OtherClient {
 public:
  OtherClient() : display_(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  bool connected() const { return display_ != nullptr; }

  // Passive grabs with any modifiers on the root window.
  void grab_keys(const std::vector<unsigned>& keycodes) {
    for (const unsigned keycode : keycodes)
      XGrabKey(display_, static_cast<int>(keycode), AnyModifier, DefaultRootWindow(display_), False,
               GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
  }

  // An active grab of the whole keyboard; the server's answer.
  int grab_keyboard() {
    const int status =
        XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(display_, False);
    return status;
  }

  void ungrab_keyboard() {
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
  }

  // True while some other client holds the keyboard: a grab of our own is
  // refused (one that is granted is let go at once).
  bool keyboard_held_elsewhere() {
    const int status = grab_keyboard();
    if (status == GrabSuccess) ungrab_keyboard();
    return status == AlreadyGrabbed;
  }

  // Maps a window of its own, clear of the tester's, and gives it the focus.
  bool take_focus() {
    XSetWindowAttributes attributes{};
    attributes.event_mask = KeyPressMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 1000, 600, 100, 100, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWEventMask, &attributes);
    XMapWindow(display_, window_);
    XSync(display_, False);
    if (!xtest::wait_until([&] { return viewable(); }, kTimeoutMs)) return false;
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    return xtest::wait_until(
        [&] {
          Window focused = 0;
          int revert = 0;
          XGetInputFocus(display_, &focused, &revert);
          return focused == window_;
        },
        kTimeoutMs);
  }

  // Key presses this client has received so far.
  size_t presses() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == KeyPress) ++presses_;
    }
    return presses_;
  }

 private:
  bool viewable() {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window_, &attributes) && attributes.map_state == IsViewable;
  }

  Display* display_;
  Window window_ = 0;
  size_t presses_ = 0;
};

struct Key {
  const char* label;
  int x;
  const char* name;  // in the log and the report
};

// The keys desktops take for themselves.
const Key kDesktopKeys[] = {{"PrtSc", 625, "KEY_SYSRQ"}, {"Meta ", 75, "KEY_LEFTMETA"}, {"F1", 85, "KEY_F1"}};

unsigned keycode_of(const Key& key) { return kPhysicalKeycodes[key_index(key.label, key.x)]; }

std::vector<unsigned> desktop_keycodes() {
  std::vector<unsigned> keycodes;
  for (const Key& key : kDesktopKeys) keycodes.push_back(keycode_of(key));
  return keycodes;
}

class GrabbedKeys : public tester_screen::TesterTest {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  void start(std::vector<std::string> args) {
    for (const std::string& extra : {std::string("--log"), log_, std::string("--report"), report_})
      args.push_back(extra);
    high_contrast_ = true;  // a session
    ASSERT_TRUE(start_and_settle(TASTOMAT_BIN, args, "tstmwin"));
  }

  // Holds the key until it lights, then lets it go until it is idle again.
  ::testing::AssertionResult press_and_see(const Key& key) {
    const size_t i = key_index(key.label, key.x);
    app_.key(kPhysicalKeycodes[i], true);
    const bool lit = wait_key(i, true);
    app_.key(kPhysicalKeycodes[i], false);
    if (!lit) return ::testing::AssertionFailure() << key.label << " never lit";
    if (!wait_key(i, false)) return ::testing::AssertionFailure() << key.label << " never went idle";
    return ::testing::AssertionSuccess();
  }

  // The keys of the log's lines of this event, in order.
  std::string logged(const char* event) const {
    return python_json(log_, std::string("print(' '.join(l['key'] for l in lines if l['event'] == '") + event + "'))",
                       true);
  }

  std::string report_presses() const { return python_json(report_, "print(doc['presses'])", false); }

  int close_and_wait() {
    EXPECT_TRUE(app_.request_close());
    int exit_code = -1;
    EXPECT_TRUE(app_.wait_exit(kTimeoutMs, &exit_code));
    return exit_code;
  }

  scratch::Dir dir_{"tastomat-grabs"};
  const std::string log_ = dir_.path("events.jsonl");
  const std::string report_ = dir_.path("report.json");
};

TEST_F(GrabbedKeys, KeysOtherClientsGrabLightAndLandInTheReport) {
  start({});
  OtherClient hotkeys, grabber;
  ASSERT_TRUE(hotkeys.connected() && grabber.connected());
  hotkeys.grab_keys(desktop_keycodes());
  for (const Key& key : kDesktopKeys) EXPECT_TRUE(press_and_see(key));
  EXPECT_TRUE(xtest::wait_until([&] { return hotkeys.presses() == 3; }, kTimeoutMs))
      << "the hotkey client had the keys too";

  ASSERT_EQ(grabber.grab_keyboard(), GrabSuccess);
  EXPECT_TRUE(press_and_see({"A", 87, "KEY_A"}));
  EXPECT_TRUE(press_and_see(kDesktopKeys[0]));
  grabber.ungrab_keyboard();
  ASSERT_TRUE(settle());

  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(logged("down"), "KEY_F12 KEY_SYSRQ KEY_LEFTMETA KEY_F1 KEY_A KEY_SYSRQ KEY_F12\n");
  EXPECT_EQ(logged("up"), logged("down"));
  EXPECT_EQ(report_presses(), "{'KEY_F1': 1, 'KEY_F12': 2, 'KEY_SYSRQ': 2, 'KEY_A': 1, 'KEY_LEFTMETA': 1}\n");
}

TEST_F(GrabbedKeys, KeysTypedWhileAnotherWindowHasTheFocusAppearNowhere) {
  start({});
  OtherClient other, hotkeys;
  ASSERT_TRUE(other.connected() && hotkeys.connected());
  hotkeys.grab_keys(desktop_keycodes());
  ASSERT_TRUE(other.take_focus());
  const unsigned a = kPhysicalKeycodes[key_index("A", 87)];
  for (const unsigned keycode : {a, desktop_keycodes()[0], desktop_keycodes()[1]}) app_.tap(keycode);
  EXPECT_TRUE(xtest::wait_until([&] { return other.presses() == 1 && hotkeys.presses() == 2; }, kTimeoutMs))
      << "the other window and the hotkey client had the keys";
  // Events come in order: once the marker key shows, the keys before it
  // have been handled.
  ASSERT_TRUE(app_.focus());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(logged("down"), "KEY_F12 KEY_F12\n");
  EXPECT_EQ(logged("repeat"), "\n");
  EXPECT_EQ(report_presses(), "{'KEY_F12': 2}\n");
}

TEST_F(GrabbedKeys, WithGrabOtherClientsGetNoneOfTheKeysUntilTheFocusGoes) {
  OtherClient hotkeys, probe, other;
  ASSERT_TRUE(hotkeys.connected() && probe.connected() && other.connected());
  hotkeys.grab_keys(desktop_keycodes());
  start({"--grab"});
  ASSERT_TRUE(xtest::wait_until([&] { return probe.keyboard_held_elsewhere(); }, kTimeoutMs))
      << "the tester never grabbed the keyboard";
  for (const Key& key : kDesktopKeys) EXPECT_TRUE(press_and_see(key));
  ASSERT_TRUE(settle());
  EXPECT_EQ(hotkeys.presses(), 0u);

  ASSERT_TRUE(other.take_focus());
  EXPECT_TRUE(xtest::wait_until([&] { return !probe.keyboard_held_elsewhere(); }, kTimeoutMs))
      << "the grab outlived the focus";
  app_.tap(desktop_keycodes()[2]);
  EXPECT_TRUE(xtest::wait_until([&] { return hotkeys.presses() == 1; }, kTimeoutMs));
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(logged("down"), "KEY_F12 KEY_SYSRQ KEY_LEFTMETA KEY_F1 KEY_F12\n");
}

// Without a window manager the focus may follow the pointer (PointerRoot):
// keys count while the pointer is in the window, and only then.
TEST_F(GrabbedKeys, WhereTheFocusFollowsThePointerKeysCountWhileItIsInTheWindow) {
  start({});
  XSetInputFocus(app_.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(app_.display(), False);
  app_.move_to(300, 100);
  EXPECT_TRUE(press_and_see({"A", 87, "KEY_A"}));
  app_.move_to(300, 600);  // below the window
  app_.tap(kPhysicalKeycodes[key_index("S", 127)]);
  app_.move_to(300, 100);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(lit_keys().empty());
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(logged("down"), "KEY_F12 KEY_A KEY_F12\n");
}

// X's core events tell a repeat by a release and a press with one time stamp;
// the raw events the tester reads have no repeats, so every press is one.
TEST_F(GrabbedKeys, AReleaseAndAPressInOneMillisecondAreTwoEvents) {
  start({});
  const unsigned e = kPhysicalKeycodes[key_index("E", 149)];
  constexpr int kPresses = 40;
  for (int i = 0; i < kPresses; ++i) {
    app_.key(e, true);
    app_.key(e, false);
  }
  ASSERT_TRUE(settle());
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(python_json(log_,
                        "e = [l for l in lines if l['key'] == 'KEY_E']\n"
                        "same = sum(a['t_ms'] == b['t_ms'] for a, b in zip(e, e[1:]) if a['event'] == 'up')\n"
                        "print(len(e), sum(l['event'] == 'down' for l in e), same > 0)",
                        true),
            std::to_string(2 * kPresses) + " " + std::to_string(kPresses) + " True\n");
}

}  // namespace
