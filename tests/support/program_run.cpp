// program_run: fork, exec and pipes.
#include "support/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace program_run {
namespace {

// Reads until end of file or a read error, then closes fd. End of file comes only once no process
// holds the pipe's write end.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

}  // namespace

Outcome run(const std::vector<std::string>& command, const char* display) {
  int out[2], err[2];
  // An empty command or a failed pipe gives the default Outcome, with status -1 and no output.
  if (command.empty() || pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (display == nullptr) {
      unsetenv("DISPLAY");
    } else if (*display != '\0') {
      setenv("DISPLAY", display, 1);
    }
    // The pointers borrow the strings in command; execvp needs the closing null.
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers that the
    // child inherited from the test process.
    _exit(127);
  }
  // While the parent holds these write ends, read_all would never see end of file.
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  outcome.out = read_all(out[0]);
  outcome.err = read_all(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::string python_json(const std::string& path, const std::string& findings, bool per_line) {
  const std::string load = per_line ? "lines = [json.loads(l) for l in open(sys.argv[1])]\n"
                                    : "doc = json.load(open(sys.argv[1]))\n";
  // After -c, Python puts path in sys.argv[1].
  const Outcome r = run({"python3", "-c", "import json, sys\n" + load + findings, path});
  return r.status == 0 ? r.out : "python3 failed: " + r.err;
}

}  // namespace program_run
