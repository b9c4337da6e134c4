// Keys read from an input event node (--device), end to end: a FIFO fed with
// crafted struct input_event records stands in for the node. Its keys light
// and count only while the tester has the focus, are timed to the
// microsecond, give the keyboard's rate, and a node that closes costs
// nothing of the session.
#include <gtest/gtest.h>

#include "support/picture_keys.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/x11_app.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using program_run::python_json;
using program_run::run;
using xtest::XApp;

int64_t monotonic_us() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

const PictureKey& picture_key(int evdev) {
  for (const PictureKey& key : picture_keys())
    if (key.evdev == evdev) return key;
  ADD_FAILURE() << "no key " << evdev;
  return picture_keys()[0];
}

class DeviceGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    ASSERT_EQ(mkfifo(dir_.path("event0").c_str(), 0600), 0);
    // Read and write: the FIFO stays open for the tester whatever it does.
    fifo_ = open(dir_.path("event0").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo_, 0);
  }
  void TearDown() override {
    if (fifo_ >= 0) close(fifo_);
    if (other_ != 0) XDestroyWindow(app_.display(), other_);
  }

  void start() {
    const std::string script = "exec \"$0\" \"$@\" 2>'" + dir_.path("err") + "'";
    ASSERT_TRUE(app_.start("bash",
                           {"-c", script, TASTOMAT_BIN, "--device", dir_.path("event0"), "--chatter-ms", "0.5",
                            "--log", dir_.path("log.jsonl"), "--report", dir_.path("report.json")},
                           "tstmwin"))
        << app_.error();
    ASSERT_TRUE(app_.focus());
  }

  // One frame: the scan code, the key and the report, stamped `t_us`
  // microseconds after `base_`.
  void send(int code, int value, int64_t t_us) {
    const int64_t stamp = base_ + t_us;
    std::vector<input_event> frame(3);
    std::memset(frame.data(), 0, frame.size() * sizeof(input_event));
    const uint16_t types[] = {EV_MSC, EV_KEY, EV_SYN};
    const uint16_t codes[] = {MSC_SCAN, static_cast<uint16_t>(code), SYN_REPORT};
    const int32_t values[] = {0x70000 + code, value, 0};
    for (size_t i = 0; i < frame.size(); ++i) {
      frame[i].input_event_sec = stamp / 1000000;
      frame[i].input_event_usec = stamp % 1000000;
      frame[i].type = types[i];
      frame[i].code = codes[i];
      frame[i].value = values[i];
    }
    const ssize_t size = static_cast<ssize_t>(frame.size() * sizeof(input_event));
    ASSERT_EQ(write(fifo_, frame.data(), static_cast<size_t>(size)), size);
  }

  bool wait_log(size_t count) {
    return xtest::wait_until([&] { return scratch::read_lines(dir_.path("log.jsonl")).size() >= count; }, 10000);
  }

  // A window of another client takes the focus, and the tester has seen it
  // lose the focus: a wheel turn over its Y dial, which the server sends
  // after the focus change, has moved the dial.
  void focus_elsewhere() {
    take_focus_away();
    const xtest::Snapshot dial = app_.grab(885, 120, 40, 40);
    app_.move_to(905, 140);
    app_.button(5, true);
    app_.button(5, false);
    ASSERT_TRUE(xtest::wait_until([&] { return app_.grab(885, 120, 40, 40).pixels != dial.pixels; }, 10000));
  }

  void take_focus_away() {
    Display* d = app_.display();
    other_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 1000, 800, 100, 100, 0, 0, 0);
    XMapWindow(d, other_);
    XSync(d, False);
    ASSERT_TRUE(xtest::wait_until(
        [&] {
          XSetInputFocus(d, other_, RevertToParent, CurrentTime);
          XSync(d, False);
          Window focused;
          int revert;
          XGetInputFocus(d, &focused, &revert);
          return focused == other_;
        },
        5000));
  }

  scratch::Dir dir_{"tastomat-device"};
  int fifo_ = -1;
  Window other_ = 0;
  int64_t base_ = monotonic_us();
  XApp app_;
};

