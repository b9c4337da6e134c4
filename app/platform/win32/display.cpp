// Windows always has a display for the program's windows.
#include "platform/platform.h"

namespace platform {

bool check_display(std::string*) { return true; }

}  // namespace platform
