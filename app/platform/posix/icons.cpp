// Window icons through FLTK; the program has no icon images yet.
#include "platform/platform.h"

namespace platform {

void set_window_icons(Fl_Window*) {}

}  // namespace platform
