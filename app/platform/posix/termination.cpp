// Ending by signal like by the close button. catch_termination, called before
// anything is opened, makes SIGINT (Ctrl+C in a terminal), SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM and SIGXCPU (the signals whose
// default would end the program at once, short of crashes) requests to close:
// the handler only writes to a pipe, and once close_on_termination has handed
// it the window FLTK's loop reads the pipe and hides the window, so the program
// ends the way it does when the window is closed. A request that came earlier
// waits in the pipe. SIGPIPE and SIGXFSZ are ignored: a closed pipe or a full
// file shows as a write error, which the session reports.
#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform {
namespace {

int wake_pipe[2] = {-1, -1};

const int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU};

void on_signal(int) {
  const int saved = errno;
  const char byte = 1;
  const ssize_t written = write(wake_pipe[1], &byte, 1);
  (void)written;  // a full pipe already holds a request
  errno = saved;
}

void hide_window(FL_SOCKET fd, void* window) {
  char bytes[16];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
  static_cast<Fl_Window*>(window)->hide();
}

}  // namespace

void catch_termination() {
  if (wake_pipe[0] >= 0 || pipe(wake_pipe) != 0) return;
  for (const int fd : wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kTerminationSignals) sigaction(signal_number, &action, nullptr);
  action.sa_handler = SIG_IGN;
  for (const int signal_number : {SIGPIPE, SIGXFSZ}) sigaction(signal_number, &action, nullptr);
}

void close_on_termination(Fl_Window* window) {
  if (wake_pipe[0] >= 0) Fl::add_fd(wake_pipe[0], FL_READ, hide_window, window);
}

}  // namespace platform
