// The program's files under hostile conditions, end to end: a log pipe whose
// reader goes away, a closed standard output, a FIFO nobody reads, and
// signals, early or not, none of which may cost the report.
#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/x11_app.h"
#include "tastomat_version.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using program_run::Outcome;
using program_run::python_json;
using program_run::run;
using xtest::XApp;

const unsigned kKeyA = 38;  // X keycodes: evdev code + 8
const unsigned kKeyS = 39;
const unsigned kKeyD = 40;
const unsigned kKeyF = 41;

class SessionFilesGui : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // The program through bash, for redirections; $0 is the program, which the
  // script execs.
  bool start_shell(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-c", script, TASTOMAT_BIN};
    all.insert(all.end(), args.begin(), args.end());
    return app_.start("bash", all, "tstmwin");
  }

  scratch::Dir dir_{"tastomat-files-gui"};
  XApp app_;
};

// The reader of the log goes away after one byte: the program says so once,
// keeps the session going and writes its report.
TEST_F(SessionFilesGui, ALogPipeWhoseReaderWentCostsNeitherTheSessionNorTheReport) {
  const std::string script = "exec \"$0\" \"$@\" 2>'" + dir_.path("err") + "' > >(head -c 1 >/dev/null)";
  ASSERT_TRUE(start_shell(script, {"--log", "-", "--report", dir_.path("report.json")})) << app_.error();
  ASSERT_TRUE(app_.focus());
  ASSERT_TRUE(xtest::wait_until(
      [&] {
        app_.tap(kKeyA);
        return !dir_.read("err").empty();
      },
      10000))
      << "the log's end is not said";
  app_.tap(kKeyS);  // after the log stopped
  ASSERT_TRUE(app_.request_close());
  int exit_code = -1;
  ASSERT_TRUE(app_.wait_exit(10000, &exit_code));
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(dir_.read("err"), "tastomat: the log stopped: nothing reads '-' any more; the session goes on\n");
  EXPECT_EQ(python_json(dir_.path("report.json"), "print(doc['presses']['KEY_A'] > 0, doc['presses']['KEY_S'])", false),
            "True 1\n");
}

TEST_F(SessionFilesGui, EveryTerminationSignalEndsTheSessionWithItsReport) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(signal_number);
    std::ofstream(dir_.path("report.json")) << "earlier\n";
    XApp app;
    ASSERT_TRUE(app.start(TASTOMAT_BIN, {"--report", dir_.path("report.json")}, "tstmwin")) << app.error();
    ASSERT_TRUE(app.focus());
    app.tap(kKeyA);
    ASSERT_EQ(kill(app.pid(), signal_number), 0);
    int exit_code = -1;
    ASSERT_TRUE(app.wait_exit(10000, &exit_code));
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(python_json(dir_.path("report.json"), "print(doc['version'])", false), TASTOMAT_VERSION "\n");
  }
}

// A signal in the program's first milliseconds either comes before its
// handler (the program ends, the earlier report stays) or is honoured once
// the window is up: the report is never emptied or cut. The delays grow
// until a signal comes after the handler, however slow the start.
TEST_F(SessionFilesGui, AnEarlySignalNeverLeavesAnEmptyOrCutReport) {
  const std::string report = dir_.path("report.json");
  int honoured = 0;
  for (int delay_us = 0; delay_us <= 8000000 && honoured < 2;
       delay_us = delay_us < 30000 ? delay_us + 1500 : delay_us * 2) {
    SCOPED_TRACE(delay_us);
    std::ofstream(report) << "earlier\n";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(TASTOMAT_BIN, TASTOMAT_BIN, "--report", report.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(static_cast<useconds_t>(delay_us));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string text = dir_.read("report.json");
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(python_json(report, "print(doc['keys'])", false), "106\n") << text;
      ++honoured;
    } else {
      EXPECT_EQ(text, "earlier\n");
    }
  }
  EXPECT_GT(honoured, 0) << "no signal came after the handler";
}

// The report's folder goes while the session runs: the checkpoint that fails
// is said once, the session goes on, and once the folder is back the report
// follows the session again.
TEST_F(SessionFilesGui, AFailedCheckpointIsSaidOnceAndTheSessionGoesOn) {
  const std::string folder = dir_.path("gone"), report = folder + "/report.json";
  const std::string log = dir_.path("events.jsonl");
  const auto presses = [&] { return python_json(report, "print(sorted(doc['presses']))", false); };
  const auto logged = [&](size_t lines) {
    return xtest::wait_until([&] { return scratch::read_lines(log).size() >= lines; }, 10000);
  };
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_TRUE(start_shell("exec \"$0\" \"$@\" 2>'" + dir_.path("err") + "'", {"--log", log, "--report", report}))
      << app_.error();
  ASSERT_TRUE(app_.focus());
  app_.tap(kKeyA);
  ASSERT_TRUE(xtest::wait_until([&] { return presses() == "['KEY_A']\n"; }, 10000)) << presses();
  std::filesystem::remove_all(folder);
  app_.tap(kKeyS);
  ASSERT_TRUE(xtest::wait_until([&] { return !dir_.read("err").empty(); }, 10000)) << "the failure is not said";
  app_.tap(kKeyD);
  ASSERT_TRUE(logged(6));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  app_.tap(kKeyF);
  EXPECT_TRUE(xtest::wait_until([&] { return presses() == "['KEY_A', 'KEY_D', 'KEY_F', 'KEY_S']\n"; }, 10000))
      << presses();
  ASSERT_TRUE(app_.request_close());
  int exit_code = -1;
  ASSERT_TRUE(app_.wait_exit(10000, &exit_code));
  EXPECT_EQ(exit_code, 0);
  const std::vector<std::string> said = scratch::read_lines(dir_.path("err"));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("tastomat: cannot write '" + report + "': ", 0), 0u) << said[0];
  EXPECT_NE(said[0].find("; the session goes on and the report is tried again"), std::string::npos) << said[0];
}

TEST_F(SessionFilesGui, DashIsRefusedWhenStandardOutputIsClosed) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--log", "-", "--report", dir_.path("r.json")},
        std::vector<std::string>{"--log", dir_.path("l.jsonl"), "--report", "-"}}) {
    const std::string file = args[1] == "-" ? "r.json" : "l.jsonl";
    const Outcome r = run({"bash", "-c", "exec \"$0\" \"$@\" >&-", TASTOMAT_BIN, args[0], args[1], args[2], args[3]});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tastomat: cannot write '-': standard output is closed\n");
    EXPECT_EQ(dir_.read(file), "") << "a file took standard output's place";
  }
}

TEST_F(SessionFilesGui, AFifoLogNobodyReadsIsRefusedBeforeTheWindow) {
  ASSERT_EQ(mkfifo(dir_.path("fifo").c_str(), 0600), 0);
  const Outcome r = run({"timeout", "20", TASTOMAT_BIN, "--log", dir_.path("fifo")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tastomat: cannot write '" + dir_.path("fifo") + "': it is a FIFO no process is reading\n");
}

}  // namespace
