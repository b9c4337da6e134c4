// The key listener and the window system's clock on X11.
//
// Every KeyPress and KeyRelease of the program's windows becomes a KeyEvent
// with the evdev code keycode - 8, the X keycode as native code and the X
// server time. X repeats a held key either as further presses (detectable
// auto-repeat) or as a release and a press with the same time. FLTK takes
// such a press out of the queue together with the release when it is there
// already, and this listener does not see it. So a release is decided only
// after FLTK has handled it: when FLTK's key vector still has the key down,
// it was a repeat; when the next event is the press with the same time, it
// was a repeat too; otherwise it is the release. A press of a key already
// down is a repeat, and so is a press with the time of the key's release
// (its pair came in a later read from the server).
#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <array>
#include <bitset>

// FLTK's record of held X keycodes, one bit per keycode.
extern char fl_key_vector[32];

namespace platform {
namespace {

constexpr int kEvdevToX = 8;

KeyListener listener = nullptr;
void* listener_data = nullptr;
std::bitset<256> keys_down;        // by X keycode, as reported to the listener
std::array<Time, 256> released{};  // time of each keycode's latest reported release
Time latest_time = 0;              // of the latest key event

struct PendingRelease {
  bool waiting = false;
  unsigned keycode = 0;
  Time time = 0;
};
PendingRelease pending;

void report(KeyEventKind kind, unsigned keycode, Time time) {
  if (listener == nullptr) return;
  const KeyEvent event{kind, static_cast<int>(keycode) - kEvdevToX, keycode,
                       static_cast<uint32_t>(time)};
  listener(event, listener_data);
}

bool fltk_holds(unsigned keycode) { return (fl_key_vector[keycode / 8] >> (keycode % 8)) & 1; }

// Reports the release waiting for FLTK's verdict, if any.
void decide_pending_release() {
  if (!pending.waiting) return;
  pending.waiting = false;
  if (fltk_holds(pending.keycode)) {
    report(KeyEventKind::repeat, pending.keycode, pending.time);
    return;
  }
  keys_down[pending.keycode] = false;
  released[pending.keycode] = pending.time;
  report(KeyEventKind::up, pending.keycode, pending.time);
}

void decide_pending_release_cb(void*) { decide_pending_release(); }

void follow_press(const XKeyEvent& press) {
  if (press.keycode >= keys_down.size()) return;
  if (pending.waiting && pending.keycode == press.keycode && pending.time == press.time) {
    pending.waiting = false;
    report(KeyEventKind::repeat, press.keycode, press.time);
    return;
  }
  decide_pending_release();
  const bool repeat = keys_down[press.keycode] || released[press.keycode] == press.time;
  keys_down[press.keycode] = true;
  report(repeat ? KeyEventKind::repeat : KeyEventKind::down, press.keycode, press.time);
}

void follow_release(const XKeyEvent& release) {
  decide_pending_release();
  if (release.keycode >= keys_down.size() || !keys_down[release.keycode]) return;
  pending = {true, release.keycode, release.time};
}

// On focus-in X tells which keys are down: those released while another
// window had the focus come up now, at the latest known time.
void follow_keymap(const XKeymapEvent& keymap) {
  decide_pending_release();
  for (unsigned keycode = 0; keycode < keys_down.size(); ++keycode) {
    const bool down = (keymap.key_vector[keycode / 8] >> (keycode % 8)) & 1;
    if (keys_down[keycode] && !down) {
      keys_down[keycode] = false;
      released[keycode] = latest_time;
      report(KeyEventKind::up, keycode, latest_time);
    }
  }
}

int follow_key_events(void* native_event, void*) {
  const XEvent* event = static_cast<const XEvent*>(native_event);
  switch (event->type) {
    case KeyPress:
      latest_time = event->xkey.time;
      follow_press(event->xkey);
      break;
    case KeyRelease:
      latest_time = event->xkey.time;
      follow_release(event->xkey);
      break;
    case KeymapNotify:
      follow_keymap(event->xkeymap);
      break;
    default:
      break;
  }
  return 0;  // FLTK handles every event as usual
}

}  // namespace

void set_key_listener(KeyListener new_listener, void* data) {
  static bool installed = false;
  if (!installed) {
    Fl::add_system_handler(follow_key_events, nullptr);
    // Runs before each wait for events, once FLTK has handled the last ones.
    Fl::add_check(decide_pending_release_cb);
  }
  installed = true;
  decide_pending_release();
  listener = new_listener;
  listener_data = data;
}

// X has no request for the time; a property change on a window of our own
// makes the server send an event stamped with it.
uint32_t event_time_now() {
  static Window probe = 0;
  static Atom property = 0;
  if (fl_display == nullptr) return 0;
  if (probe == 0) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    probe = XCreateWindow(fl_display, RootWindow(fl_display, fl_screen), -1, -1, 1, 1, 0, 0,
                          InputOnly, CopyFromParent, CWEventMask, &attributes);
    property = XInternAtom(fl_display, "_TASTOMAT_TIME", False);
  }
  const unsigned char nothing = 0;
  XChangeProperty(fl_display, probe, property, XA_INTEGER, 8, PropModeAppend, &nothing, 0);
  XEvent event;
  XWindowEvent(fl_display, probe, PropertyChangeMask, &event);
  return static_cast<uint32_t>(event.xproperty.time);
}

}  // namespace platform
