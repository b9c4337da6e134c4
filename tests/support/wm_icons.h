// The icons a window offers the window manager, as an outside X client
// (xprop) reads them from the window's _NET_WM_ICON property.
#ifndef TESTS_SUPPORT_WM_ICONS_H
#define TESTS_SUPPORT_WM_ICONS_H

#include <string>
#include <vector>

namespace xtest {

// "WxH" of every icon in the property, in its order; empty when the window
// has none (or xprop cannot be run).
std::vector<std::string> wm_icon_sizes(unsigned long window);

}  // namespace xtest

#endif
