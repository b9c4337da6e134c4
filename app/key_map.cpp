// The indicator table of the keyboard window and the key roles' colours.
#include "key_map.h"

// Constant data that sets the indicators out as a four by four grid, stepped 40 pixels across and
// 20 down so that neighbours touch, and gives each key role a fixed colour.
const IndicatorSpec kIndicators[kIndicatorCount] = {
    {"shift ", 765, 15, FL_SHIFT},      {"lock ", 805, 15, FL_CAPS_LOCK},
    {"ctrl", 845, 15, FL_CTRL},         {"alt", 885, 15, FL_ALT},
    {"num", 765, 35, FL_NUM_LOCK},      {"spc", 805, 35, 0x20},
    {"meta ", 845, 35, FL_META},        {"sclk", 885, 35, FL_SCROLL_LOCK},
    {"m.b1", 765, 55, FL_BUTTON1},      {"m.b2", 805, 55, FL_BUTTON2},
    {"m.b3", 845, 55, FL_BUTTON3},      {"whl", 885, 55, 0x800},
    {"u1", 765, 75, 0x1000},            {"u2", 805, 75, 0x2000},
    {"u3", 845, 75, 0x4000},            {"u4", 885, 75, 0x8000},
};

Fl_Color role_colour(KeyRole role) {
  switch (role) {
    case KeyRole::blue:
      return 0x333366ff;
    case KeyRole::red:
      return 0xaa3333ff;
    case KeyRole::grey:
      break;
  }
  // Grey ends here, and so would a value outside the enumeration.
  return 0;
}
