// The flips' and turns' vector paths against the scalar one, byte for byte:
// pixel reversal at every depth and length, and quarter turns whole and in
// bands whose edges fall inside the vector blocks.
#include "flip_internal.h"
#include "paths_internal.h"
#include "support/test_images.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace test_images;
namespace px = pixops::detail;

TEST(FlipPaths, ReversalMatchesScalar) {
  for (px::Path path : runnable_vector_paths()) {
    for (int d = 1; d <= 4; ++d) {
      for (size_t count : {0u, 1u, 3u, 15u, 16u, 17u, 47u, 48u, 49u, 1001u}) {
        const Bytes src = pattern_bytes(count * d, unsigned(count + d));
        Bytes scalar(count * d + 16, 0xee);
        Bytes vector(count * d + 16, 0xee);
        px::reverse_pixels_on_path(px::Path::scalar, src.data(), scalar.data(), count, d);
        px::reverse_pixels_on_path(path, src.data(), vector.data(), count, d);
        EXPECT_EQ(vector, scalar) << px::path_name(path) << " depth " << d << " count " << count;
      }
    }
  }
}

// Whole turns, and turns made of bands of source rows and columns whose edges
// fall inside the vector blocks: each band moves exactly its own pixels.
TEST(FlipPaths, TurnsMatchScalarWholeAndInBands) {
  // Sides that are not multiples of 4 and that cross the tile edges.
  const int sizes[][2] = {{4, 4}, {5, 7}, {70, 3}, {131, 518}, {3, 9}};
  for (px::Path path : runnable_vector_paths()) {
    for (int d = 1; d <= 4; ++d) {
      for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const size_t n = byte_size(w, h, d);
        const Bytes src = pattern_bytes(n, unsigned(w + h + d));
        for (bool clockwise : {true, false}) {
          Bytes scalar(n + 16, 0xee);
          px::turn_on_path(px::Path::scalar, src.data(), w, h, d, scalar.data(), clockwise, 0, w, 0,
                           h);
          Bytes whole(n + 16, 0xee);
          px::turn_on_path(path, src.data(), w, h, d, whole.data(), clockwise, 0, w, 0, h);
          Bytes bands(n + 16, 0xee);
          const int row_cut = h / 3 + 1, column_cut = std::min(w, w / 2 + 1);
          for (int r0 = 0; r0 < h; r0 += row_cut) {
            const int r1 = std::min(h, r0 + row_cut);
            px::turn_on_path(path, src.data(), w, h, d, bands.data(), clockwise, 0, column_cut, r0,
                             r1);
            px::turn_on_path(path, src.data(), w, h, d, bands.data(), clockwise, column_cut, w,
                             r0, r1);
          }
          const std::string what = std::string(px::path_name(path)) + " " + std::to_string(w) +
                                   "x" + std::to_string(h) + "x" + std::to_string(d) +
                                   (clockwise ? " cw" : " ccw");
          EXPECT_EQ(whole, scalar) << what;
          EXPECT_EQ(bands, scalar) << what << " in bands";
        }
      }
    }
  }
}
