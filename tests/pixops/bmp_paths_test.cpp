// The BMP reader's row swaps on every path against the scalar one, byte for
// byte, for lengths around the vector width.
#include "bmp_internal.h"
#include "paths_internal.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<unsigned char>;

TEST(BmpPaths, RowSwapsMatchScalar) {
  struct Swap {
    const char* name;
    unsigned depth;
    void (*on_path)(pixops::detail::Path, const unsigned char*, unsigned char*, size_t);
  };
  const Swap swaps[] = {{"24-bit", 3, pixops::detail::bgr_to_rgb_on_path},
                        {"32-bit", 4, pixops::detail::bgra_to_rgba_on_path}};
  for (const Swap& swap : swaps) {
    for (size_t count : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 17u, 33u, 1001u}) {
      Bytes source(count * swap.depth);
      for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 37 + 11);
      // Bytes past the pixels must stay as they were.
      Bytes scalar(source.size() + 16, 0xEE);
      swap.on_path(pixops::detail::Path::scalar, source.data(), scalar.data(), count);
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(scalar[i * swap.depth], source[i * swap.depth + 2]);
        EXPECT_EQ(scalar[i * swap.depth + 2], source[i * swap.depth]);
      }
      EXPECT_EQ(Bytes(scalar.end() - 16, scalar.end()), Bytes(16, 0xEE));
      for (pixops::detail::Path path : test_images::runnable_vector_paths()) {
        Bytes vector(source.size() + 16, 0xEE);
        swap.on_path(path, source.data(), vector.data(), count);
        EXPECT_EQ(vector, scalar) << swap.name << ", " << count << " pixels, "
                                  << pixops::detail::path_name(path);
      }
    }
  }
}
