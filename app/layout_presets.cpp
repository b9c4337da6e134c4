// The preset layouts as rows. Positions are in key units from the keyboard's
// top-left corner: the function row at y 0, the digit row at 1.5, one unit
// per row below it. The presets other than spec are made of blocks placed as
// on a full-size board with a 15-unit main block (navigation keys from 15.5,
// keypad from 19); a 60 % board moves its rows up to the top. Spec shares two
// of the main block's rows.
#include "layout_presets.h"

#include <iterator>

namespace {

constexpr KeyRole grey = KeyRole::grey;
constexpr KeyRole blue = KeyRole::blue;
constexpr KeyRole red = KeyRole::red;

// The 106-key picture the tester has always shown: a full-size board with
// Help and keypad "=" in the keypad's top row, a one-row Enter and a long
// left Shift. Help and keypad "=" come last, after the indicator panel. Its
// ` to = and its Z to / are the standard blocks' (kDigitRow, kShiftRow); the
// rest is its own, in three runs around them.

// Escape, F1 to F12, Print Screen, Scroll Lock and Pause.
const LayoutRow kSpecTop[] = {
    {"KEY_ESC", "ESC", 0, 0, 1, 1, red, 14},
    {"KEY_F1", "F1", 1.75, 0, 1, 1, grey, 14},
    {"KEY_F2", "F2", 2.75, 0, 1, 1, grey, 14},
    {"KEY_F3", "F3", 3.75, 0, 1, 1, grey, 14},
    {"KEY_F4", "F4", 4.75, 0, 1, 1, grey, 14},
    {"KEY_F5", "F5", 6.25, 0, 1, 1, grey, 14},
    {"KEY_F6", "F6", 7.25, 0, 1, 1, grey, 14},
    {"KEY_F7", "F7", 8.25, 0, 1, 1, grey, 14},
    {"KEY_F8", "F8", 9.25, 0, 1, 1, grey, 14},
    {"KEY_F9", "F9", 10.75, 0, 1, 1, grey, 14},
    {"KEY_F10", "F10", 11.75, 0, 1, 1, grey, 14},
    {"KEY_F11", "F11", 12.75, 0, 1, 1, grey, 14},
    {"KEY_F12", "F12", 13.75, 0, 1, 1, grey, 14},
    {"KEY_SYSRQ", "PrtSc", 15.25, 0, 1, 1, blue, 10},
    {"KEY_SCROLLLOCK", "ScrLk", 16.25, 0, 1, 1, blue, 10},
    {"KEY_PAUSE", "Pause", 17.25, 0, 1, 1, blue, 10},
};

// Backspace to left Shift, each row with its navigation and keypad keys.
const LayoutRow kSpecMiddle[] = {
    {"KEY_BACKSPACE", "@4-->", 13, 1.5, 1.75, 1, red, 20},
    {"KEY_INSERT", "Ins", 15.25, 1.5, 1, 1, blue, 10},
    {"KEY_HOME", "Home", 16.25, 1.5, 1, 1, blue, 10},
    {"KEY_PAGEUP", "PgUp", 17.25, 1.5, 1, 1, blue, 10},
    {"KEY_NUMLOCK", "Num", 18.75, 1.5, 1, 1, blue, 10},
    {"KEY_KPSLASH", "/", 19.75, 1.5, 1, 1, blue, 16},
    {"KEY_KPASTERISK", "*", 20.75, 1.5, 1, 1, blue, 16},
    {"KEY_KPMINUS", "-", 21.75, 1.5, 1, 1, blue, 16},
    {"KEY_TAB", "Tab", 0, 2.5, 1.35, 1, blue, 10},
    {"KEY_Q", "Q", 1.35, 2.5, 1, 1, grey, 14},
    {"KEY_W", "W", 2.35, 2.5, 1, 1, grey, 14},
    {"KEY_E", "E", 3.35, 2.5, 1, 1, grey, 14},
    {"KEY_R", "R", 4.35, 2.5, 1, 1, grey, 14},
    {"KEY_T", "T", 5.35, 2.5, 1, 1, grey, 14},
    {"KEY_Y", "Y", 6.35, 2.5, 1, 1, grey, 14},
    {"KEY_U", "U", 7.35, 2.5, 1, 1, grey, 14},
    {"KEY_I", "I", 8.35, 2.5, 1, 1, grey, 14},
    {"KEY_O", "O", 9.35, 2.5, 1, 1, grey, 14},
    {"KEY_P", "P", 10.35, 2.5, 1, 1, grey, 14},
    {"KEY_LEFTBRACE", "[", 11.35, 2.5, 1, 1, grey, 14},
    {"KEY_RIGHTBRACE", "]", 12.35, 2.5, 1, 1, grey, 14},
    {"KEY_BACKSLASH", "\\", 13.35, 2.5, 1.4, 1, blue, 14},
    {"KEY_DELETE", "Del ", 15.25, 2.5, 1, 1, blue, 10},
    {"KEY_END", "End ", 16.25, 2.5, 1, 1, blue, 10},
    {"KEY_PAGEDOWN", "PgDn ", 17.25, 2.5, 1, 1, blue, 10},
    {"KEY_KP7", "7", 18.75, 2.5, 1, 1, grey, 14},
    {"KEY_KP8", "8", 19.75, 2.5, 1, 1, grey, 14},
    {"KEY_KP9", "9", 20.75, 2.5, 1, 1, grey, 14},
    {"KEY_KPPLUS", "+", 21.75, 2.5, 1, 2, blue, 16},
    {"KEY_CAPSLOCK", "CapsLk", 0, 3.5, 1.8, 1, blue, 10},
    {"KEY_A", "A", 1.8, 3.5, 1, 1, grey, 14},
    {"KEY_S", "S", 2.8, 3.5, 1, 1, grey, 14},
    {"KEY_D", "D", 3.8, 3.5, 1, 1, grey, 14},
    {"KEY_F", "F", 4.8, 3.5, 1, 1, grey, 14},
    {"KEY_G", "G", 5.8, 3.5, 1, 1, grey, 14},
    {"KEY_H", "H", 6.8, 3.5, 1, 1, grey, 14},
    {"KEY_J", "J", 7.8, 3.5, 1, 1, grey, 14},
    {"KEY_K", "K", 8.8, 3.5, 1, 1, grey, 14},
    {"KEY_L", "L", 9.8, 3.5, 1, 1, grey, 14},
    {"KEY_SEMICOLON", ";", 10.8, 3.5, 1, 1, grey, 14},
    {"KEY_APOSTROPHE", "'", 11.8, 3.5, 1, 1, grey, 14},
    {"KEY_ENTER", "Enter", 12.8, 3.5, 1.95, 1, blue, 10},
    {"KEY_KP4", "4", 18.75, 3.5, 1, 1, grey, 14},
    {"KEY_KP5", "5", 19.75, 3.5, 1, 1, grey, 14},
    {"KEY_KP6", "6", 20.75, 3.5, 1, 1, grey, 14},
    {"KEY_LEFTSHIFT", "Shift", 0, 4.5, 2.25, 1, blue, 10},
};

// Right Shift to the end: the last two rows, then Help and keypad "=".
const LayoutRow kSpecBottom[] = {
    {"KEY_RIGHTSHIFT", "Shift", 12.25, 4.5, 2.5, 1, blue, 10},
    {"KEY_UP", "@8->", 16.25, 4.5, 1, 1, grey, 14},
    {"KEY_KP1", "1", 18.75, 4.5, 1, 1, grey, 14},
    {"KEY_KP2", "2", 19.75, 4.5, 1, 1, grey, 14},
    {"KEY_KP3", "3", 20.75, 4.5, 1, 1, grey, 14},
    {"KEY_KPENTER", "@returnarrow", 21.75, 4.5, 1, 2, blue, 16},
    {"KEY_LEFTCTRL", "Ctrl", 0, 5.5, 1.5, 1, blue, 10},
    {"KEY_LEFTMETA", "Meta ", 1.5, 5.5, 1.5, 1, blue, 10},
    {"KEY_LEFTALT", "Alt ", 3, 5.5, 1.5, 1, blue, 10},
    {"KEY_SPACE", " ", 4.5, 5.5, 4.25, 1, grey, 10},
    {"KEY_RIGHTALT", "Alt ", 8.75, 5.5, 1.5, 1, blue, 10},
    {"KEY_RIGHTMETA", "Meta ", 10.25, 5.5, 1.5, 1, blue, 10},
    {"KEY_COMPOSE", "Menu ", 11.75, 5.5, 1.5, 1, blue, 10},
    {"KEY_RIGHTCTRL", "Ctrl", 13.25, 5.5, 1.5, 1, blue, 10},
    {"KEY_LEFT", "@4->", 15.25, 5.5, 1, 1, grey, 14},
    {"KEY_DOWN", "@2->", 16.25, 5.5, 1, 1, grey, 14},
    {"KEY_RIGHT", "@6->", 17.25, 5.5, 1, 1, grey, 14},
    {"KEY_KP0", "0", 18.75, 5.5, 2, 1, grey, 14},
    {"KEY_KPDOT", ".", 20.75, 5.5, 1, 1, grey, 14},
    {"KEY_HELP", "Help", 18.75, 0, 1, 1, blue, 10},
    {"KEY_KPEQUAL", "=", 19.75, 0, 1, 1, blue, 14},
};

// The blocks of the standard boards, placed as on a full-size one.

// Escape and F1 to F12.
const LayoutRow kFunctionRow[] = {
    {"KEY_ESC", "ESC", 0, 0, 1, 1, red, 14},
    {"KEY_F1", "F1", 2, 0, 1, 1, grey, 14},
    {"KEY_F2", "F2", 3, 0, 1, 1, grey, 14},
    {"KEY_F3", "F3", 4, 0, 1, 1, grey, 14},
    {"KEY_F4", "F4", 5, 0, 1, 1, grey, 14},
    {"KEY_F5", "F5", 6.5, 0, 1, 1, grey, 14},
    {"KEY_F6", "F6", 7.5, 0, 1, 1, grey, 14},
    {"KEY_F7", "F7", 8.5, 0, 1, 1, grey, 14},
    {"KEY_F8", "F8", 9.5, 0, 1, 1, grey, 14},
    {"KEY_F9", "F9", 11, 0, 1, 1, grey, 14},
    {"KEY_F10", "F10", 12, 0, 1, 1, grey, 14},
    {"KEY_F11", "F11", 13, 0, 1, 1, grey, 14},
    {"KEY_F12", "F12", 14, 0, 1, 1, grey, 14},
};

// Print Screen, Scroll Lock, Pause, the six editing keys and the arrows.
const LayoutRow kNavigation[] = {
    {"KEY_SYSRQ", "PrtSc", 15.5, 0, 1, 1, blue, 10},
    {"KEY_SCROLLLOCK", "ScrLk", 16.5, 0, 1, 1, blue, 10},
    {"KEY_PAUSE", "Pause", 17.5, 0, 1, 1, blue, 10},
    {"KEY_INSERT", "Ins", 15.5, 1.5, 1, 1, blue, 10},
    {"KEY_HOME", "Home", 16.5, 1.5, 1, 1, blue, 10},
    {"KEY_PAGEUP", "PgUp", 17.5, 1.5, 1, 1, blue, 10},
    {"KEY_DELETE", "Del ", 15.5, 2.5, 1, 1, blue, 10},
    {"KEY_END", "End ", 16.5, 2.5, 1, 1, blue, 10},
    {"KEY_PAGEDOWN", "PgDn ", 17.5, 2.5, 1, 1, blue, 10},
    {"KEY_UP", "@8->", 16.5, 4.5, 1, 1, grey, 14},
    {"KEY_LEFT", "@4->", 15.5, 5.5, 1, 1, grey, 14},
    {"KEY_DOWN", "@2->", 16.5, 5.5, 1, 1, grey, 14},
    {"KEY_RIGHT", "@6->", 17.5, 5.5, 1, 1, grey, 14},
};

// The numeric keypad.
const LayoutRow kNumpad[] = {
    {"KEY_NUMLOCK", "Num", 19, 1.5, 1, 1, blue, 10},
    {"KEY_KPSLASH", "/", 20, 1.5, 1, 1, blue, 16},
    {"KEY_KPASTERISK", "*", 21, 1.5, 1, 1, blue, 16},
    {"KEY_KPMINUS", "-", 22, 1.5, 1, 1, blue, 16},
    {"KEY_KP7", "7", 19, 2.5, 1, 1, grey, 14},
    {"KEY_KP8", "8", 20, 2.5, 1, 1, grey, 14},
    {"KEY_KP9", "9", 21, 2.5, 1, 1, grey, 14},
    {"KEY_KPPLUS", "+", 22, 2.5, 1, 2, blue, 16},
    {"KEY_KP4", "4", 19, 3.5, 1, 1, grey, 14},
    {"KEY_KP5", "5", 20, 3.5, 1, 1, grey, 14},
    {"KEY_KP6", "6", 21, 3.5, 1, 1, grey, 14},
    {"KEY_KP1", "1", 19, 4.5, 1, 1, grey, 14},
    {"KEY_KP2", "2", 20, 4.5, 1, 1, grey, 14},
    {"KEY_KP3", "3", 21, 4.5, 1, 1, grey, 14},
    {"KEY_KPENTER", "@returnarrow", 22, 4.5, 1, 2, blue, 16},
    {"KEY_KP0", "0", 19, 5.5, 2, 1, grey, 14},
    {"KEY_KPDOT", ".", 21, 5.5, 1, 1, grey, 14},
};

// ` 1 to 0 - = and a two-unit Backspace.
const LayoutRow kDigitRow[] = {
    {"KEY_GRAVE", "`", 0, 1.5, 1, 1, grey, 14},
    {"KEY_1", "1", 1, 1.5, 1, 1, grey, 14},
    {"KEY_2", "2", 2, 1.5, 1, 1, grey, 14},
    {"KEY_3", "3", 3, 1.5, 1, 1, grey, 14},
    {"KEY_4", "4", 4, 1.5, 1, 1, grey, 14},
    {"KEY_5", "5", 5, 1.5, 1, 1, grey, 14},
    {"KEY_6", "6", 6, 1.5, 1, 1, grey, 14},
    {"KEY_7", "7", 7, 1.5, 1, 1, grey, 14},
    {"KEY_8", "8", 8, 1.5, 1, 1, grey, 14},
    {"KEY_9", "9", 9, 1.5, 1, 1, grey, 14},
    {"KEY_0", "0", 10, 1.5, 1, 1, grey, 14},
    {"KEY_MINUS", "-", 11, 1.5, 1, 1, grey, 14},
    {"KEY_EQUAL", "=", 12, 1.5, 1, 1, grey, 14},
    {"KEY_BACKSPACE", "@4-->", 13, 1.5, 2, 1, red, 20},
};

// Tab, Q to P, [ and ].
const LayoutRow kTabRow[] = {
    {"KEY_TAB", "Tab", 0, 2.5, 1.5, 1, blue, 10},
    {"KEY_Q", "Q", 1.5, 2.5, 1, 1, grey, 14},
    {"KEY_W", "W", 2.5, 2.5, 1, 1, grey, 14},
    {"KEY_E", "E", 3.5, 2.5, 1, 1, grey, 14},
    {"KEY_R", "R", 4.5, 2.5, 1, 1, grey, 14},
    {"KEY_T", "T", 5.5, 2.5, 1, 1, grey, 14},
    {"KEY_Y", "Y", 6.5, 2.5, 1, 1, grey, 14},
    {"KEY_U", "U", 7.5, 2.5, 1, 1, grey, 14},
    {"KEY_I", "I", 8.5, 2.5, 1, 1, grey, 14},
    {"KEY_O", "O", 9.5, 2.5, 1, 1, grey, 14},
    {"KEY_P", "P", 10.5, 2.5, 1, 1, grey, 14},
    {"KEY_LEFTBRACE", "[", 11.5, 2.5, 1, 1, grey, 14},
    {"KEY_RIGHTBRACE", "]", 12.5, 2.5, 1, 1, grey, 14},
};

// Caps Lock, A to L, ; and '.
const LayoutRow kCapsRow[] = {
    {"KEY_CAPSLOCK", "CapsLk", 0, 3.5, 1.75, 1, blue, 10},
    {"KEY_A", "A", 1.75, 3.5, 1, 1, grey, 14},
    {"KEY_S", "S", 2.75, 3.5, 1, 1, grey, 14},
    {"KEY_D", "D", 3.75, 3.5, 1, 1, grey, 14},
    {"KEY_F", "F", 4.75, 3.5, 1, 1, grey, 14},
    {"KEY_G", "G", 5.75, 3.5, 1, 1, grey, 14},
    {"KEY_H", "H", 6.75, 3.5, 1, 1, grey, 14},
    {"KEY_J", "J", 7.75, 3.5, 1, 1, grey, 14},
    {"KEY_K", "K", 8.75, 3.5, 1, 1, grey, 14},
    {"KEY_L", "L", 9.75, 3.5, 1, 1, grey, 14},
    {"KEY_SEMICOLON", ";", 10.75, 3.5, 1, 1, grey, 14},
    {"KEY_APOSTROPHE", "'", 11.75, 3.5, 1, 1, grey, 14},
};

// Z to /.
const LayoutRow kShiftRow[] = {
    {"KEY_Z", "Z", 2.25, 4.5, 1, 1, grey, 14},
    {"KEY_X", "X", 3.25, 4.5, 1, 1, grey, 14},
    {"KEY_C", "C", 4.25, 4.5, 1, 1, grey, 14},
    {"KEY_V", "V", 5.25, 4.5, 1, 1, grey, 14},
    {"KEY_B", "B", 6.25, 4.5, 1, 1, grey, 14},
    {"KEY_N", "N", 7.25, 4.5, 1, 1, grey, 14},
    {"KEY_M", "M", 8.25, 4.5, 1, 1, grey, 14},
    {"KEY_COMMA", ",", 9.25, 4.5, 1, 1, grey, 14},
    {"KEY_DOT", ".", 10.25, 4.5, 1, 1, grey, 14},
    {"KEY_SLASH", "/", 11.25, 4.5, 1, 1, grey, 14},
};

// Ctrl, Meta, Alt, a long space bar, Alt, Meta, Menu, Ctrl.
const LayoutRow kBottomRow[] = {
    {"KEY_LEFTCTRL", "Ctrl", 0, 5.5, 1.25, 1, blue, 10},
    {"KEY_LEFTMETA", "Meta ", 1.25, 5.5, 1.25, 1, blue, 10},
    {"KEY_LEFTALT", "Alt ", 2.5, 5.5, 1.25, 1, blue, 10},
    {"KEY_SPACE", " ", 3.75, 5.5, 6.25, 1, grey, 10},
    {"KEY_RIGHTALT", "Alt ", 10, 5.5, 1.25, 1, blue, 10},
    {"KEY_RIGHTMETA", "Meta ", 11.25, 5.5, 1.25, 1, blue, 10},
    {"KEY_COMPOSE", "Menu ", 12.5, 5.5, 1.25, 1, blue, 10},
    {"KEY_RIGHTCTRL", "Ctrl", 13.75, 5.5, 1.25, 1, blue, 10},
};

// Where ANSI boards differ: a wide \ above a one-row Enter, a long left Shift.
const LayoutRow kAnsiEnds[] = {
    {"KEY_BACKSLASH", "\\", 13.5, 2.5, 1.5, 1, blue, 14},
    {"KEY_ENTER", "Enter", 12.75, 3.5, 2.25, 1, blue, 10},
    {"KEY_LEFTSHIFT", "Shift", 0, 4.5, 2.25, 1, blue, 10},
    {"KEY_RIGHTSHIFT", "Shift", 12.25, 4.5, 2.75, 1, blue, 10},
};

// Where ISO boards differ: the two-row Enter, # left of it, a short left Shift and the key left of Z.
const LayoutRow kIsoEnds[] = {
    {"KEY_ENTER", "Enter", 13.5, 2.5, 1.5, 1, blue, 10, {13.75, 3.5, 1.25, 1}},
    {"KEY_BACKSLASH", "#", 12.75, 3.5, 1, 1, grey, 14},
    {"KEY_LEFTSHIFT", "Shift", 0, 4.5, 1.25, 1, blue, 10},
    {"KEY_102ND", "\\", 1.25, 4.5, 1, 1, grey, 14},
    {"KEY_RIGHTSHIFT", "Shift", 12.25, 4.5, 2.75, 1, blue, 10},
};

// Where JIS boards differ: Zenkaku/Hankaku, ^, Yen and a short Backspace; @ and [; : and ]; Ro and a short right Shift; Muhenkan, a short space bar, Henkan and Katakana/Hiragana.
const LayoutRow kJisKeys[] = {
    {"KEY_GRAVE", "Han\nZen", 0, 1.5, 1, 1, blue, 10},
    {"KEY_EQUAL", "^", 12, 1.5, 1, 1, grey, 14},
    {"KEY_YEN", "\xc2\xa5", 13, 1.5, 1, 1, grey, 14},
    {"KEY_BACKSPACE", "@4-->", 14, 1.5, 1, 1, red, 20},
    {"KEY_LEFTBRACE", "@@", 11.5, 2.5, 1, 1, grey, 14},
    {"KEY_RIGHTBRACE", "[", 12.5, 2.5, 1, 1, grey, 14},
    {"KEY_APOSTROPHE", ":", 11.75, 3.5, 1, 1, grey, 14},
    {"KEY_BACKSLASH", "]", 12.75, 3.5, 1, 1, grey, 14},
    {"KEY_RO", "\\", 12.25, 4.5, 1, 1, grey, 14},
    {"KEY_RIGHTSHIFT", "Shift", 13.25, 4.5, 1.75, 1, blue, 10},
    {"KEY_MUHENKAN", "Muhen", 3.75, 5.5, 1.25, 1, blue, 10},
    {"KEY_SPACE", " ", 5, 5.5, 2.5, 1, grey, 10},
    {"KEY_HENKAN", "Henkan", 7.5, 5.5, 1.25, 1, blue, 10},
    {"KEY_KATAKANAHIRAGANA", "Kana", 8.75, 5.5, 1.25, 1, blue, 10},
};


template <size_t N>
constexpr PresetPart whole(const LayoutRow (&rows)[N], double dy = 0) {
  return {rows, N, dy};
}

template <size_t N>
constexpr PresetPart slice(const LayoutRow (&rows)[N], size_t first, size_t count, double dy = 0) {
  return {rows + first, first + count <= N ? count : 0, dy};
}

constexpr double kUp = -1.5;  // a 60 % board's rows, moved to the top

const PresetPart kSpecParts[] = {
    whole(kSpecTop), slice(kDigitRow, 0, 13), whole(kSpecMiddle), whole(kShiftRow), whole(kSpecBottom),
};

const PresetPart kAnsi104[] = {
    whole(kFunctionRow), whole(kDigitRow),   whole(kTabRow),   whole(kCapsRow), whole(kShiftRow),
    whole(kBottomRow),   whole(kAnsiEnds),   whole(kNavigation), whole(kNumpad),
};
const PresetPart kIso105[] = {
    whole(kFunctionRow), whole(kDigitRow),   whole(kTabRow),   whole(kCapsRow), whole(kShiftRow),
    whole(kBottomRow),   whole(kIsoEnds),    whole(kNavigation), whole(kNumpad),
};
// JIS: the rows' shared keys, ISO's Enter, ANSI's left Shift and its own keys.
const PresetPart kJis109[] = {
    whole(kFunctionRow),       slice(kDigitRow, 1, 11),  slice(kTabRow, 0, 11), slice(kCapsRow, 0, 11),
    whole(kShiftRow),          slice(kBottomRow, 0, 3),  slice(kBottomRow, 4, 4), slice(kIsoEnds, 0, 1),
    slice(kAnsiEnds, 2, 1),    whole(kJisKeys),          whole(kNavigation),    whole(kNumpad),
};
const PresetPart kAnsi87[] = {
    whole(kFunctionRow), whole(kDigitRow), whole(kTabRow),     whole(kCapsRow), whole(kShiftRow),
    whole(kBottomRow),   whole(kAnsiEnds), whole(kNavigation),
};
const PresetPart kIso88[] = {
    whole(kFunctionRow), whole(kDigitRow), whole(kTabRow),     whole(kCapsRow), whole(kShiftRow),
    whole(kBottomRow),   whole(kIsoEnds),  whole(kNavigation),
};
// 60 %: Escape where ` is, the rows moved to the top.
const PresetPart kAnsi61[] = {
    slice(kFunctionRow, 0, 1), slice(kDigitRow, 1, 13, kUp), whole(kTabRow, kUp), whole(kCapsRow, kUp),
    whole(kShiftRow, kUp),     whole(kBottomRow, kUp),       whole(kAnsiEnds, kUp),
};
const PresetPart kIso62[] = {
    slice(kFunctionRow, 0, 1), slice(kDigitRow, 1, 13, kUp), whole(kTabRow, kUp), whole(kCapsRow, kUp),
    whole(kShiftRow, kUp),     whole(kBottomRow, kUp),       whole(kIsoEnds, kUp),
};

}  // namespace

constexpr size_t kAll = static_cast<size_t>(-1);

const PresetTable kPresets[] = {
    {"spec", kSpecParts, std::size(kSpecParts), 104},
    {"ansi104", kAnsi104, std::size(kAnsi104), kAll},
    {"iso105", kIso105, std::size(kIso105), kAll},
    {"jis109", kJis109, std::size(kJis109), kAll},
    {"ansi87", kAnsi87, std::size(kAnsi87), kAll},
    {"iso88", kIso88, std::size(kIso88), kAll},
    {"ansi61", kAnsi61, std::size(kAnsi61), kAll},
    {"iso62", kIso62, std::size(kIso62), kAll},
};
const size_t kPresetCount = std::size(kPresets);
