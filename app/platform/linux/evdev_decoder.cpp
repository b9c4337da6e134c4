// The input event stream decoder; see evdev_decoder.h for its contract.
#include "platform/linux/evdev_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

int64_t timestamp_us(int64_t sec, int64_t usec) {
  int64_t scaled = 0, sum = 0;
  // Two seconds and 5 microseconds give 2000005; when either step overflows, the sign of `sec`
  // picks the end of the range.
  if (__builtin_mul_overflow(sec, int64_t{1000000}, &scaled) ||
      __builtin_add_overflow(scaled, usec, &sum))
    return sec < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return sum;
}

void EvdevDecoder::feed(const unsigned char* bytes, size_t size,
                        std::vector<EvdevKeyChange>* changes) {
  while (size > 0) {
    // Takes no more than the current record still lacks: with 10 bytes of a 24-byte record held,
    // at most 14.
    const size_t take = std::min(size, sizeof partial_ - partial_size_);
    std::memcpy(partial_ + partial_size_, bytes, take);
    partial_size_ += take;
    bytes += take;
    size -= take;
    if (partial_size_ < sizeof partial_) return;
    input_event event;
    std::memcpy(&event, partial_, sizeof event);
    partial_size_ = 0;
    record(event, changes);
  }
}

void EvdevDecoder::record(const input_event& event, std::vector<EvdevKeyChange>* changes) {
  if (event.type == EV_SYN) {
    if (event.code == SYN_DROPPED) {
      // The two flags end separately: discarding_ at the next SYN_REPORT, dropped_ only when
      // take_dropped is called, so the loss is still known after the stream has recovered.
      discarding_ = dropped_ = true;
    } else if (event.code == SYN_REPORT) {
      discarding_ = false;
    }
    // A scan code must not carry over into the next frame.
    scan_ = 0;
    return;
  }
  if (discarding_) return;
  if (event.type == EV_MSC && event.code == MSC_SCAN) {
    scan_ = static_cast<unsigned>(event.value);
    return;
  }
  if (event.type != EV_KEY || event.code > KEY_MAX || event.value < 0 || event.value > 2) return;
  changes->push_back({event.code, event.value, scan_,
                      timestamp_us(event.input_event_sec, event.input_event_usec)});
  // The scan code belongs to one key change; a second key in the same frame without its own
  // MSC_SCAN gets 0.
  scan_ = 0;
}

bool EvdevDecoder::take_dropped() {
  const bool was = dropped_;
  dropped_ = false;
  return was;
}

}  // namespace platform
