// The program icon reaches the window manager: after set_window_icons() a
// shown window carries _NET_WM_ICON with the 128 and 16 pixel images, as an
// outside client (xprop) sees it.
#include <gtest/gtest.h>

#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string run(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, n);
  return output;
}

// The icon sizes xprop lists for the window, in the property's order.
std::vector<std::string> icon_sizes(Window xid) {
  const std::string listing = run("xprop -id " + std::to_string(xid) + " _NET_WM_ICON 2>&1");
  std::vector<std::string> sizes;
  const std::regex icon(R"(Icon \((\d+) x (\d+)\))");
  for (std::sregex_iterator it(listing.begin(), listing.end(), icon), end; it != end; ++it)
    sizes.push_back((*it)[1].str() + "x" + (*it)[2].str());
  return sizes;
}

TEST(WindowIcons, ShownWindowGetsTheBigAndSmallIcon) {
  Fl_Window window(0, 0, 100, 80, "icons");
  window.end();
  window.show();
  Fl::wait(0.05);
  ASSERT_TRUE(window.shown());
  EXPECT_TRUE(icon_sizes(fl_xid(&window)).empty()) << "no icon before";

  platform::set_window_icons(&window);
  XSync(fl_display, False);
  const std::vector<std::string> expected = {"128x128", "16x16"};
  EXPECT_EQ(icon_sizes(fl_xid(&window)), expected);
}

TEST(WindowIcons, NullWindowIsIgnored) { platform::set_window_icons(nullptr); }

}  // namespace
