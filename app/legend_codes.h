// The legends printed on common keys and the physical keys they stand for,
// used to give keys of an imported layout their codes. A legend may stand for
// more than one key (a digit: the main row's or the keypad's; Shift: the
// left or the right one); the candidates come in the order a key should try
// them.
#ifndef TASTOMAT_LEGEND_CODES_H
#define TASTOMAT_LEGEND_CODES_H

#include <cstddef>
#include <string>
#include <vector>

// The board half a key sits in: modifiers take the code of their own side
// first.
enum class BoardHalf { left, right };

// The key codes `legend` may stand for, best first; empty for a legend the
// table does not hold. Case, surrounding space and runs of space inside do
// not matter.
std::vector<int> codes_for_legend(const std::string& legend, BoardHalf half);

// How many legends the table holds.
size_t legend_table_size();

#endif
