// Windows has no input event nodes: --device is refused there.
#include "platform/platform.h"

namespace platform {

bool open_key_devices(const std::string&, std::string* problem) {
  *problem = "--device reads Linux input event nodes, which Windows does not have";
  return false;
}

std::vector<KeyDevice> key_devices() { return {}; }

void start_device_keys() {}

int64_t device_time_now_us() { return 0; }

}  // namespace platform
