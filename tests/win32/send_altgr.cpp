// Sends the keyboard input that an AltGr key makes on Windows to the window
// that has the focus: a left Ctrl and the extended right Alt with one time
// stamp, both down ("send_altgr down") or both up ("send_altgr up"). The left
// Ctrl carries the scan code 0x21D that Windows gives it, which its messages
// show as 0x1D. The X
// keymaps that wine runs on have no such key. Exit code 0 when both inputs
// were sent.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "down") != 0 && std::strcmp(argv[1], "up") != 0)) return 2;
  const DWORD up = std::strcmp(argv[1], "up") == 0 ? KEYEVENTF_KEYUP : 0;
  const DWORD time = GetTickCount();
  INPUT inputs[2] = {};
  const struct {
    WORD vk, scan;
    DWORD flags;
  } keys[2] = {{VK_LCONTROL, 0x21D, 0}, {VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY}};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i].vk;
    inputs[i].ki.wScan = keys[i].scan;
    inputs[i].ki.dwFlags = keys[i].flags | up;
    inputs[i].ki.time = time;
  }
  return SendInput(2, inputs, sizeof(INPUT)) == 2 ? 0 : 1;
}
