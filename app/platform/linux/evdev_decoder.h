// Decodes the byte stream of a Linux input event node (struct input_event
// records) into key changes. Bytes may arrive in any pieces: a record cut
// between two reads is completed by the next one. Only EV_KEY records with a
// code up to KEY_MAX and a value of 0 (up), 1 (down) or 2 (auto-repeat)
// become changes; an MSC_SCAN record gives its scan code to the key change
// that follows it in the same frame. After SYN_DROPPED (the kernel lost
// events) the rest of the frame is discarded and dropped() turns true once,
// so the owner can read the keys' state afresh. Any byte sequence is
// accepted.
#ifndef TASTOMAT_PLATFORM_EVDEV_DECODER_H
#define TASTOMAT_PLATFORM_EVDEV_DECODER_H

#include <linux/input.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct EvdevKeyChange {
  int code;          // KEY_* code, 0 to KEY_MAX
  int value;         // 0 up, 1 down, 2 repeat
  unsigned scan;     // the MSC_SCAN value before it in its frame, else 0
  int64_t time_us;   // the kernel's time stamp in microseconds
};

class EvdevDecoder {
 public:
  // Appends the key changes the new bytes complete to *changes.
  void feed(const unsigned char* bytes, size_t size, std::vector<EvdevKeyChange>* changes);

  // True once after the stream reported lost events.
  bool take_dropped();

 private:
  void record(const input_event& event, std::vector<EvdevKeyChange>* changes);

  unsigned char partial_[sizeof(input_event)] = {};
  size_t partial_size_ = 0;
  unsigned scan_ = 0;
  bool discarding_ = false;  // inside a frame after SYN_DROPPED
  bool dropped_ = false;
};

// sec * 1e6 + usec, held at the int64 range instead of overflowing.
int64_t timestamp_us(int64_t sec, int64_t usec);

}  // namespace platform

#endif
