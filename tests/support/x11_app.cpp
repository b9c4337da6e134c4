// XApp: a child GUI program driven through XTEST and read back with XGetImage.
#include "support/x11_app.h"

#include <X11/Xlib.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace xtest {

// Runs a child GUI program and drives it over one X connection. start opens the display, forks the
// program and polls until find_window yields its window; the input, reading and closing methods
// then use that stored display and window, so start has to succeed first. Conditions that take
// time to come true, such as a mapped window, gained focus, a pixel colour or the child's end, are
// polled through wait_until. The child's end is collected in reap, which alive, wait_exit and the
// destructor share.
bool wait_until(const std::function<bool()>& done, int timeout_ms) {
  // The steady clock keeps a change of the system time from stretching or cutting the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (done()) return true;
    // The condition may have come true between the call above and the clock reading, so it gets
    // one last try. A timeout of 0 therefore still asks at least once.
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

namespace {

// X errors (a window that vanished under us) must not end the test program.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Gives -1 when the property is absent or malformed, which find_window takes as "owner unknown"
// rather than as a mismatch.
long window_pid(Display* display, Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &rest, &data) == Success &&
      data != nullptr && count == 1 && format == 32) {
    // Xlib delivers format 32 items as C longs, 8 bytes each on 64-bit Linux, so the value is read
    // as unsigned long and not as uint32_t.
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  // The buffer is freed here even when its count or format was refused above.
  if (data != nullptr) XFree(data);
  return pid;
}

// Takes the channel positions from the image's own masks. With a red mask of 0xff0000, pixel
// 0x336699 gives (0x330000 >> 16) = 0x33, and the three parts are joined again as 0xRRGGBB.
uint32_t rgb_of(XImage* image, int x, int y) {
  const unsigned long p = XGetPixel(image, x, y);
  auto part = [p](unsigned long mask) {
    // A mask of zero has no set bit, so the loop below would never end.
    if (mask == 0) return 0ul;
    int shift = 0;
    while (((mask >> shift) & 1ul) == 0) ++shift;
    // Channels are not scaled: a 5-bit channel comes out as 0 to 31.
    return ((p & mask) >> shift) & 0xfful;
  };
  return static_cast<uint32_t>(part(image->red_mask) << 16 | part(image->green_mask) << 8 |
                               part(image->blue_mask));
}

}  // namespace

XApp::~XApp() {
  // reap also answers true when no child was ever started, which keeps kill from being called with
  // -1, a value that signals every process it may reach.
  if (!reap(false)) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait ends, and it leaves no zombie behind.
    reap(true);
  }
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool XApp::start(const std::string& path, const std::string& wm_class, int timeout_ms) {
  return start(path, {}, wm_class, timeout_ms);
}

// The display and XTEST are checked before the fork, so those failures leave no child. After a
// window timeout the child may still run; it stays in pid_ for the destructor to end.
bool XApp::start(const std::string& path, const std::vector<std::string>& args,
                 const std::string& wm_class, int timeout_ms) {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    error_ = "no X display (set DISPLAY, or run under tools/with-xvfb.sh)";
    return false;
  }
  // The handler applies to the whole process. It must be in place before the polling below,
  // because a listed window can be gone by the next request and Xlib's default handler exits.
  XSetErrorHandler(ignore_x_error);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    error_ = "the X server has no XTEST extension";
    return false;
  }
  pid_ = fork();
  if (pid_ < 0) {
    error_ = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    // execvp wants pointers to non-const characters but does not change them. The strings belong
    // to path and args, which live until the program is replaced.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(path.c_str(), argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would run
    // and flush a second time. The parent sees a failed exec only as a window that doesn't appear.
    _exit(127);
  }
  const bool found = wait_until(
      [&] {
        window_ = find_window(wm_class);
        return window_ != 0;
      },
      timeout_ms);
  if (!found) error_ = "no mapped window of class " + wm_class + " from " + path;
  return found;
}

