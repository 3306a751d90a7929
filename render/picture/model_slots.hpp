// Model-type parameter slots (PARSAV) and the cursor point between the whole window and
// a page cell or the Echo scaling (RENCUR).
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

// One saved set of drawing parameters.
struct ParameterSlot {
    int32_t ints[17] = {};
    float reals[40] = {};
};

// A slot holding the start values of the words it keeps: a slot never saved brings the
// drawing parameters back to how the program starts.
ParameterSlot start_slot();

struct ModelSlots {
    ParameterSlot slot[2] = {start_slot(), start_slot()};
    // Radius or colour of every item (atoms and bonds of the same number share a word).
    FixedArray<int32_t, kAtomLimit> item_save{};
    // 1 once radii or colours were saved: before that there is nothing to put back.
    int32_t items_saved = 0;
};
extern ModelSlots model_slots;

// Page cells (several pictures per page) of the panel state block.
struct PageCellWords {
    int32_t cells_per_side = 0;  // 0 or 1: page cells off
    int32_t column = 0, row = 0;
};
extern PageCellWords page_cells;

// direction 0 saves, any other restores (5 without the line-width cue and the four line
// widths); slot >= 1 means slot 2; items 1 radii, other values >= 0 colours, < 0 neither.
void PARSAV(int direction, int slot, int items);
// mode > 0 cell point to window, 0 window point into the current cell, < 0 Echo scaling.
void RENCUR(int mode);

}  // namespace gittron
