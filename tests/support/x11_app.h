// Drives a GUI program under test on the current X display: starts it as a
// child process, finds and focuses its top-level window, sends real key and
// pointer input through XTEST, reads the window's pixels back, asks it to
// close like a window manager would and waits for it to exit. Every wait has
// a deadline; nothing sleeps for a fixed time.
#ifndef TESTS_SUPPORT_X11_APP_H
#define TESTS_SUPPORT_X11_APP_H

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Xlib's own types, without its macros (None, Bool, Status, ...) that clash
// with test frameworks; include <X11/Xlib.h> after the test framework for more.
typedef struct _XDisplay Display;

namespace xtest {

using XWindow = unsigned long;  // an X Window id
using XKeySym = unsigned long;  // an X KeySym

// Polls `done` about every millisecond until it is true or `timeout_ms` has
// passed; returns its last answer.
bool wait_until(const std::function<bool()>& done, int timeout_ms);

// A window's pixels as 0xRRGGBB, row by row.
struct Snapshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class XApp {
 public:
  XApp() = default;
  XApp(const XApp&) = delete;
  XApp& operator=(const XApp&) = delete;
  ~XApp();  // kills a child that is still running

  // Opens the display, starts `path` and waits for its mapped top-level window
  // whose WM_CLASS instance or class is `wm_class` (and whose _NET_WM_PID, when
  // set, is the child). False with `error()` set on failure.
  bool start(const std::string& path, const std::string& wm_class, int timeout_ms = 10000);
  // The same with command-line arguments for the program; a `path` without a
  // slash is looked up in PATH (such as wine, with the Windows program as its
  // argument).
  bool start(const std::string& path, const std::vector<std::string>& args,
             const std::string& wm_class, int timeout_ms = 10000);
  const std::string& error() const { return error_; }

  Display* display() const { return display_; }
  XWindow window() const { return window_; }
  pid_t pid() const { return pid_; }

  // Gives the window the keyboard focus, as a window manager would (there is
  // none here).
  bool focus();

  // XTEST input; each call is flushed to the server at once.
  void key(unsigned keycode, bool down);
  void tap(unsigned keycode);
  void button(unsigned number, bool down);  // 4/5 wheel up/down, 6/7 left/right
  void move_to(int x, int y);               // window coordinates

  // Unlocks every locked modifier (Caps, Num, ...) of the server's keyboard,
  // so each test starts from the same lock state.
  void clear_locks();

  // The X keycode for a keysym in the server's keymap, 0 if there is none.
  unsigned keycode(XKeySym keysym) const;

  // Pixels of the window, window coordinates.
  uint32_t pixel(int x, int y) const;
  Snapshot grab() const;
  Snapshot grab(int x, int y, int width, int height) const;
  bool wait_pixel(int x, int y, uint32_t rgb, int timeout_ms = 10000) const;

  // Window properties.
  std::string title() const;
  std::string wm_instance() const;
  bool size(int* width, int* height) const;
  bool size_limits(int* min_w, int* min_h, int* max_w, int* max_h) const;
  bool alive();  // the child is still running

  // Sends WM_DELETE_WINDOW, as a window manager's close button does.
  bool request_close();
  // Waits for the child to end; true with its exit code when it exited
  // normally within the deadline.
  bool wait_exit(int timeout_ms, int* exit_code);

 private:
  XWindow find_window(const std::string& wm_class) const;
  bool takes_part_in(const char* protocol) const;
  bool send_protocol(const char* protocol) const;
  // Collects the child's status once it has ended; true when it has.
  bool reap(bool block);

  Display* display_ = nullptr;
  XWindow window_ = 0;
  pid_t pid_ = -1;
  int exit_status_ = -1;  // waitpid status of the ended child
  std::string error_;
};

}  // namespace xtest

#endif
