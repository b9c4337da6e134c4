// Pictures for the benchmark frames: pseudo-random bytes from a 32-bit
// xorshift generator and a smooth picture with noise, so every run times the
// very same pictures.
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

// A smooth picture with some noise, so no implementation sees only constants.
inline std::vector<unsigned char> smooth_picture(int width, int height, int depth) {
  std::vector<unsigned char> bytes(size_t(width) * height * depth);
  uint32_t state = 12345;
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < depth; ++c) {
        state = state * 1664525u + 1013904223u;
        const int smooth = (x * (c + 1) / 7 + y * (3 - c % 3) / 5) & 255;
        bytes[i++] = static_cast<unsigned char>((smooth + (state >> 28)) & 255);
      }
    }
  }
  return bytes;
}

}  // namespace frames

#endif
