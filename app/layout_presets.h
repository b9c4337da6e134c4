// The preset tables. A preset is made of parts, each a run of rows of a block
// of keys (a row of the main block, the keypad, ...) shifted down by `dy` key
// units; its keys are the parts' rows in order, which is the window's
// creation order.
#ifndef TASTOMAT_LAYOUT_PRESETS_H
#define TASTOMAT_LAYOUT_PRESETS_H

#include "layout.h"

#include <cstddef>

struct PresetPart {
  const LayoutRow* rows;
  size_t count;
  double dy;
};

struct PresetTable {
  const char* name;
  const PresetPart* parts;
  size_t part_count;
  size_t keys_before_indicators;  // keys created before the indicator panel
};

extern const PresetTable kPresets[];
extern const size_t kPresetCount;

#endif
