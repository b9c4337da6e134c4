// Runs a program to its end and collects what it printed, and reads JSON
// files through Python's parser (python3 -c), for tests of the tester's
// command line, log and report.
#ifndef TESTS_SUPPORT_PROGRAM_RUN_H
#define TESTS_SUPPORT_PROGRAM_RUN_H

#include <string>
#include <vector>

namespace program_run {

struct Outcome {
  int status = -1;  // exit code, -1 when it did not exit normally
  std::string out, err;
};

// Runs command[0] (looked up on PATH) with the rest as arguments. `display`
// null runs it without DISPLAY, "" with the caller's, anything else with
// that display.
Outcome run(const std::vector<std::string>& command, const char* display = "");

// What Python's JSON parser makes of the file at `path`: `findings` runs with
// the file parsed as `doc`, or with `per_line` as `lines` (one parsed object
// per line), and prints what the test checks. Python's output; on a failure
// (a file that is no JSON, say) "python3 failed: " and its error output.
std::string python_json(const std::string& path, const std::string& findings, bool per_line);

}  // namespace program_run

#endif
