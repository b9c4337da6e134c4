// Opening Linux input event nodes (/dev/input/event*) to read their key
// events. A node is opened for reading without blocking; its name comes from
// EVIOCGNAME and its time stamps are asked for on CLOCK_MONOTONIC. A FIFO or a
// socket stands in for a device in tests: its ioctls fail, so its name is
// unknown (empty) and its stamps are taken as they come.
#ifndef TASTOMAT_PLATFORM_EVDEV_DEVICE_H
#define TASTOMAT_PLATFORM_EVDEV_DEVICE_H

#include <string>
#include <vector>

namespace platform {

struct EvdevDevice {
  int fd = -1;
  std::string path;
  std::string name;  // as the kernel gives it; empty when unknown
};

// Opens `path`. On failure gives false and one line in *problem that names the
// path and, when reading was not permitted, how to be given access.
bool open_evdev_device(const std::string& path, EvdevDevice* device, std::string* problem);

// Opens every event node under `folder` (normally /dev/input) that can be
// read and reports key events, in the order of their names. Gives false with
// one line in *problem when none can be opened.
bool open_keyboard_devices(const std::string& folder, std::vector<EvdevDevice>* devices,
                           std::string* problem);

// The line for a path that could not be opened with `error` (an errno value).
std::string open_problem(const std::string& path, int error);

}  // namespace platform

#endif
