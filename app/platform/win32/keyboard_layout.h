// The keyboard layout in use on Windows, for the legends and the keyboard
// model alike: that of the foreground window's thread, the one the user
// types in.
#ifndef TASTOMAT_WIN32_KEYBOARD_LAYOUT_H
#define TASTOMAT_WIN32_KEYBOARD_LAYOUT_H

#include <windows.h>

namespace platform {

inline HKL foreground_keyboard_layout() {
  const HWND foreground = GetForegroundWindow();
  return GetKeyboardLayout(foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0);
}

}  // namespace platform

#endif
