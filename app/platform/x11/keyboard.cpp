// The X11 side's key sources, focus and grab, feeding the one record of held
// keys (key_stream.cpp), and the window system's clock.
//
// One system handler sees every event FLTK fetches, before FLTK handles it.
// Focus: a FocusIn on one of our windows gives us the keyboard, a FocusOut
// takes it away, except one with mode NotifyGrab (another client grabbed the
// keyboard; the focus stays ours) or detail NotifyInferior. Where the focus
// follows the pointer (PointerRoot, as on a display without a window
// manager) the keyboard is ours while the pointer is in one of our windows.
//
// Raw events (XInput2 2.1 or later, selected on the root window) come for
// every key whatever grabs are active, so keys that another client grabs
// (passively, as desktops grab Print and Super, or actively) still count; they
// carry no auto-repeat. While they are in use they decide every down and up,
// and the core events to our window add only the repeats: a press of a held
// key with a time other than its down's (a press of the same time is the core
// twin of the raw press).
//
// Core events, without raw events: every KeyPress and KeyRelease of our
// windows becomes a KeyEvent with the evdev code keycode - 8, the X keycode as
// native code and the X server time. X repeats a held key either as further
// presses (detectable auto-repeat) or as a release and a press with the same
// time. FLTK takes such a press out of the queue together with the release
// when it is there already, and no handler sees it; so a release whose press
// is queued behind it with the same time is a repeat, and a press with the
// time of the key's release is a repeat too (its pair came in a later read).
//
// On focus-in X tells which keys are down: keys held in the record that are
// not come up then, at the latest known time.
//
// Grab (on request): while a window of ours has the focus it grabs the
// keyboard, so no other client's shortcut acts on a key; it lets go on focus
// loss, and the server ends it when the window goes or the program ends.
#include "platform/key_stream.h"
#include "platform/platform.h"
#include "platform/x11/event_state.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>

#include <array>

namespace platform {
namespace {

constexpr int kEvdevToX = 8;
constexpr unsigned kKeycodes = 256;

KeyTracking tracking;
int raw_opcode = -1;  // XInputExtension's major opcode once raw events are selected
bool focused = false;
bool pointer_inside = false;      // the pointer is in one of our windows
bool focus_follows_pointer = false;
bool grabbed = false;
std::array<Time, kKeycodes> released{};  // time of each keycode's latest release
Time latest_time = 0;                    // of the latest key event

int evdev_of(unsigned keycode) { return static_cast<int>(keycode) - kEvdevToX; }

KeyEvent key_event(KeyEventKind kind, unsigned keycode, Time time, KeySource source = KeySource::core) {
  KeyEvent event{kind, evdev_of(keycode), keycode, static_cast<uint32_t>(time)};
  event.source = source;
  return event;
}

// Selects the raw key events of the master keyboards on the root window and
// gives XInputExtension's opcode; -1 when the server has no XInput2 2.1.
int select_raw_events(Display* display) {
  int opcode = 0, first_event = 0, first_error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &first_event, &first_error)) return -1;
  int major = 2, minor = 1;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) return -1;
  unsigned char mask[XIMaskLen(XI_RawKeyRelease)] = {};
  XISetMask(mask, XI_RawKeyPress);
  XISetMask(mask, XI_RawKeyRelease);
  XIEventMask selection{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
  return XISelectEvents(display, DefaultRootWindow(display), &selection, 1) == Success ? opcode : -1;
}

void grab_keyboard(const XFocusChangeEvent& change) {
  if (!tracking.grab || grabbed || change.mode == NotifyGrab) return;
  grabbed = XGrabKeyboard(change.display, change.window, True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
            GrabSuccess;
}

void ungrab_keyboard(Display* display) {
  if (!grabbed) return;
  XUngrabKeyboard(display, CurrentTime);
  grabbed = false;
}

bool focus_is_pointer_root(Display* display) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == PointerRoot;
}

void follow_focus(const XFocusChangeEvent& change) {
  if (change.detail == NotifyPointer) {
    focus_follows_pointer = change.type == FocusIn;
  } else if (change.type == FocusIn) {
    focused = true;
    grab_keyboard(change);
  } else if (change.mode != NotifyGrab && change.detail != NotifyInferior) {
    focused = false;
    focus_follows_pointer = focus_is_pointer_root(change.display);
    ungrab_keyboard(change.display);
  }
}

