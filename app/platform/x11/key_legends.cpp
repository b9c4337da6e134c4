// Key legends from the X server's keymap: the keysym of a keycode at shift
// level 1 in the keyboard group in use (a letter's capital where Shift gives
// it), as UTF-8. The keymap is fetched afresh whenever the server reports a
// new one (setxkbmap, a new keyboard) and the group is followed through XKB
// state events, so a layout switch relabels too.
#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

#include <iterator>

namespace platform {
namespace {

constexpr int kEvdevToX = 8;

// Dead keys type nothing by themselves; they are shown as their accent.
struct DeadKey {
  KeySym keysym;
  const char* accent;
};
constexpr DeadKey kDeadKeys[] = {
    {0xfe50, "`"},          {0xfe51, "\xc2\xb4"}, {0xfe52, "^"},          {0xfe53, "~"},
    {0xfe54, "\xc2\xaf"},   {0xfe55, "\xcb\x98"}, {0xfe56, "\xcb\x99"},   {0xfe57, "\xc2\xa8"},
    {0xfe58, "\xc2\xb0"},   {0xfe59, "\xcb\x9d"}, {0xfe5a, "\xcb\x87"},   {0xfe5b, "\xc2\xb8"},
    {0xfe5c, "\xcb\x9b"},
};

struct Keymap {
  XkbDescPtr desc = nullptr;
  int group = 0;
  int event_base = -1;
  void (*changed)(void*) = nullptr;
  void* data = nullptr;
};
Keymap keymap;

Display* display() {
  fl_open_display();
  return fl_display;
}

void fetch_keymap(Display* d) {
  if (keymap.desc != nullptr) XkbFreeKeyboard(keymap.desc, XkbAllComponentsMask, True);
  keymap.desc = XkbGetMap(d, XkbAllClientInfoMask, XkbUseCoreKbd);
  XkbStateRec state{};
  if (XkbGetState(d, XkbUseCoreKbd, &state) == Success) keymap.group = state.group;
}

// A new keymap or another group: the legends change.
int follow_keymap(void* native_event, void*) {
  const XEvent* event = static_cast<const XEvent*>(native_event);
  if (keymap.event_base < 0 || event->type != keymap.event_base) return 0;
  const XkbEvent& xkb = *reinterpret_cast<const XkbEvent*>(event);
  if (xkb.any.xkb_type == XkbNewKeyboardNotify || xkb.any.xkb_type == XkbMapNotify) {
    fetch_keymap(xkb.any.display);
  } else if (xkb.any.xkb_type == XkbStateNotify && xkb.state.group != keymap.group) {
    keymap.group = xkb.state.group;
  } else {
    return 0;
  }
  if (keymap.changed != nullptr) keymap.changed(keymap.data);
  return 0;
}

bool start_following(Display* d) {
  if (keymap.event_base >= 0) return true;
  int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &keymap.event_base, &error_base, &major, &minor)) return false;
  XkbSelectEvents(d, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                  XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
  Fl::add_system_handler(follow_keymap, nullptr);
  fetch_keymap(d);
  return true;
}

// Letters whose Shift level is their capital show the capital, as printed
// legends do; other keys (French é, German ß) show what they type.
KeySym shown_keysym(KeySym plain, KeySym shifted) {
  KeySym lower = 0, upper = 0;
  XConvertCase(plain, &lower, &upper);
  return upper != plain && shifted == upper ? upper : plain;
}

std::string utf8_of(KeySym keysym) {
  for (const DeadKey& dead : kDeadKeys)
    if (dead.keysym == keysym) return dead.accent;
  char text[16] = {};
  const int size = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), text, sizeof text);
  if (size <= 1) return std::string();  // no character, or one that does not fit
  const unsigned char first = static_cast<unsigned char>(text[0]);
  if (size == 2 && (first < 0x20 || first == 0x7f)) return std::string();  // a control character
  return text;
}

}  // namespace

std::string key_legend(int evdev) {
  Display* d = display();
  if (d == nullptr || !start_following(d) || keymap.desc == nullptr) return std::string();
  const int keycode = evdev + kEvdevToX;
  if (evdev <= 0 || keycode < keymap.desc->min_key_code || keycode > keymap.desc->max_key_code)
    return std::string();
  const KeyCode code = static_cast<KeyCode>(keycode);
  const int groups = XkbKeyNumGroups(keymap.desc, code);
  if (groups == 0) return std::string();
  const int group = keymap.group < groups ? keymap.group : 0;
  const KeySym shifted = XkbKeyGroupWidth(keymap.desc, code, group) > 1 ? XkbKeySymEntry(keymap.desc, code, 1, group) : 0;
  return utf8_of(shown_keysym(XkbKeySymEntry(keymap.desc, code, 0, group), shifted));
}

void on_keyboard_layout_change(void (*changed)(void*), void* data) {
  keymap.changed = changed;
  keymap.data = data;
  if (Display* d = display()) start_following(d);
}

}  // namespace platform
