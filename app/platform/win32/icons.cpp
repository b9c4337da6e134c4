// The program icon, loaded from icon group 101 and sent with WM_SETICON.
#include "platform/win32/native_icons.h"

namespace platform {

void send_window_icons(HWND window) {
  static const struct {
    WPARAM role;
    int size;
  } kIcons[] = {{ICON_BIG, 128}, {ICON_SMALL, 16}};
  HINSTANCE module = GetModuleHandleW(nullptr);
  for (const auto& icon : kIcons) {
    HANDLE image = LoadImageW(module, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, icon.size, icon.size, LR_SHARED);
    SendMessageW(window, WM_SETICON, icon.role, reinterpret_cast<LPARAM>(image));
  }
}

}  // namespace platform