void follow_crossing(const XCrossingEvent& crossing) {
  if (crossing.mode != NotifyNormal || crossing.detail == NotifyInferior) return;
  pointer_inside = crossing.type == EnterNotify;
  if (pointer_inside) focus_follows_pointer = focus_is_pointer_root(crossing.display);
}

// The press that FLTK will take with this release, when it is queued already.
bool repeat_queued_behind(const XKeyEvent& release) {
  if (XPending(release.display) == 0) return false;
  XEvent next;
  XPeekEvent(release.display, &next);
  return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

// With raw events: a core press at `time` of a key the record holds since
// another time is an auto-repeat.
void follow_core_repeat(unsigned keycode, Time time) {
  const int evdev = evdev_of(keycode);
  if (key_record().held(evdev) && key_record().down_time(evdev) != static_cast<uint32_t>(time))
    feed_key_event(key_event(KeyEventKind::repeat, keycode, time));
}

void follow_press(const XKeyEvent& press) {
  if (raw_opcode >= 0) {
    follow_core_repeat(press.keycode, press.time);
    return;
  }
  const bool paired = released[press.keycode] == press.time && !key_held(evdev_of(press.keycode));
  feed_key_event(key_event(paired ? KeyEventKind::repeat : KeyEventKind::down, press.keycode, press.time));
}

void follow_release(const XKeyEvent& release) {
  const bool repeat = repeat_queued_behind(release);
  if (raw_opcode >= 0) {
    if (repeat) follow_core_repeat(release.keycode, release.time);
    return;
  }
  if (repeat) {
    feed_key_event(key_event(KeyEventKind::repeat, release.keycode, release.time));
    return;
  }
  released[release.keycode] = release.time;
  feed_key_event(key_event(KeyEventKind::up, release.keycode, release.time));
}

void follow_raw_event(XGenericEventCookie* cookie) {
  if (cookie->extension != raw_opcode || (cookie->evtype != XI_RawKeyPress && cookie->evtype != XI_RawKeyRelease))
    return;
  if (!XGetEventData(cookie->display, cookie)) return;
  const XIRawEvent* raw = static_cast<const XIRawEvent*>(cookie->data);
  const unsigned keycode = static_cast<unsigned>(raw->detail);
  if (keycode < kKeycodes) {
    latest_time = raw->time;
    const KeyEventKind kind = cookie->evtype == XI_RawKeyPress ? KeyEventKind::down : KeyEventKind::up;
    feed_key_event(key_event(kind, keycode, raw->time, KeySource::raw));
  }
  XFreeEventData(cookie->display, cookie);
}

void follow_keymap(const XKeymapEvent& keymap) {
  pass_releases(key_record().release_where(static_cast<uint32_t>(latest_time), [&](const KeyEvent& down) {
    if (down.source == KeySource::device) return false;
    const unsigned keycode = static_cast<unsigned>(down.evdev + kEvdevToX);
    return keycode >= kKeycodes || ((keymap.key_vector[keycode / 8] >> (keycode % 8)) & 1) == 0;
  }));
}

int follow_events(void* native_event, void*) {
  XEvent* event = static_cast<XEvent*>(native_event);
  follow_event_state(*event);
  switch (event->type) {
    case FocusIn:
    case FocusOut:
      follow_focus(event->xfocus);
      break;
    case EnterNotify:
    case LeaveNotify:
      follow_crossing(event->xcrossing);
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
    case GenericEvent:
      follow_raw_event(&event->xcookie);
      break;
    default:
      break;
  }
  return 0;  // FLTK handles every event as usual
}

}  // namespace

bool keyboard_focused() { return focused || (focus_follows_pointer && pointer_inside); }

void start_key_tracking(const KeyTracking& how) {
  static bool started = false;
  tracking = how;
  fl_open_display();
  raw_opcode = how.raw_events ? select_raw_events(fl_display) : -1;
  if (!started) Fl::add_system_handler(follow_events, nullptr);
  started = true;
}

KeySource key_stream_source() {
  return key_record().leader().value_or(raw_opcode >= 0 ? KeySource::raw : KeySource::core);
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
