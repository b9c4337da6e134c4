// The free rotation's vector path against the scalar one, byte for byte:
// random images of several sizes and depths at angles of every quadrant.
#include "paths_internal.h"
#include "rotate_internal.h"
#include "support/test_images.h"
#include "support/vector_paths.h"

#include <gtest/gtest.h>

using namespace pixops;
using namespace test_images;

namespace {

struct Size {
  int w, h;
};
const Size kSizes[] = {{1, 1}, {2, 2}, {3, 2}, {5, 7}, {17, 5}, {33, 19}, {64, 3}, {7, 64}, {301, 117}};

}  // namespace

TEST(RotatePaths, MatchesScalar) {
  const float angles[] = {0.0f, 1.0f, 30.0f, 45.0f, 90.0f, -17.3f, 180.0f, 270.0f, 359.9f, 1234.5f};
  for (detail::Path path : runnable_vector_paths()) {
    for (const Size& size : kSizes) {
      for (int d = 1; d <= 4; ++d) {
        ImagePtr image = make_pattern(size.w, size.h, d, size.h * 13 + d);
        for (float angle : angles) {
          ImagePtr vector(detail::rotate_on_path(path, image.get(), angle));
          ImagePtr scalar(detail::rotate_on_path(detail::Path::scalar, image.get(), angle));
          ASSERT_TRUE(same_image(scalar.get(), vector.get()))
              << detail::path_name(path) << " " << size.w << "x" << size.h << "x" << d << " at "
              << angle;
        }
      }
    }
  }
}
