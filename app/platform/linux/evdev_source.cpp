// Key events read straight from Linux input event nodes (--device): each
// opened node is watched in FLTK's event loop, its records decoded and fed to
// the key record as device events with the kernel's microsecond stamps, the
// node's scan code as native code and its name. The device source then leads
// the key stream, so the window system's key events no longer count twice.
// A node that closes or fails is said once on standard error and dropped;
// after lost events its keys' state is read afresh (EVIOCGKEY).
#include "platform/linux/evdev_decoder.h"
#include "platform/linux/evdev_device.h"
#include "platform/platform.h"

#include <FL/Fl.H>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace platform {
namespace {

struct WatchedDevice {
  EvdevDevice device;
  EvdevDecoder decoder;
  std::vector<bool> held = std::vector<bool>(KEY_MAX + 1, false);
};

std::vector<std::unique_ptr<WatchedDevice>> devices;

int64_t now_us() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// `time` is the window system's time of the read the event came in (asked
// once a read: on X11 it costs a round trip to the server).
void feed(WatchedDevice* watched, KeyEventKind kind, int code, unsigned scan, uint32_t time, int64_t time_us) {
  watched->held[static_cast<size_t>(code)] = kind != KeyEventKind::up;
  KeyEvent event{kind, code, scan, time};
  event.time_us = time_us;
  event.source = KeySource::device;
  event.device = watched->device.name.c_str();
  feed_key_event(event);
}

// After lost events: the keys whose state changed meanwhile go up or down now.
void resynchronise(WatchedDevice* watched) {
  unsigned char state[KEY_MAX / 8 + 1] = {};
  if (ioctl(watched->device.fd, EVIOCGKEY(sizeof state), state) < 0) return;
  const int64_t time_us = now_us();
  const uint32_t time = event_time_now();
  for (int code = 1; code <= KEY_MAX; ++code) {
    const bool down = (state[code / 8] >> (code % 8)) & 1;
    if (down != watched->held[static_cast<size_t>(code)])
      feed(watched, down ? KeyEventKind::down : KeyEventKind::up, code, 0, time, time_us);
  }
}

void stop_watching(WatchedDevice* watched, const char* why) {
  std::fprintf(stderr, "tastomat: %s: %s; its keys are no longer read\n", watched->device.path.c_str(), why);
  Fl::remove_fd(watched->device.fd);
  close(watched->device.fd);
  watched->device.fd = -1;
}

void on_readable(int fd, void* data) {
  WatchedDevice* watched = static_cast<WatchedDevice*>(data);
  unsigned char bytes[64 * sizeof(input_event)];
  const ssize_t got = read(fd, bytes, sizeof bytes);
  if (got == 0) return stop_watching(watched, "the device closed");
  if (got < 0) {
    if (errno == EAGAIN || errno == EINTR) return;
    return stop_watching(watched, std::strerror(errno));
  }
  std::vector<EvdevKeyChange> changes;
  watched->decoder.feed(bytes, static_cast<size_t>(got), &changes);
  static constexpr KeyEventKind kKinds[] = {KeyEventKind::up, KeyEventKind::down, KeyEventKind::repeat};
  const uint32_t time = changes.empty() ? 0 : event_time_now();
  for (const EvdevKeyChange& change : changes)
    feed(watched, kKinds[change.value], change.code, change.scan, time, change.time_us);
  if (watched->decoder.take_dropped()) resynchronise(watched);
}

}  // namespace

bool open_key_devices(const std::string& path, std::string* problem) {
  std::vector<EvdevDevice> opened;
  if (path == "auto") {
    if (!open_keyboard_devices("/dev/input", &opened, problem)) return false;
  } else {
    EvdevDevice device;
    if (!open_evdev_device(path, &device, problem)) return false;
    opened.push_back(device);
  }
  for (EvdevDevice& device : opened) {
    devices.push_back(std::make_unique<WatchedDevice>());
    devices.back()->device = device;
  }
  return true;
}

std::vector<KeyDevice> key_devices() {
  std::vector<KeyDevice> list;
  for (const auto& watched : devices) list.push_back({watched->device.path, watched->device.name});
  return list;
}

void start_device_keys() {
  if (devices.empty()) return;
  lead_key_stream(KeySource::device);
  for (const auto& watched : devices) Fl::add_fd(watched->device.fd, FL_READ, on_readable, watched.get());
}

int64_t device_time_now_us() { return now_us(); }

}  // namespace platform
