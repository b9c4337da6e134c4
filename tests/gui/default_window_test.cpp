// The window without options against pictures of it taken before the key
// picture became a layout: idle, and with keys of every colour role held. Each
// FLTK version draws text its own way, so each has its own pictures. A window
// that differs is saved beside the test program as a PPM for a look.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros would break its headers.
#include "support/tester_screen.h"

#include <FL/Enumerations.H>
#include <FL/Fl_PNG_Image.H>

#include <cstdio>
#include <string>

namespace {

using xtest::Snapshot;

// The read-outs show a rate once keys are held long enough; where they are is
// left out of the comparison with held keys.
struct Area {
  int x, y, w, h;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
constexpr Area kReadouts = {400, 30, 200, 60};

std::string reference_path(const char* name) {
  return std::string(TEST_DATA_DIR) + "/window/" + name + "-fltk" + std::to_string(FL_MAJOR_VERSION) + "." +
         std::to_string(FL_MINOR_VERSION) + ".png";
}

void save_ppm(const Snapshot& shot, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fprintf(file, "P6\n%d %d\n255\n", shot.width, shot.height);
  for (const uint32_t p : shot.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

// Pixels of `shot` that differ from the reference picture, outside `skip`.
::testing::AssertionResult matches_reference(const Snapshot& shot, const char* name, const Area& skip) {
  const std::string path = reference_path(name);
  const std::string seen = std::string(name) + "-seen.ppm";
  Fl_PNG_Image reference(path.c_str());
  if (reference.w() != shot.width || reference.h() != shot.height || reference.d() < 3) {
    save_ppm(shot, seen);
    return ::testing::AssertionFailure() << "no " << shot.width << "x" << shot.height << " picture " << path
                                         << "; the window is in " << seen;
  }
  const unsigned char* data = reinterpret_cast<const unsigned char*>(reference.data()[0]);
  int differing = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (skip.contains(x, y)) continue;
      const unsigned char* p = data + (static_cast<size_t>(y) * reference.w() + x) * reference.d();
      const uint32_t expected = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      if (shot.at(x, y) == expected) continue;
      if (differing++ == 0) first_x = x, first_y = y;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  save_ppm(shot, seen);
  return ::testing::AssertionFailure() << differing << " pixels differ from " << path << ", the first at (" << first_x
                                       << ", " << first_y << "); the window is in " << seen;
}

class DefaultWindow : public tester_screen::TesterTest {
 protected:
  void SetUp() override { ASSERT_TRUE(start_and_settle(TASTOMAT_BIN, {}, "tstmwin")); }
};

TEST_F(DefaultWindow, IdleWindowIsTheOneOfBefore) {
  EXPECT_TRUE(matches_reference(app_.grab(), "spec-idle", Area{}));
}

// Escape (red), left Shift (blue, and its indicator), A and the space bar
// (grey), keypad Enter (a tall key) and Up (a symbol label).
TEST_F(DefaultWindow, WindowWithKeysHeldIsTheOneOfBefore) {
  const unsigned held[] = {9, 50, 38, 65, 104, 111};
  for (const unsigned keycode : held) app_.key(keycode, true);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(matches_reference(app_.grab(), "spec-held", kReadouts));
  for (const unsigned keycode : held) app_.key(keycode, false);
}

}  // namespace
