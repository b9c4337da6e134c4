// The running tester's look: keys and read-outs drawn flat, the logo at the
// window's top-left corner, the program icon handed to the window manager.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/wm_icons.h"
#include "support/x11_app.h"

#include <FL/Fl_PNG_Image.H>

#include <string>
#include <utility>
#include <vector>

namespace {

using xtest::Snapshot;
using xtest::XApp;

class TesterLook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.start(TASTOMAT_BIN, "tstmwin")) << app_.error();
    // The function row's F1 (key colour) drawn means the window is drawn.
    ASSERT_TRUE(app_.wait_pixel(85 + 20, 120 + 30, 0x696969)) << "the window never showed its keys";
  }
  XApp app_;
};

struct FlatBox {
  const char* what;
  int x, y, w, h;
  uint32_t fill, outline;
};

// Pixels of the box's outermost ring and of a ring just inside it that
// differ from the expected outline and fill.
std::vector<std::string> flat_box_faults(const Snapshot& shot, const FlatBox& b) {
  std::vector<std::string> faults;
  auto expect = [&](int x, int y, uint32_t rgb) {
    if (shot.at(x, y) != rgb)
      faults.push_back(std::string(b.what) + " at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(shot.at(x, y)) + " instead of " + std::to_string(rgb));
  };
  for (int i = 0; i < b.w; ++i) {
    expect(b.x + i, b.y, b.outline);
    expect(b.x + i, b.y + b.h - 1, b.outline);
  }
  for (int j = 0; j < b.h; ++j) {
    expect(b.x, b.y + j, b.outline);
    expect(b.x + b.w - 1, b.y + j, b.outline);
  }
  expect(b.x + 1, b.y + 1, b.fill);
  expect(b.x + b.w - 2, b.y + b.h - 2, b.fill);
  return faults;
}

TEST_F(TesterLook, KeysIndicatorsAndReadoutsAreDrawnFlat) {
  const FlatBox boxes[] = {
      {"key A", 87, 260, 40, 40, 0x696969, 0x464646},
      {"PrtSc", 625, 120, 40, 40, 0x333366, 0x222244},
      {"ESC", 15, 120, 40, 40, 0xaa3333, 0x712222},
      {"indicator shift", 765, 15, 40, 20, 0x336633, 0x224422},
      {"per-second read-out", 400, 30, 200, 30, 0x000000, 0x000000},
  };
  // The window may still be drawing its later children: poll until it shows
  // them all (or the deadline passes), then report what differs.
  std::vector<std::string> faults;
  xtest::wait_until(
      [&] {
        const Snapshot shot = app_.grab();
        faults.clear();
        for (const FlatBox& b : boxes)
          for (std::string& fault : flat_box_faults(shot, b)) faults.push_back(std::move(fault));
        return faults.empty();
      },
      10000);
  for (size_t i = 0; i < faults.size() && i < 10; ++i) ADD_FAILURE() << faults[i];
  EXPECT_TRUE(faults.empty()) << faults.size() << " pixels differ";
}

TEST_F(TesterLook, LogoSitsAtTheTopLeftCorner) {
  const unsigned char* png = nullptr;
  unsigned size = 0;
  ASSERT_TRUE(platform::find_named_resource("pimg_load", &png, &size));
  Fl_PNG_Image logo("logo", png, static_cast<int>(size));
  ASSERT_EQ(logo.d(), 4);
  const Snapshot shot = app_.grab(0, 0, logo.w(), logo.h());
  ASSERT_EQ(shot.width, logo.w());
  // Every fully opaque logo pixel shows unchanged on screen.
  const unsigned char* rgba = reinterpret_cast<const unsigned char*>(logo.data()[0]);
  int opaque = 0, mismatches = 0;
  for (int y = 0; y < logo.h(); ++y) {
    for (int x = 0; x < logo.w(); ++x) {
      const unsigned char* p = rgba + 4 * (y * logo.w() + x);
      if (p[3] != 255) continue;
      ++opaque;
      const uint32_t expected = (p[0] << 16) | (p[1] << 8) | p[2];
      if (shot.at(x, y) != expected && mismatches++ < 5)
        ADD_FAILURE() << "logo pixel " << x << "," << y << " shows " << std::hex << shot.at(x, y) << " not "
                      << expected;
    }
  }
  EXPECT_GT(opaque, 1000);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(TesterLook, WindowCarriesTheBigAndSmallIcon) {
  EXPECT_EQ(xtest::wm_icon_sizes(app_.window()), (std::vector<std::string>{"128x128", "16x16"}));
}

}  // namespace
