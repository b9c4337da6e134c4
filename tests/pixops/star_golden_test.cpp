// The star picture (crisp and smoothed fills, opaque and translucent) against
// its golden file, byte for byte.
#include "support/test_images.h"
#include "support/star_scene.h"

#include <FL/Fl_PNG_Image.H>
#include <gtest/gtest.h>

#include <memory>

TEST(StarGolden, CrispAndSmoothFillsMatchTheGoldenFile) {
  Fl_PNG_Image golden(TEST_DATA_DIR "/star_fills.png");
  ASSERT_EQ(golden.fail(), 0) << "cannot read " TEST_DATA_DIR "/star_fills.png";
  ASSERT_EQ(golden.d(), 3);
  std::unique_ptr<Fl_RGB_Image> scene(gallery::star_scene());
  EXPECT_TRUE(test_images::same_image(&golden, scene.get()));
}
