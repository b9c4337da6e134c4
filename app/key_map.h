// The keyboard picture as data: one row per key button and per event-state
// indicator, in the order the window creates them.
#ifndef TASTOMAT_KEY_MAP_H
#define TASTOMAT_KEY_MAP_H

#include <FL/Enumerations.H>

#include <cstddef>

// A key button. `code` is the FLTK key code the button follows; 0 means the
// first character of the label. `colour` 0 stands for the window's key colour.
struct KeySpec {
  const char* label;
  int x, y, w, h;
  int code;
  int label_size;
  Fl_Color colour;
};

// An event-state indicator (40x20): it lights while Fl::event_state() has a
// bit of `mask` set.
struct IndicatorSpec {
  const char* label;
  int x, y;
  int mask;
};

constexpr size_t kKeyCount = 106;
constexpr size_t kIndicatorCount = 16;
// Keys [0, kKeysBeforeIndicators) are created before the indicator panel, the
// rest (the top row of the numeric pad) after it.
constexpr size_t kKeysBeforeIndicators = 104;

extern const KeySpec kKeys[kKeyCount];
extern const IndicatorSpec kIndicators[kIndicatorCount];

// The key code a key button follows: its argument, or, when that is 0, the
// first label character widened from a signed char.
int key_code_of(long argument, const char* label);

#endif
