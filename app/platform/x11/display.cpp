// Opening the X display, with a message of our own when there is none (FLTK
// would print its own and exit).
#include "platform/platform.h"

#include <FL/x.H>

#include <cstdlib>

namespace platform {

bool open_display(std::string* problem) {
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
  fl_open_display(display);
  return true;
}

}  // namespace platform
