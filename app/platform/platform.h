// The tester's platform layer: everything that differs between Windows and
// X11 sits behind these calls. win32/ holds the Windows side; posix/ (clock,
// blob table, termination) and x11/ (key sources and focus, event state,
// display check, window icons, keyboard model and key legends) the other; the files directly in platform/
// serve both (among them the record of held keys, key_stream.cpp). The layer
// is a leaf: it includes nothing of the tester.
#ifndef TASTOMAT_PLATFORM_H
#define TASTOMAT_PLATFORM_H

#include <cstdint>
#include <string>
#include <vector>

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

// One physical key going down, repeating or coming up, as one source of key
// events saw it.
enum class KeyEventKind { down, repeat, up };

// Where key events come from: the window system's key events to our window
// (X11 core events, Win32 key messages), its raw keyboard events that no grab
// or shortcut withholds (X11 XInput2 raw events, the Win32 low-level keyboard
// hook), or a Linux input device read directly.
enum class KeySource { core, raw, device };

struct KeyEvent {
  KeyEventKind kind;
  int evdev;        // Linux evdev code of the physical key (KEY_A = 30), 0 when unknown
  unsigned native;  // the source's own key number (X keycode; on Windows: scan code, | 0xE000 when extended)
  uint32_t time;    // millisecond time stamp on the window system's clock (event_time_now)
  int64_t time_us = 0;              // microsecond time stamp of a source that has one, else 0
  KeySource source = KeySource::core;
  const char* device = nullptr;     // KeySource::device: the device's name, kept by its source
};

// The one record of held keys is fed by every source through here. Downs and
// repeats count only while one of the program's windows has the keyboard
// focus; an up counts only for a key the record holds. A down of a held key
// is a repeat, a repeat of a key not held holds it. Events from a source other
// than the leading one (see lead_key_stream) are dropped. What counts goes to
// the key listener, with its kind as the record saw it.
void feed_key_event(const KeyEvent& event);

// From now on only events of `source` count; keys held from other sources
// come up. Without a call the window system's own sources lead.
void lead_key_stream(KeySource source);

// Receives every key event the record counted, before FLTK handles the event
// it came with. Auto-repeat arrives as `repeat` only, never as a release and
// a fresh press; a release is reported only for a key reported down or
// repeating. Keys whose release the program could not see come up, in the
// order of their codes, once that is known: on focus-in on X11, on focus loss
// on Windows. `data` is passed back unchanged.
using KeyListener = void (*)(const KeyEvent& event, void* data);

// Subscribes the one listener (null removes it). The record is kept whether
// or not a listener is set.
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

// The model of the keyboard the desktop uses, as XKB names it ("pc104",
// "pc105", "jp106", ...); empty when it cannot be told. On X11 the model of
// the server's keymap; on Windows told from the keyboard type and the active
// keyboard layout.
std::string keyboard_model();

// What the key with this evdev code types without modifiers in the keyboard
// layout in use now, as UTF-8: a letter whose Shift gives its capital as the
// capital (A, Ü; but é, ß as they are), a dead key as its accent.
// Empty when it types no character (Shift, F1, keypad keys with Num Lock
// off). X11: the keymap's keysym at level 1 of the current group; Windows:
// ToUnicodeEx with the foreground window's layout.
std::string key_legend(int evdev);

// Calls `changed(data)` after the keyboard layout in use has changed (a new
// keymap, another group or input language); null stops that.
void on_keyboard_layout_change(void (*changed)(void*), void* data);

// How the keyboard is followed.
struct KeyTracking {
  // Take keys from the raw events where the window system has them (X11:
  // XInput2 2.1 or later), so keys other clients grab still count; else, or
  // when false, from the events sent to our window.
  bool raw_events = true;
  // While a window of ours has the focus, keep desktop shortcuts from acting
  // on the keys: X11 grabs the keyboard, Windows swallows the keys in its
  // low-level hook. Released on focus loss and when the program ends.
  bool grab = false;
};

// Starts following the keyboard; call once before the first window is shown.
void start_key_tracking(const KeyTracking& tracking = KeyTracking());

// The source the record takes keys from now (KeySource::raw once raw events
// are in use).
KeySource key_stream_source();

// Key events read straight from Linux input event nodes (--device), with the
// kernel's microsecond stamps on CLOCK_MONOTONIC. open_key_devices opens the
// node at `path`, or with "auto" every readable node that reports keys; on
// failure (or on Windows, which has no such nodes) it gives false with one
// line in *problem. start_device_keys watches the opened nodes from FLTK's
// event loop and makes them lead the key stream; like raw events, their keys
// count only while a window of ours has the focus.
struct KeyDevice {
  std::string path;
  std::string name;  // empty when the node cannot tell (a FIFO in tests)
};
bool open_key_devices(const std::string& path, std::string* problem);
std::vector<KeyDevice> key_devices();
void start_device_keys();
// Now on the devices' clock (CLOCK_MONOTONIC), in microseconds.
int64_t device_time_now_us();

// True while the key with this evdev code is held, as the record of held keys
// has it (any int is accepted).
bool key_held(int evdev);

// Fl::event_state() with the modifier and lock bits as they are after the last
// event, so pressing Shift shows FL_SHIFT for that very key press, and with
// FL_SCROLL_LOCK set exactly while the keyboard's Scroll Lock toggle is on.
int event_state();

}  // namespace platform

#endif
