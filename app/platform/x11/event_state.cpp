// Event state on X11.
//
// FLTK's Fl::event_state() is the X state from before the event; here the
// modifier/lock bits are re-read from the server after each key event.
//
// Scroll Lock: FLTK reports X's Mod5 as FL_SCROLL_LOCK, but on common keymaps
// Mod5 is AltGr (ISO level 3) and the Scroll Lock key locks no modifier, so
// the server's "Scroll Lock" indicator never lights. When the keymap drives
// that indicator from a modifier it is the toggle; otherwise the toggle is
// kept here, starting from the indicator's state and flipped by every fresh
// press (not an auto-repeat) of the Scroll Lock key. Either way FL_SCROLL_LOCK
// shows the toggle and never Mod5.
#include "platform/x11/event_state.h"

#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace platform {
namespace {

// Modifier and lock bits (X's low 8 state bits) after the latest key event,
// or -1 when the latest event that carries a state was not a key event.
int mods_after_key_event = -1;

struct ScrollLock {
  bool seeded = false;
  bool on = false;
  bool key_down = false;  // the Scroll Lock key is held (auto-repeat included)
  Time last_release = 0;  // X time of its latest release
};
ScrollLock scroll_lock;

struct ScrollIndicator {
  bool lit;
  bool driven_by_modifiers;  // the keymap lights it from a (locked) modifier
};

bool read_scroll_indicator(Display* display, ScrollIndicator* indicator) {
  static const Atom name = XInternAtom(display, "Scroll Lock", False);
  Bool lit = False;
  XkbIndicatorMapRec map{};
  if (!XkbGetNamedIndicator(display, name, nullptr, &lit, &map, nullptr)) return false;
  indicator->lit = lit != False;
  indicator->driven_by_modifiers = map.which_mods != 0 && map.mods.mask != 0;
  return true;
}

void seed_scroll_lock(Display* display) {
  if (scroll_lock.seeded) return;
  scroll_lock.seeded = true;
  ScrollIndicator indicator{};
  if (read_scroll_indicator(display, &indicator)) scroll_lock.on = indicator.lit;
}

// X auto-repeats a held key as further presses, each right after a release
// with the same time (or, with detectable auto-repeat, without releases); only
// a press of a key that is up and was not released at that very time counts.
void follow_scroll_lock(const XKeyEvent& key) {
  const bool scroll_key =
      XkbKeycodeToKeysym(key.display, static_cast<KeyCode>(key.keycode), 0, 0) == XK_Scroll_Lock;
  const bool fresh_press = scroll_key && key.type == KeyPress && !scroll_lock.key_down &&
                           key.time != scroll_lock.last_release;
  if (scroll_key) {
    scroll_lock.key_down = key.type == KeyPress;
    if (key.type == KeyRelease) scroll_lock.last_release = key.time;
  }
  ScrollIndicator indicator{};
  if (read_scroll_indicator(key.display, &indicator) && indicator.driven_by_modifiers) {
    scroll_lock.on = indicator.lit;
  } else if (fresh_press) {
    scroll_lock.on = !scroll_lock.on;
  }
}

}  // namespace

void follow_event_state(const XEvent& event) {
  seed_scroll_lock(event.xany.display);
  switch (event.type) {
    case KeyPress:
    case KeyRelease: {
      XkbStateRec state{};
      mods_after_key_event =
          XkbGetState(event.xkey.display, XkbUseCoreKbd, &state) == Success ? state.compat_state : -1;
      follow_scroll_lock(event.xkey);
      break;
    }
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
      mods_after_key_event = -1;
      break;
    default:
      break;
  }
}

int event_state() {
  int state = Fl::event_state();
  if (mods_after_key_event >= 0) {
    constexpr int kModifierBits = 0xff << 16;
    state = (state & ~kModifierBits) | (mods_after_key_event << 16);
  }
  state &= ~FL_SCROLL_LOCK;
  return scroll_lock.on ? state | FL_SCROLL_LOCK : state;
}

}  // namespace platform
