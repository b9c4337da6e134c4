// Ending by Ctrl+C or Ctrl+Break in the console the program was started from
// like by the close button: the console's handler (a thread of its own) posts
// WM_CLOSE to the window, which FLTK turns into the window's close callback.
// A request before the window exists waits until close_on_termination.
#include "platform/platform.h"

#include <windows.h>

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <atomic>

namespace platform {
namespace {

std::atomic<HWND> target{nullptr};
std::atomic<bool> requested{false};

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  requested = true;
  if (const HWND window = target.load()) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

void catch_termination() { SetConsoleCtrlHandler(on_console_event, TRUE); }

void close_on_termination(Fl_Window* window) {
  if (!window->shown()) return;
  target = fl_xid(window);
  if (requested) PostMessageW(fl_xid(window), WM_CLOSE, 0, 0);
}

}  // namespace platform
