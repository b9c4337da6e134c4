// The 32-bit millisecond tick of the system.
#include "platform/platform.h"

#include <windows.h>

namespace platform {

uint32_t tick_ms() { return static_cast<uint32_t>(GetTickCount()); }

}  // namespace platform
