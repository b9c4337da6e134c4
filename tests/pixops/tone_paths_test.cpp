// The tone tables' vector path against the scalar one, byte for byte, at
// every depth, apart and in place.
#include "paths_internal.h"
#include "support/test_images.h"
#include "support/vector_paths.h"
#include "tone_internal.h"

#include <gtest/gtest.h>

using namespace test_images;

TEST(TonePaths, LookupMatchesScalar) {
  namespace px = pixops::detail;
  // Scrambled tables catch a wrong row or nibble; every byte value occurs.
  for (px::Path path : runnable_vector_paths()) {
    for (uint32_t seed : {1u, 2u}) {
      const Bytes table = pattern_bytes(256, seed + 100);
      for (int d = 1; d <= 4; ++d) {
        for (size_t pixels : {0u, 8u, 16u, 33u, 1000u}) {
          const size_t n = pixels * d;
          const Bytes src = pattern_bytes(n, seed + d);
          Bytes scalar(n + 32, 0xee);
          Bytes vector(n + 32, 0xee);
          px::map_tones_on_path(px::Path::scalar, src.data(), scalar.data(), n, d, table.data());
          px::map_tones_on_path(path, src.data(), vector.data(), n, d, table.data());
          EXPECT_EQ(vector, scalar) << px::path_name(path) << " depth " << d << " pixels " << pixels;

          // In place, the vector path reads each block before it writes it.
          Bytes same = src;
          px::map_tones_on_path(path, same.data(), same.data(), n, d, table.data());
          EXPECT_EQ(same, Bytes(scalar.begin(), scalar.begin() + n))
              << px::path_name(path) << " in place, depth " << d;
        }
      }
    }
  }
}
