// One transition of a physical key as the platform layer reports it: the key
// by its Linux input event code (the same on every platform), the platform's
// own code for it, and the window system's time stamp of the event.
#ifndef TASTOMAT_PLATFORM_KEY_EVENT_H
#define TASTOMAT_PLATFORM_KEY_EVENT_H

#include <cstdint>

namespace platform {

enum class KeyTransition {
  down,    // a fresh press of a key that was up
  up,      // the key was released
  repeat,  // auto-repeat of a key that stays held
};

struct KeyEvent {
  KeyTransition kind;
  int evdev;         // Linux input event code (KEY_A is 30)
  int native;        // X keycode, or the Windows scan code with 0xE000 for extended keys
  uint32_t time_ms;  // window-system time: X server time, GetMessageTime on Windows
};

}  // namespace platform

#endif