TEST_F(DeviceGui, KeysLightCountAndAreTimedToTheMicrosecondWhileFocused) {
  start();
  const PictureKey& a = picture_key(KEY_A);
  ASSERT_TRUE(wait_log(1));  // the device line
  const uint32_t idle = 0x696969;  // a grey key's face
  ASSERT_TRUE(app_.wait_pixel(a.x + 3, a.y + 3, idle)) << "the window never showed its keys";
  base_ = monotonic_us();
  send(KEY_A, 1, 1000);
  ASSERT_TRUE(xtest::wait_until([&] { return app_.pixel(a.x + 3, a.y + 3) != idle; }, 10000))
      << "the held key never lit";
  send(KEY_A, 0, 2000);
  ASSERT_TRUE(app_.wait_pixel(a.x + 3, a.y + 3, idle));
  send(KEY_A, 1, 2300);  // 300 us after the release: chatter at 0.5 ms
  send(KEY_A, 0, 4000);
  // A thousand-hertz keyboard: every later change on its millisecond grid.
  int64_t t = 10000;
  for (int i = 0; i < 70; ++i, t += 1000 * (2 + i % 9)) send(KEY_S, i % 2 == 0, t);
  ASSERT_TRUE(wait_log(1 + 4 + 70));

  focus_elsewhere();
  send(KEY_D, 1, t + 1000);
  send(KEY_D, 0, t + 2000);
  // The FIFO closes: said once (after D, which came while the focus was
  // elsewhere), the session goes on and ends as always.
  close(fifo_);
  fifo_ = -1;
  ASSERT_TRUE(xtest::wait_until([&] { return !dir_.read("err").empty(); }, 10000));
  ASSERT_TRUE(app_.request_close());
  int exit_code = -1;
  ASSERT_TRUE(app_.wait_exit(10000, &exit_code));
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(dir_.read("err"),
            "tastomat: " + dir_.path("event0") + ": the device closed; its keys are no longer read\n");

  EXPECT_EQ(python_json(dir_.path("log.jsonl"),
                        "print(lines[0]); print(lines[1]['event'], lines[2]['t_us'] - lines[1]['t_us']); "
                        "print(len(lines), any(l.get('key') == 'KEY_D' for l in lines))",
                        true),
            "{'t_ms': 0, 'event': 'device', 'path': '" + dir_.path("event0") + "', 'name': ''}\n"
            "down 1000\n"
            "75 False\n");
  EXPECT_EQ(python_json(dir_.path("report.json"),
                        "c = doc['chatter']; print(len(c), c[0]['key'], c[0]['gap_us'], doc['devices'], "
                        "doc['timing']['rate_hz'], doc['timing']['interval_us'], 'KEY_D' in doc['presses'])",
                        false),
            "1 KEY_A 300 [{'path': '" + dir_.path("event0") + "', 'name': ''}] 1000 1000.0 False\n");
}

TEST(DeviceCommandLine, WhatCannotBeReadEndsWithOneLineAndNothingWritten) {
  const scratch::Dir dir("tastomat-device");
  ASSERT_TRUE(dir.ok());
  const std::string report = dir.path("report.json");
  const program_run::Outcome null_device =
      run({TASTOMAT_BIN, "--device", "/dev/null", "--report", report});
  EXPECT_EQ(null_device.status, 1);
  EXPECT_EQ(null_device.err, "tastomat: /dev/null is not an input event device\n");
  const program_run::Outcome missing = run({TASTOMAT_BIN, "--device", "/nonexistent/event9"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tastomat: cannot read /nonexistent/event9: No such file or directory\n");
  struct stat st;
  EXPECT_NE(stat(report.c_str(), &st), 0) << "a report was written";
}

}  // namespace
