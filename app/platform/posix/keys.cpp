// Physical keys and event state on X11.
//
// FLTK answers Fl::event_key(code) through the keysym's first keycode, which
// on common keymaps puts Meta on the Alt keys and the keypad decimal and Help
// codes on other keys, and its Fl::event_state() is the X state from before
// the event. Here every FLTK key code maps to one fixed physical key (evdev
// code of a standard US PC keyboard; X keycode = evdev + 8) read from FLTK's
// key vector, and the modifier/lock bits are re-read from the server after
// each key event.
//
// Scroll Lock: FLTK reports X's Mod5 as FL_SCROLL_LOCK, but on common keymaps
// Mod5 is AltGr (ISO level 3) and the Scroll Lock key locks no modifier, so
// the server's "Scroll Lock" indicator never lights. When the keymap drives
// that indicator from a modifier it is the toggle; otherwise the toggle is
// kept here, starting from the indicator's state and flipped by every fresh
// press (not an auto-repeat) of the Scroll Lock key. Either way FL_SCROLL_LOCK
// shows the toggle and never Mod5.
#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>
#include <cstdint>

// FLTK's record of held X keycodes, one bit per keycode, updated by every key
// event it handles.
extern char fl_key_vector[32];

namespace platform {
namespace {

struct PhysicalKey {
  int fltk_code;
  int evdev;
};

constexpr PhysicalKey kPhysicalKeys[] = {
    {FL_Escape, 1},       {'1', 2},           {'2', 3},            {'3', 4},
    {'4', 5},             {'5', 6},           {'6', 7},            {'7', 8},
    {'8', 9},             {'9', 10},          {'0', 11},           {'-', 12},
    {'=', 13},            {FL_BackSpace, 14}, {FL_Tab, 15},        {'Q', 16},
    {'W', 17},            {'E', 18},          {'R', 19},           {'T', 20},
    {'Y', 21},            {'U', 22},          {'I', 23},           {'O', 24},
    {'P', 25},            {'[', 26},          {']', 27},           {FL_Enter, 28},
    {FL_Control_L, 29},   {'A', 30},          {'S', 31},           {'D', 32},
    {'F', 33},            {'G', 34},          {'H', 35},           {'J', 36},
    {'K', 37},            {'L', 38},          {';', 39},           {'\'', 40},
    {'`', 41},            {FL_Shift_L, 42},   {'\\', 43},          {'Z', 44},
    {'X', 45},            {'C', 46},          {'V', 47},           {'B', 48},
    {'N', 49},            {'M', 50},          {',', 51},           {'.', 52},
    {'/', 53},            {FL_Shift_R, 54},   {FL_KP + '*', 55},   {FL_Alt_L, 56},
    {' ', 57},            {FL_Caps_Lock, 58}, {FL_F + 1, 59},      {FL_F + 2, 60},
    {FL_F + 3, 61},       {FL_F + 4, 62},     {FL_F + 5, 63},      {FL_F + 6, 64},
    {FL_F + 7, 65},       {FL_F + 8, 66},     {FL_F + 9, 67},      {FL_F + 10, 68},
    {FL_Num_Lock, 69},    {FL_Scroll_Lock, 70}, {FL_KP + '7', 71}, {FL_KP + '8', 72},
    {FL_KP + '9', 73},    {FL_KP + '-', 74},  {FL_KP + '4', 75},   {FL_KP + '5', 76},
    {FL_KP + '6', 77},    {FL_KP + '+', 78},  {FL_KP + '1', 79},   {FL_KP + '2', 80},
    {FL_KP + '3', 81},    {FL_KP + '0', 82},  {FL_KP + '.', 83},   {FL_F + 11, 87},
    {FL_F + 12, 88},      {FL_KP_Enter, 96},  {FL_Control_R, 97},  {FL_KP + '/', 98},
    {FL_Print, 99},       {FL_Alt_R, 100},    {FL_Home, 102},      {FL_Up, 103},
    {FL_Page_Up, 104},    {FL_Left, 105},     {FL_Right, 106},     {FL_End, 107},
    {FL_Down, 108},       {FL_Page_Down, 109}, {FL_Insert, 110},   {FL_Delete, 111},
    {FL_KP + '=', 117},   {FL_Pause, 119},    {FL_Meta_L, 125},    {FL_Meta_R, 126},
    {FL_Menu, 127},       {FL_Help, 138},
};

constexpr int kEvdevToX = 8;

// X keycode of every FLTK key code below 0x10000 (0: not a known key).
const std::array<uint8_t, 0x10000>& keycode_table() {
  static const std::array<uint8_t, 0x10000> table = [] {
    std::array<uint8_t, 0x10000> t{};
    for (const PhysicalKey& key : kPhysicalKeys)
      t[static_cast<size_t>(key.fltk_code)] = static_cast<uint8_t>(key.evdev + kEvdevToX);
    return t;
  }();
  return table;
}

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

int follow_events(void* native_event, void*) {
  const XEvent* event = static_cast<const XEvent*>(native_event);
  seed_scroll_lock(event->xany.display);
  switch (event->type) {
    case KeyPress:
    case KeyRelease: {
      XkbStateRec state{};
      mods_after_key_event =
          XkbGetState(event->xkey.display, XkbUseCoreKbd, &state) == Success
              ? state.compat_state
              : -1;
      follow_scroll_lock(event->xkey);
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
  return 0;  // FLTK handles every event as usual
}

}  // namespace

void start_key_tracking() { Fl::add_system_handler(follow_events, nullptr); }

bool key_held(int code) {
  if (code < 0 || code >= 0x10000) return false;
  const int keycode = keycode_table()[static_cast<size_t>(code)];
  if (keycode == 0) return Fl::event_key(code) != 0;
  return (fl_key_vector[keycode / 8] & (1 << (keycode % 8))) != 0;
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
