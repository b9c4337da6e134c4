// The program icon reaches the window manager: after set_window_icons() a
// shown window carries _NET_WM_ICON with the 128 and 16 pixel images, as an
// outside client (xprop) sees it.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/wm_icons.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <string>
#include <vector>

namespace {

TEST(WindowIcons, ShownWindowGetsTheBigAndSmallIcon) {
  Fl_Window window(0, 0, 100, 80, "icons");
  window.end();
  window.show();
  ASSERT_TRUE(window.shown());
  EXPECT_TRUE(xtest::wm_icon_sizes(fl_xid(&window)).empty()) << "no icon before";

  platform::set_window_icons(&window);
  XSync(fl_display, False);
  const std::vector<std::string> expected = {"128x128", "16x16"};
  EXPECT_EQ(xtest::wm_icon_sizes(fl_xid(&window)), expected);
}

TEST(WindowIcons, NullWindowIsIgnored) { platform::set_window_icons(nullptr); }

}  // namespace
