// A test session of the Windows program under wine: real X keys, which wine
// turns into keyboard messages with their scan codes; the log names the keys
// by input event code and gives the scan codes (0xE000 for extended keys),
// auto-repeat comes as repeats, keys held when the focus goes come up in the
// log, and the log and report parse as JSON with "\n" line ends.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros would break its headers.
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/tester_screen.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using program_run::python_json;

// Wine's first start in a fresh prefix sets the prefix up.
constexpr int kStartTimeoutMs = 120000;

class WineSession : public tester_screen::TesterTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    // Wine's drive Z: is the root of the file system.
    const std::vector<std::string> args = {TASTOMAT_EXE, "--log", "Z:" + log_(), "--report",
                                           "Z:" + report_()};
    ASSERT_TRUE(app_.start("wine", args, "tastomat.exe", kStartTimeoutMs)) << app_.error();
    app_.clear_locks();
    ASSERT_TRUE(app_.focus());
  }

  std::string log_() const { return dir_.path("events.jsonl"); }
  std::string report_() const { return dir_.path("report.json"); }

  std::vector<std::string> log_lines() const { return scratch::read_lines(log_()); }

  bool wait_log(const std::string& last_part) {
    return xtest::wait_until(
        [&] {
          const std::vector<std::string> lines = log_lines();
          return !lines.empty() && lines.back().find(last_part) != std::string::npos;
        },
        30000);
  }

  // Waits for a line holding `part` anywhere in the log (repeats may follow it).
  bool wait_logged(const std::string& part) {
    return xtest::wait_until(
        [&] {
          const std::vector<std::string> lines = log_lines();
          return std::any_of(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; });
        },
        30000);
  }

  void close_and_expect_success() {
    ASSERT_TRUE(app_.request_close());
    int exit_code = -1;
    ASSERT_TRUE(app_.wait_exit(30000, &exit_code));
    EXPECT_EQ(exit_code, 0);
  }

  scratch::Dir dir_{"tastomat-wine"};
};

TEST_F(WineSession, KeysAreLoggedByScanCodeAndNamedByInputEventCode) {
  const struct {
    unsigned keycode;
    const char* name;
  } taps[] = {{38, "KEY_A"}, {105, "KEY_RIGHTCTRL"}, {94, "KEY_102ND"}};
  for (const auto& tap : taps) {
    app_.tap(tap.keycode);
    ASSERT_TRUE(wait_log(std::string("\"up\",\"key\":\"") + tap.name)) << tap.name;
  }
  app_.key(39, true);  // S, held until it repeats
  const bool repeated = xtest::wait_until(
      [&] {
        const std::vector<std::string> lines = log_lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                 return line.find("\"repeat\"") != std::string::npos;
               }) >= 2;
      },
      30000);
  app_.key(39, false);
  ASSERT_TRUE(repeated);
  ASSERT_TRUE(wait_log("\"up\",\"key\":\"KEY_S\""));
  close_and_expect_success();

  EXPECT_EQ(python_json(log_(),
                        "print(' '.join(f\"{l['event']}:{l['key']}:{l['code']:#x}\" for l in lines\n"
                        "               if l['event'] != 'repeat'),\n"
                        "      {l['key'] for l in lines if l['event'] == 'repeat'})",
                        true),
            "down:KEY_A:0x1e up:KEY_A:0x1e down:KEY_RIGHTCTRL:0xe01d up:KEY_RIGHTCTRL:0xe01d "
            "down:KEY_102ND:0x56 up:KEY_102ND:0x56 down:KEY_S:0x1f up:KEY_S:0x1f {'KEY_S'}\n");
  EXPECT_EQ(python_json(report_(),
                        "print(doc['presses'], doc['chatter'], doc['off_picture'], "
                        "len(doc['tested']), doc['max_held'])",
                        false),
            "{'KEY_A': 1, 'KEY_S': 1, 'KEY_RIGHTCTRL': 1, 'KEY_102ND': 1} [] ['KEY_102ND'] 3 1\n");
  for (const std::string& path : {log_(), report_()}) {
    const std::string bytes = scratch::read_file(path);
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << path;
    EXPECT_EQ(bytes.back(), '\n') << path;
  }
}

// Key-ups go to the window that has the focus: keys held when the tester loses
// it come up in its log then, in the order of their codes, so that they are
// not held any more, and a new press after the focus is back is a fresh one.
TEST_F(WineSession, KeysHeldWhenTheFocusGoesComeUpInTheLog) {
  app_.key(39, true);  // S
  app_.key(38, true);  // A
  ASSERT_TRUE(wait_logged("\"down\",\"key\":\"KEY_A\""));
  XSetInputFocus(app_.display(), PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(app_.display(), False);
  const bool released = wait_logged("\"up\",\"key\":\"KEY_S\"");
  const auto released_by = std::chrono::steady_clock::now();
  app_.key(38, false);
  app_.key(39, false);
  ASSERT_TRUE(released);
  ASSERT_TRUE(app_.focus());
  // The press again, well past the chatter threshold (30 ms) after that release.
  ASSERT_TRUE(xtest::wait_until(
      [&] { return std::chrono::steady_clock::now() - released_by >= std::chrono::milliseconds(100); }, 10000));
  app_.tap(38);
  ASSERT_TRUE(wait_log("\"up\",\"key\":\"KEY_A\""));
  close_and_expect_success();

  EXPECT_EQ(python_json(log_(),
                        "events = [l for l in lines if l['event'] != 'repeat']\n"
                        "times = [l['t_ms'] for l in lines]\n"
                        "print(' '.join(f\"{l['event']}:{l['key']}:{l['held']}\" for l in events),\n"
                        "      times == sorted(times))",
                        true),
            "down:KEY_S:1 down:KEY_A:2 up:KEY_A:1 up:KEY_S:0 down:KEY_A:1 up:KEY_A:0 True\n");
  EXPECT_EQ(python_json(report_(), "print(doc['presses'], doc['max_held'], doc['chatter'])", false),
            "{'KEY_A': 2, 'KEY_S': 1} 2 []\n");
}

// Files are told apart by their identity on Windows too (volume and file
// index): another spelling of the log's path is refused, and the log is not
// emptied.
TEST(WineSessionFiles, TheLogsFileByAnotherNameIsRefused) {
  const scratch::Dir dir("tastomat-wine-files");
  ASSERT_TRUE(dir.ok());
  std::ofstream(dir.path("F")) << "earlier\n";
  const program_run::Outcome r =
      program_run::run({"wine", TASTOMAT_EXE, "--log", "Z:" + dir.path("F"), "--report", "Z:" + dir.path("./F")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("F"), "earlier\n");
}

}  // namespace
