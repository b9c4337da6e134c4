// The tester's platform layer: everything that differs between Windows and
// X11 sits behind these calls. win32/ holds the Windows side; posix/ (clock,
// blob table, termination) and x11/ (keys, key listener, display check, window
// icons) the other; the files directly in platform/ serve both. The layer is a leaf: it includes nothing of the tester.
#ifndef TASTOMAT_PLATFORM_H
#define TASTOMAT_PLATFORM_H

#include <cstdint>
#include <string>

class Fl_Window;

namespace platform {

// Milliseconds since an arbitrary fixed point, truncated to 32 bits (wraps
// after 2^32 ms): GetTickCount on Windows, the monotonic clock elsewhere.
uint32_t tick_ms();

// Finds a named raw-data blob built into the program (RT_RCDATA resources on
// Windows, a compiled-in table elsewhere). Names are matched without regard to
// ASCII case and must be shorter than 80 characters. On success *data points
// at the program's own read-only bytes and *size is their length.
bool find_named_resource(const char* name, const unsigned char** data, unsigned* size);

// Gives a shown window the program icon at 128x128 (big) and 16x16 (small).
// Missing icons are ignored.
void set_window_icons(Fl_Window* window);

// One physical key going down, repeating or coming up, as the platform saw it.
enum class KeyEventKind { down, repeat, up };
struct KeyEvent {
  KeyEventKind kind;
  int evdev;        // Linux evdev code of the physical key (KEY_A = 30), 0 when unknown
  unsigned native;  // the platform's own key number (on Windows: scan code, | 0xE000 when extended)
  uint32_t time;    // the event's millisecond time stamp (on Windows: GetMessageTime)
};

// Receives every physical key transition of the program's windows, before
// FLTK handles the event. Auto-repeat arrives as `repeat` only, never as a
// release and a fresh press; a release is reported only for a key reported
// down. Keys whose release went to another window come up, in the order of
// their codes, once that is known: on focus-in on X11, on focus loss on
// Windows. `data` is passed back unchanged.
using KeyListener = void (*)(const KeyEvent& event, void* data);

// Installs the one listener (null removes it).
void set_key_listener(KeyListener listener, void* data);

// The window system's time now, on the clock of KeyEvent::time.
uint32_t event_time_now();

// Call first in main, before anything is opened: from then on a request to
// terminate (on POSIX SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGXCPU; on Windows Ctrl+C and Ctrl+Break in the
// console) no longer ends the program at once but waits for
// close_on_termination, and a closed pipe is a write error, not a signal.
void catch_termination();

// Makes every request to terminate, also one made before this call, hide the
// shown `window`, so the program ends as when the window is closed.
void close_on_termination(Fl_Window* window);

// Lets the program's text output (--help, messages) reach the console it was
// started from: on Windows a GUI program has none of its own. Does nothing
// elsewhere, or when the output is redirected.
void use_parent_console();

// Checks that the display the program's windows will show on can be opened.
// On failure gives false and a one-line description ("DISPLAY is not set" or
// "cannot open display \"NAME\"") in *problem.
bool check_display(std::string* problem);

// Starts following the keyboard; call once before the first window is shown.
void start_key_tracking();

// True while the physical key that the FLTK key code `code` stands for on a
// standard US PC keyboard is held, as of the last event FLTK handled. Each key
// code names exactly one physical key (platform/physical_keys.h), whatever the
// keyboard layout.
bool key_held(int code);

// Fl::event_state() with the modifier and lock bits as they are after the last
// event, so pressing Shift shows FL_SHIFT for that very key press, and with
// FL_SCROLL_LOCK set exactly while the keyboard's Scroll Lock toggle is on.
int event_state();

}  // namespace platform

#endif
