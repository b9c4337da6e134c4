// Window icons for FLTK windows: the native icons on the window's handle.
#include "platform/platform.h"
#include "platform/win32/native_icons.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace platform {

void set_window_icons(Fl_Window* window) {
  if (window && window->shown()) send_window_icons(fl_xid(window));
}

}  // namespace platform
