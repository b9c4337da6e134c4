// The running tester's look: keys and read-outs drawn flat, the logo at the
// window's top-left corner, the program icon handed to the window manager.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/x11_app.h"

#include <FL/Fl_PNG_Image.H>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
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

// The outermost ring of a box and a pixel just inside it.
void expect_flat_box(const Snapshot& shot, int x, int y, int w, int h, uint32_t fill, uint32_t outline) {
  for (int i = 0; i < w; ++i) {
    EXPECT_EQ(shot.at(x + i, y), outline) << "top at x=" << x + i;
    EXPECT_EQ(shot.at(x + i, y + h - 1), outline) << "bottom at x=" << x + i;
  }
  for (int j = 0; j < h; ++j) {
    EXPECT_EQ(shot.at(x, y + j), outline) << "left at y=" << y + j;
    EXPECT_EQ(shot.at(x + w - 1, y + j), outline) << "right at y=" << y + j;
  }
  EXPECT_EQ(shot.at(x + 1, y + 1), fill);
  EXPECT_EQ(shot.at(x + w - 2, y + h - 2), fill);
}

TEST_F(TesterLook, KeysIndicatorsAndReadoutsAreDrawnFlat) {
  const Snapshot shot = app_.grab();
  struct {
    const char* what;
    int x, y, w, h;
    uint32_t fill, outline;
  } boxes[] = {
      {"key A", 87, 260, 40, 40, 0x696969, 0x464646},
      {"PrtSc", 625, 120, 40, 40, 0x333366, 0x222244},
      {"ESC", 15, 120, 40, 40, 0xaa3333, 0x712222},
      {"indicator shift", 765, 15, 40, 20, 0x336633, 0x224422},
      {"per-second read-out", 400, 30, 200, 30, 0x000000, 0x000000},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.what);
    expect_flat_box(shot, b.x, b.y, b.w, b.h, b.fill, b.outline);
  }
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
  std::string listing;
  const std::string command = "xprop -id " + std::to_string(app_.window()) + " _NET_WM_ICON 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) listing.append(buffer, n);
  std::vector<std::string> sizes;
  const std::regex icon(R"(Icon \((\d+) x (\d+)\))");
  for (std::sregex_iterator it(listing.begin(), listing.end(), icon), end; it != end; ++it)
    sizes.push_back((*it)[1].str() + "x" + (*it)[2].str());
  EXPECT_EQ(sizes, (std::vector<std::string>{"128x128", "16x16"}));
}

}  // namespace
