// Runs xprop on the window and picks the "Icon (W x H)" headers of its
// _NET_WM_ICON listing.
#include "support/wm_icons.h"

#include <cstdio>
#include <memory>

namespace xtest {

std::vector<std::string> wm_icon_sizes(unsigned long window) {
  const std::string command = "xprop -id " + std::to_string(window) + " _NET_WM_ICON 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> sizes;
  if (!pipe) return sizes;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get())) {
    const std::string text(line);
    const size_t at = text.find("Icon (");
    int w = 0, h = 0;
    if (at != std::string::npos && std::sscanf(text.c_str() + at, "Icon (%d x %d)", &w, &h) == 2)
      sizes.push_back(std::to_string(w) + "x" + std::to_string(h));
  }
  return sizes;
}

}  // namespace xtest
