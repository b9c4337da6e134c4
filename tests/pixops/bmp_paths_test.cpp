// The BMP reader's row swaps on every path against the scalar one, byte for
// byte, with both kinds of stores, for lengths around the vector groups and
// outputs at every offset from a 16-byte boundary.
#include "bmp_internal.h"
#include "paths_internal.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;
using pixops::detail::Stores;

namespace {

// A buffer of `before` + `size` + 16 bytes of 0xEE whose bytes from `before`
// on start `offset` bytes after a 16-byte boundary.
struct Output {
  Output(size_t offset, size_t size) : bytes(32 + offset + size + 16, 0xEE) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(bytes.data());
    before = (16 - start % 16) % 16 + 16 + offset;
    end = before + size;
  }
  unsigned char* pixels() { return bytes.data() + before; }
  // The bytes the swap wrote, and whether those around them stayed as they were.
  Bytes written() const { return Bytes(bytes.begin() + before, bytes.begin() + end); }
  bool untouched_around() const {
    return Bytes(bytes.begin(), bytes.begin() + before) == Bytes(before, 0xEE) &&
           Bytes(bytes.begin() + end, bytes.end()) == Bytes(bytes.size() - end, 0xEE);
  }
  Bytes bytes;
  size_t before, end;
};

}  // namespace

TEST(BmpPaths, RowSwapsMatchScalar) {
  struct Swap {
    const char* name;
    unsigned depth;
    void (*on_path)(pixops::detail::Path, Stores, const unsigned char*, unsigned char*, size_t);
  };
  const Swap swaps[] = {{"24-bit", 3, pixops::detail::bgr_to_rgb_on_path},
                        {"32-bit", 4, pixops::detail::bgra_to_rgba_on_path}};
  const size_t counts[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 1001};
  for (const Swap& swap : swaps) {
    for (size_t count : counts) {
      Bytes source(count * swap.depth);
      for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 37 + 11);
      Output scalar(0, source.size());
      swap.on_path(pixops::detail::Path::scalar, Stores::cached, source.data(), scalar.pixels(),
                   count);
      const Bytes expected = scalar.written();
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(expected[i * swap.depth], source[i * swap.depth + 2]);
        EXPECT_EQ(expected[i * swap.depth + 2], source[i * swap.depth]);
      }
      EXPECT_TRUE(scalar.untouched_around());
      for (pixops::detail::Path path : test_images::runnable_vector_paths()) {
        for (Stores stores : {Stores::cached, Stores::streaming}) {
          for (size_t offset = 0; offset < 16; ++offset) {
            SCOPED_TRACE(std::string(swap.name) + ", " + std::to_string(count) +
                         " pixels at offset " + std::to_string(offset) + ", " +
                         pixops::detail::path_name(path) + ", " +
                         (stores == Stores::cached ? "cached" : "streaming"));
            Output vector(offset, source.size());
            swap.on_path(path, stores, source.data(), vector.pixels(), count);
            EXPECT_EQ(vector.written(), expected);
            EXPECT_TRUE(vector.untouched_around());
          }
        }
      }
    }
  }
}
