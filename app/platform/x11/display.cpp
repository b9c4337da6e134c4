// Checks that the X display can be opened, with a message of our own when it
// cannot (FLTK would print its own and exit). FLTK then opens its own
// connection as usual. Text output needs no help on X11.
#include "platform/platform.h"

#include <X11/Xlib.h>

#include <cstdlib>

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
