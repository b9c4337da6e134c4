// Ending by signal like by the close button: SIGINT (Ctrl+C in a terminal),
// SIGTERM and SIGHUP hide the window, so the program ends the way it does
// when the window is closed. The handler only writes to a pipe; FLTK's loop
// reads it and hides the window.
#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform {
namespace {

int wake_pipe[2] = {-1, -1};

void on_signal(int) {
  const char byte = 1;
  const ssize_t written = write(wake_pipe[1], &byte, 1);
  (void)written;  // a full pipe already holds a request
}

void hide_window(FL_SOCKET fd, void* window) {
  char bytes[16];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
  static_cast<Fl_Window*>(window)->hide();
}

}  // namespace

void close_on_termination(Fl_Window* window) {
  if (wake_pipe[0] >= 0 || pipe(wake_pipe) != 0) return;
  for (const int fd : wake_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  Fl::add_fd(wake_pipe[0], FL_READ, hide_window, window);
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal_number, &action, nullptr);
}

}  // namespace platform
