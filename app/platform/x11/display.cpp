// Checks that the X display can be opened, with a message of our own when it
// cannot (FLTK would print its own and exit). FLTK then opens its own
// connection as usual. Text output needs no help on X11.
//
// The tester's key tracking, raw events and grabs are X11's, so an FLTK 1.4
// built with its Wayland backend must use X11 (XWayland on a Wayland
// desktop): it looks up fl_disable_wayland in the program at start-up, which
// is why the program exports its symbols.
#include "platform/platform.h"

#include <FL/Fl_Export.H>
#include <X11/Xlib.h>

#include <cstdlib>

FL_EXPORT bool fl_disable_wayland = true;

namespace platform {

bool check_display(std::string* problem) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    *problem = "DISPLAY is not set";
    return false;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    *problem = std::string("cannot open display \"") + name + "\"";
    return false;
  }
  XCloseDisplay(display);
  return true;
}

void use_parent_console() {}

}  // namespace platform
