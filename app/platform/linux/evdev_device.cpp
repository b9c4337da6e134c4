// Opening input event nodes; see evdev_device.h.
#include "platform/linux/evdev_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

constexpr const char* kAccessHint =
    " (add yourself to the 'input' group and log in again, or give your user read access "
    "with a udev rule)";

bool is_char_device(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

// Lets open_evdev_device accept a FIFO or socket as a source of event records; such a source has
// no device name and no clock to set.
bool is_stream(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

std::string device_name(int fd) {
  char name[256] = {};
  // The buffer starts zeroed and its last byte is withheld from the kernel, so the name is
  // terminated even when it is cut.
  if (ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0) return std::string();
  return name;
}

bool reports_keys(int fd) {
  unsigned long types = 0;
  unsigned char keys[KEY_MAX / 8 + 1] = {};
  // Asking for event type 0 yields the bitmap of supported types; the key bitmap is worth asking
  // for only if EV_KEY is among them.
  if (ioctl(fd, EVIOCGBIT(0, sizeof types), &types) < 0 || !(types & (1UL << EV_KEY))) return false;
  if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0) return false;
  // A keyboard has letter keys; a mouse or a power button has none.
  return (keys[KEY_A / 8] >> (KEY_A % 8)) & 1;
}

}  // namespace

std::string open_problem(const std::string& path, int error) {
  std::string line = "cannot read " + path + ": " + std::strerror(error);
  if (error == EACCES || error == EPERM) line += kAccessHint;
  return line;
}

bool open_evdev_device(const std::string& path, EvdevDevice* device, std::string* problem) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and later reads from
  // waiting for events.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *problem = open_problem(path, errno);
    return false;
  }
  int version = 0;
  // The version request tells an input event node from other character devices, such as a
  // terminal, which refuse it.
  const bool device_node = is_char_device(fd) && ioctl(fd, EVIOCGVERSION, &version) == 0;
  if (!device_node && !is_stream(fd)) {
    close(fd);
    *problem = path + " is not an input event device";
    return false;
  }
  if (device_node) {
    // Event stamps then do not jump when the wall clock is set. The result is not checked: a
    // device that refuses keeps its default clock and is still used.
    int clock = CLOCK_MONOTONIC;
    ioctl(fd, EVIOCSCLOCKID, &clock);
  }
  // From here the caller owns the descriptor; on the failure paths *device is left untouched.
  device->fd = fd;
  device->path = path;
  device->name = device_node ? device_name(fd) : std::string();
  return true;
}

bool open_keyboard_devices(const std::string& folder, std::vector<EvdevDevice>* devices,
                           std::string* problem) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (std::strncmp(entry->d_name, "event", 5) == 0) names.push_back(entry->d_name);
    closedir(dir);
  }
  // readdir gives no fixed order. The sort is by text, so event10 comes before event2.
  std::sort(names.begin(), names.end());
  int first_error = 0;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      // Kept for the message in case no keyboard is found; an unreadable node alone does not make
      // the search fail.
      if (first_error == 0) first_error = errno;
      continue;
    }
    if (!is_char_device(fd) || !reports_keys(fd)) {
      close(fd);
      continue;
    }
    int clock = CLOCK_MONOTONIC;
    ioctl(fd, EVIOCSCLOCKID, &clock);
    devices->push_back({fd, path, device_name(fd)});
  }
  if (!devices->empty()) return true;
  *problem = first_error != 0 ? open_problem(folder + "/event*", first_error)
                              : "no keyboard found in " + folder;
  return false;
}

}  // namespace platform
