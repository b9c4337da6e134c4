// Pseudo-random bytes for the benchmark frames: a 32-bit xorshift generator,
// so every run times the very same pictures.
#ifndef BENCH_FRAMES_H
#define BENCH_FRAMES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frames {

struct Xorshift32 {
  uint32_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// `count` bytes with no easy pattern; each seed gives its own sequence.
inline std::vector<unsigned char> scrambled(size_t count, uint32_t seed) {
  std::vector<unsigned char> bytes(count);
  Xorshift32 random{seed * 2654435761u + 0x9e3779b9u};
  for (auto& v : bytes) v = static_cast<unsigned char>(random.next() >> 24);
  return bytes;
}

}  // namespace frames

#endif
