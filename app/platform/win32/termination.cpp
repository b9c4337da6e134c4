// A GUI program on Windows gets no console signals; it ends by its window.
#include "platform/platform.h"

namespace platform {

void close_on_termination(Fl_Window*) {}

}  // namespace platform
