// The program icon on a native window, without FLTK (the FLTK side passes
// fl_xid of its window).
#ifndef TASTOMAT_NATIVE_ICONS_H
#define TASTOMAT_NATIVE_ICONS_H

#include <windows.h>

namespace platform {

// Icon group of the program's own module that the windows show.
constexpr WORD kProgramIconId = 101;

// Loads the program icon at 128x128 and 16x16 (shared handles, never
// destroyed) and sends them to `window` as its big and small icon. A failed
// load sends a null icon, which leaves the system's default.
void send_window_icons(HWND window);

}  // namespace platform

#endif
