// Start-up of the keyboard tester: prepare FLTK, build and show the keyboard
// window, then poll until the window is closed. Always exits with 0.
#include "flat_look.h"
#include "kbd_window.h"
#include "platform/platform.h"
#include "poll_loop.h"

#include <FL/Fl.H>

KbdWindow* window = nullptr;

int main(int, char**) {
  Fl::add_handler(shortcut_handler);
  select_scheme("flat");
  Fl_Window::default_xclass("tstmwin");
  window = create_kbd_window();
  if (window == nullptr) return 0;
  platform::start_key_tracking();
  window->show();
  platform::set_window_icons(window);
  run_polling_loop(window);
  return 0;
}