// Looks at direct children of the root window only, and returns the first match or 0.
XWindow XApp::find_window(const std::string& wm_class) const {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
    return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XClassHint hint{};
    if (!XGetClassHint(display_, children[i], &hint)) continue;
    const bool match = (hint.res_name != nullptr && wm_class == hint.res_name) ||
                       (hint.res_class != nullptr && wm_class == hint.res_class);
    // Both strings are freed before the next test can skip to another window.
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    // A program may own unmapped helper windows of its class too (wine's
    // input method window).
    XWindowAttributes attributes{};
    if (!match || !XGetWindowAttributes(display_, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    const long pid = window_pid(display_, children[i]);
    // A window that names no process is accepted; one that names another process is not, which
    // keeps out a second running copy of the same program.
    if (pid < 0 || pid == pid_) found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

// A window manager's message with one of the WM_PROTOCOLS the window takes
// part in.
bool XApp::send_protocol(const char* protocol) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, protocol, False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window,
  // whatever events it selected. A nonzero result means the event was sent, not that the program
  // acted on it.
  const Status sent = XSendEvent(display_, window_, False, NoEventMask, &event);
  // A caller may next wait only on the process, as wait_exit does, and nothing would then push the
  // event out of Xlib's buffer.
  XFlush(display_);
  return sent != 0;
}

bool XApp::takes_part_in(const char* protocol) const {
  const Atom wanted = XInternAtom(display_, protocol, False);
  Atom* protocols = nullptr;
  int count = 0;
  bool found = false;
  // The list is allocated only on success, so it is freed inside this branch.
  if (XGetWMProtocols(display_, window_, &protocols, &count)) {
    for (int i = 0; i < count; ++i) found = found || protocols[i] == wanted;
    XFree(protocols);
  }
  return found;
}

bool XApp::focus() {
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  // The server has handled the focus request before the program is offered the focus as well.
  XSync(display_, False);
  // Programs that ask for WM_TAKE_FOCUS (wine's windows) take the focus
  // themselves when the window manager offers it.
  if (takes_part_in("WM_TAKE_FOCUS")) send_protocol("WM_TAKE_FOCUS");
  // Only this exact window counts; focus on one of its child windows would run into the two second
  // limit.
  return wait_until(
      [&] {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display_, &focused, &revert);
        return focused == window_;
      },
      2000);
}

// A key pressed here stays down in the server until it is released by a matching call.
void XApp::key(unsigned keycode, bool down) {
  XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
  XFlush(display_);
}

void XApp::tap(unsigned keycode) {
  key(keycode, true);
  key(keycode, false);
}

void XApp::button(unsigned number, bool down) {
  XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
  XFlush(display_);
}

void XApp::move_to(int x, int y) {
  Window child = 0;
  int root_x = 0, root_y = 0;
  // XTEST moves the pointer in root coordinates. For a window at (100, 50), the point (10, 5)
  // becomes (110, 55). The position is asked anew each time, so the window may have moved.
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &root_x, &root_y,
                        &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, CurrentTime);
  XFlush(display_);
}

void XApp::clear_locks() {
  // The mask 0xff selects all eight real modifiers and the value 0 unlocks them; keys held down
  // are not released.
  XkbLockModifiers(display_, XkbUseCoreKbd, 0xff, 0);
  XSync(display_, False);
}

unsigned XApp::keycode(XKeySym keysym) const { return XKeysymToKeycode(display_, keysym); }

uint32_t XApp::pixel(int x, int y) const {
  const Snapshot one = grab(x, y, 1, 1);
  // rgb_of fills only the low 24 bits, so 0xffffffff cannot be a colour. A failed grab thus never
  // satisfies wait_pixel for a real colour, and polling goes on.
  return one.pixels.empty() ? 0xffffffffu : one.pixels[0];
}

Snapshot XApp::grab() const {
  int width = 0, height = 0;
  if (!size(&width, &height)) return {};
  return grab(0, 0, width, height);
}

Snapshot XApp::grab(int x, int y, int width, int height) const {
  Snapshot shot;
  XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // XGetImage fails when the rectangle leaves the window or the window is not viewable. The
  // snapshot then stays 0 by 0, and at() must not be called on it.
  if (image == nullptr) return shot;
  shot.width = width;
  shot.height = height;
  shot.pixels.resize(static_cast<size_t>(width) * height);
  // Image coordinates count from the grabbed rectangle: its (0, 0) is the window's (x, y).
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      shot.pixels[static_cast<size_t>(row) * width + col] = rgb_of(image, col, row);
  XDestroyImage(image);
  return shot;
}

bool XApp::wait_pixel(int x, int y, uint32_t rgb, int timeout_ms) const {
  return wait_until([&] { return pixel(x, y) == rgb; }, timeout_ms);
}

std::string XApp::title() const {
  char* name = nullptr;
  std::string text;
  // A window without a title and one with an empty title both give an empty string.
  if (XFetchName(display_, window_, &name) && name != nullptr) text = name;
  if (name != nullptr) XFree(name);
  return text;
}

std::string XApp::wm_instance() const {
  XClassHint hint{};
  std::string text;
  if (!XGetClassHint(display_, window_, &hint)) return text;
  if (hint.res_name != nullptr) text = hint.res_name;
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return text;
}

// The outputs are written only on success.
bool XApp::size(int* width, int* height) const {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window_, &attributes)) return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

bool XApp::size_limits(int* min_w, int* min_h, int* max_w, int* max_h) const {
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(display_, window_, &hints, &supplied)) return false;
  // Both limits must be set. With only one of them the result is false and the outputs are left
  // alone.
  if (!(hints.flags & PMinSize) || !(hints.flags & PMaxSize)) return false;
  *min_w = hints.min_width;
  *min_h = hints.min_height;
  *max_w = hints.max_width;
  *max_h = hints.max_height;
  return true;
}

bool XApp::reap(bool block) {
  // A status can be collected only once, so after that pid_ is -1 and further calls stop here with
  // exit_status_ kept.
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t ended = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (ended == 0) return false;
  // A failed waitpid counts as ended too, recorded as -1, which wait_exit reports as false.
  exit_status_ = ended == pid_ ? status : -1;
  pid_ = -1;
  return true;
}

// Not const, because asking may collect the child's status. Also false before start.
bool XApp::alive() { return !reap(false); }

bool XApp::request_close() { return send_protocol("WM_DELETE_WINDOW"); }

bool XApp::wait_exit(int timeout_ms, int* exit_code) {
  if (!wait_until([&] { return reap(false); }, timeout_ms)) return false;
  // False covers both a missed deadline and an end by signal; alive() tells them apart afterwards.
  if (exit_status_ < 0 || !WIFEXITED(exit_status_)) return false;
  *exit_code = WEXITSTATUS(exit_status_);
  return true;
}

}  // namespace xtest
