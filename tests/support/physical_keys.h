// For tests that name keys by their FLTK key codes: the physical keys of a
// standard US PC keyboard, each FLTK key code and the evdev code (Linux input
// event code) of the one key it stands for. Each FLTK
// code names exactly one key (both Meta codes are the Super keys, FL_KP + '.'
// the keypad decimal key) and no two codes share a key, whatever the layout.
// X11 keycodes are evdev + 8; Windows scan codes map onto evdev codes.
#ifndef TESTS_SUPPORT_PHYSICAL_KEYS_H
#define TESTS_SUPPORT_PHYSICAL_KEYS_H

#include <FL/Enumerations.H>

namespace test_keys {

struct PhysicalKey {
  int fltk_code;
  int evdev;
};

// One row per key, in evdev order.
inline constexpr PhysicalKey kPhysicalKeys[] = {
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

// The evdev code of the key that the FLTK key code stands for, or 0 when it
// names none of the keys above (any int is accepted).
inline int evdev_code(int fltk_code) {
  for (const PhysicalKey& key : kPhysicalKeys) {
    if (key.fltk_code == fltk_code) return key.evdev;
  }
  return 0;
}

}  // namespace test_keys

#endif
