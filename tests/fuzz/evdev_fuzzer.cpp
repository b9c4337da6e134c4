// Fuzz target for the input event stream decoder: any bytes, cut into reads
// of any sizes, must give key changes with codes up to KEY_MAX and values 0 to
// 2, and the same changes as the whole stream read at once.
#include "platform/linux/evdev_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte sets the read size the stream arrives in.
  const size_t piece = data[0] % 64 + 1;
  ++data;
  --size;

  platform::EvdevDecoder whole, cut;
  std::vector<platform::EvdevKeyChange> at_once, in_pieces;
  whole.feed(data, size, &at_once);
  for (size_t at = 0; at < size; at += piece)
    cut.feed(data + at, size - at < piece ? size - at : piece, &in_pieces);

  if (at_once.size() != in_pieces.size() || whole.take_dropped() != cut.take_dropped()) std::abort();
  for (size_t i = 0; i < at_once.size(); ++i) {
    const platform::EvdevKeyChange& a = at_once[i];
    const platform::EvdevKeyChange& b = in_pieces[i];
    if (a.code < 0 || a.code > KEY_MAX || a.value < 0 || a.value > 2) std::abort();
    if (a.code != b.code || a.value != b.value || a.scan != b.scan || a.time_us != b.time_us)
      std::abort();
  }
  return 0;
}
