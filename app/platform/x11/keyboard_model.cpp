// The keyboard model of the X server's keymap: the second of the XKB rules
// names (rules, model, layout, variant, options) that the server keeps on the
// root window as _XKB_RULES_NAMES, NUL-separated.
#include "platform/platform.h"

#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace platform {

std::string keyboard_model() {
  fl_open_display();
  Display* display = fl_display;
  if (display == nullptr) return std::string();
  const Atom names = XInternAtom(display, "_XKB_RULES_NAMES", True);
  if (names == None) return std::string();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), names, 0, 1024, False, XA_STRING,
                                        &type, &format, &count, &after, &data);
  std::string model;
  if (status == Success && data != nullptr && format == 8) {
    const char* text = reinterpret_cast<const char*>(data);
    const size_t rules = strnlen(text, count);
    if (rules < count) model.assign(text + rules + 1, strnlen(text + rules + 1, count - rules - 1));
  }
  if (data != nullptr) XFree(data);
  return model;
}

}  // namespace platform
