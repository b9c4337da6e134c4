// The merges' vector paths against the scalar one, byte for byte: the
// grey fold-back (apart and in place) and the RGBA over-blend for every pair
// of alphas and opacities down to the smallest float.
#include "merge_internal.h"
#include "paths_internal.h"
#include "support/test_images.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pixops;
using namespace test_images;

TEST(MergePaths, FoldBackMatchesScalar) {
  // The extremes of the channel sum, 0 and 765, then scrambled pixels.
  Bytes ends(16 * 4, 255);
  for (size_t i = 0; i < 8 * 4; ++i) ends[i] = 0;
  std::vector<Bytes> inputs = {ends};
  for (size_t count : {1u, 16u, 17u, 31u, 48u, 16u * 20 + 15}) {
    inputs.push_back(pattern_bytes(count * 4, static_cast<uint32_t>(count)));
  }
  for (detail::Path path : runnable_vector_paths()) {
    for (const Bytes& rgba : inputs) {
      const size_t count = rgba.size() / 4;
      Bytes scalar(count * 2 + 2, 0xee);
      Bytes vector(count * 2 + 2, 0xee);
      detail::fold_rgba_to_grey_alpha_on_path(detail::Path::scalar, rgba.data(), scalar.data(),
                                              count);
      detail::fold_rgba_to_grey_alpha_on_path(path, rgba.data(), vector.data(), count);
      EXPECT_EQ(vector, scalar) << detail::path_name(path) << " " << count << " pixels";

      // In place (the buffers overlap) the result is the same.
      Bytes same = rgba;
      detail::fold_rgba_to_grey_alpha_on_path(path, same.data(), same.data(), count);
      EXPECT_EQ(Bytes(same.begin(), same.begin() + count * 2),
                Bytes(scalar.begin(), scalar.begin() + count * 2))
          << detail::path_name(path) << " in place, " << count << " pixels";
    }
  }
  Bytes out(32);
  detail::fold_rgba_to_grey_alpha_on_path(detail::Path::scalar, ends.data(), out.data(), 16);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(out[i * 2], i < 8 ? 0 : 255);
    EXPECT_EQ(out[i * 2 + 1], i < 8 ? 0 : 255);
  }
}

TEST(MergePaths, OverBlendMatchesScalar) {
  // Every pair of canvas and source alpha, over scrambled colours, and five
  // pixels more so that the count is no multiple of a vector.
  const size_t count = 256 * 256 + 5;
  Bytes canvas = pattern_bytes(count * 4, 21);
  const Bytes colours = pattern_bytes(count * 4, 22);
  Bytes source = colours;
  for (size_t i = 0; i < 256 * 256; ++i) {
    canvas[i * 4 + 3] = static_cast<unsigned char>(i);
    source[i * 4 + 3] = static_cast<unsigned char>(i >> 8);
  }
  // Opaque, partial, none, and so little that the result's alpha has no
  // finite reciprocal.
  for (float opacity : {1.0f, 0.5f, 0.3f, 0.0f, 1e-38f, 1e-45f}) {
    Bytes scalar = canvas;
    detail::over_rgba_on_path(detail::Path::scalar, scalar.data(), source.data(), count, opacity);
    EXPECT_NE(scalar, canvas);
    for (detail::Path path : runnable_vector_paths()) {
      Bytes vector = canvas;
      detail::over_rgba_on_path(path, vector.data(), source.data(), count, opacity);
      EXPECT_EQ(vector, scalar) << detail::path_name(path) << ", opacity " << opacity;
    }
  }
}
