// The preset tables: each preset's key rows, in the window's creation order.
#ifndef TASTOMAT_LAYOUT_PRESETS_H
#define TASTOMAT_LAYOUT_PRESETS_H

#include "layout.h"

#include <cstddef>

struct PresetTable {
  const char* name;
  const LayoutRow* rows;
  size_t row_count;
  size_t keys_before_indicators;  // rows created before the indicator panel
};

extern const PresetTable kPresets[];
extern const size_t kPresetCount;

#endif
