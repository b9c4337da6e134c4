// The event-state indicator panel as data, one row per indicator in the order
// the window creates them, the colours of the key roles, and the key code a
// key button follows.
#ifndef TASTOMAT_KEY_MAP_H
#define TASTOMAT_KEY_MAP_H

#include "layout.h"

#include <FL/Enumerations.H>

#include <cstddef>

// An event-state indicator (40x20): it lights while Fl::event_state() has a
// bit of `mask` set.
struct IndicatorSpec {
  const char* label;
  int x, y;
  int mask;
};

constexpr size_t kIndicatorCount = 16;

// Positions are those of the default window (940 wide); a wider or narrower
// window moves the panel with its right edge.
extern const IndicatorSpec kIndicators[kIndicatorCount];

// The colour of a key role as style_key takes it (0 for grey: the window's key
// colour).
Fl_Color role_colour(KeyRole role);

#endif
