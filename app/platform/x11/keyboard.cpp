// The X11 side's key sources and focus, feeding the one record of held keys
// (key_stream.cpp), and the window system's clock.
//
// One system handler sees every event FLTK fetches, before FLTK handles it.
// Focus: a FocusIn on one of our windows gives us the keyboard, a FocusOut
// takes it away, except one with mode NotifyGrab (another client grabbed the
// keyboard; the focus stays ours) or detail NotifyInferior.
//
// Core events: every KeyPress and KeyRelease of our windows becomes a
// KeyEvent with the evdev code keycode - 8, the X keycode as native code and
// the X server time. X repeats a held key either as further presses
// (detectable auto-repeat) or as a release and a press with the same time.
// FLTK takes such a press out of the queue together with the release when it
// is there already, and no handler sees it; so a release whose press is
// queued behind it with the same time is a repeat, and a press with the time
// of the key's release is a repeat too (its pair came in a later read).
// On focus-in X tells which keys are down: keys held in the record that are
// not come up then, at the latest known time.
#include "platform/key_stream.h"
#include "platform/platform.h"
#include "platform/x11/event_state.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <array>

namespace platform {
namespace {

constexpr int kEvdevToX = 8;
constexpr unsigned kKeycodes = 256;

bool focused = false;
std::array<Time, kKeycodes> released{};  // time of each keycode's latest release
Time latest_time = 0;                    // of the latest key event

KeyEvent key_event(KeyEventKind kind, unsigned keycode, Time time) {
  return KeyEvent{kind, static_cast<int>(keycode) - kEvdevToX, keycode, static_cast<uint32_t>(time)};
}

void follow_focus(const XFocusChangeEvent& change) {
  if (change.type == FocusIn) {
    focused = true;
  } else if (change.mode != NotifyGrab && change.detail != NotifyInferior) {
    focused = false;
  }
}

// The press that FLTK will take with this release, when it is queued already.
bool repeat_queued_behind(const XKeyEvent& release) {
  if (XPending(release.display) == 0) return false;
  XEvent next;
  XPeekEvent(release.display, &next);
  return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

void follow_press(const XKeyEvent& press) {
  const bool paired = released[press.keycode] == press.time && !key_held(static_cast<int>(press.keycode) - kEvdevToX);
  feed_key_event(key_event(paired ? KeyEventKind::repeat : KeyEventKind::down, press.keycode, press.time));
}

void follow_release(const XKeyEvent& release) {
  if (repeat_queued_behind(release)) {
    feed_key_event(key_event(KeyEventKind::repeat, release.keycode, release.time));
    return;
  }
  released[release.keycode] = release.time;
  feed_key_event(key_event(KeyEventKind::up, release.keycode, release.time));
}

void follow_keymap(const XKeymapEvent& keymap) {
  pass_releases(key_record().release_where(static_cast<uint32_t>(latest_time), [&](const KeyEvent& down) {
    if (down.source == KeySource::device) return false;
    const unsigned keycode = static_cast<unsigned>(down.evdev + kEvdevToX);
    return keycode >= kKeycodes || ((keymap.key_vector[keycode / 8] >> (keycode % 8)) & 1) == 0;
  }));
}

int follow_events(void* native_event, void*) {
  const XEvent* event = static_cast<const XEvent*>(native_event);
  follow_event_state(*event);
  switch (event->type) {
    case FocusIn:
    case FocusOut:
      follow_focus(event->xfocus);
      break;
    case KeymapNotify:
      follow_keymap(event->xkeymap);
      break;
    case KeyPress:
    case KeyRelease:
      if (event->xkey.keycode >= kKeycodes) break;
      latest_time = event->xkey.time;
      (event->type == KeyPress ? follow_press : follow_release)(event->xkey);
      break;
    default:
      break;
  }
  return 0;  // FLTK handles every event as usual
}

}  // namespace

bool keyboard_focused() { return focused; }

void start_key_tracking(const KeyTracking&) {
  static bool started = false;
  if (!started) Fl::add_system_handler(follow_events, nullptr);
  started = true;
}

KeySource key_stream_source() { return key_record().leader().value_or(KeySource::core); }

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
