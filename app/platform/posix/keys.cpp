// Physical keys and event state on X11.
//
// FLTK answers Fl::event_key(code) through the keysym's first keycode, which
// on common keymaps puts Meta on the Alt keys and the keypad decimal and Help
// codes on other keys, and its Fl::event_state() is the X state from before
// the event. Here every FLTK key code maps to one fixed physical key (evdev
// code of a standard US PC keyboard; X keycode = evdev + 8) read from FLTK's
// key vector, and the modifier/lock bits are re-read from the server after
// each key event.
#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>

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

int follow_events(void* native_event, void*) {
  const XEvent* event = static_cast<const XEvent*>(native_event);
  switch (event->type) {
    case KeyPress:
    case KeyRelease: {
      XkbStateRec state{};
      mods_after_key_event =
          XkbGetState(event->xkey.display, XkbUseCoreKbd, &state) == Success
              ? state.compat_state
              : -1;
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
  const int state = Fl::event_state();
  if (mods_after_key_event < 0) return state;
  constexpr int kModifierBits = 0xff << 16;
  return (state & ~kModifierBits) | (mods_after_key_event << 16);
}

}  // namespace platform
