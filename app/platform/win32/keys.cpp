// Physical keys and event state on Windows: FLTK's answers already follow the
// physical key (virtual-key codes) and the state after the event.
#include "platform/platform.h"

#include <FL/Fl.H>

namespace platform {

void start_key_tracking() {}

bool key_held(int code) { return Fl::event_key(code) != 0; }

int event_state() { return Fl::event_state(); }

}  // namespace platform
