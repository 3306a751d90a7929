// Picture set-up and finish of one (sub-)pass: scale, line widths, depth range and
// depth-cue maps, stereo turn, light frame, perspective and hiding by the drawing limits.
// The set-up works on the projected copy of the model; the atom and bond tables are only
// read, and the finish gives back the parameter words the set-up changed.
#pragma once

#include <cstdint>

namespace gittron {

// |k| = 1 set-up, |k| = 2 finish; k < 0 for the other drawing group.
void HEDRAW(int k, int mode);

// True when the last set-up got as far as turning the graphics on (a set-up refused by the
// scale fit stops before it).
bool set_up_turned_graphics_on();

// Fills the projected copy from the atom and bond tables as they are (no turn, no
// perspective, nothing hidden): the first step of every set-up.
void copy_model_for_picture();

// Pen group (1 .. main colour count) of an atom colour code or a bond style code.
int32_t pen_group_of(int32_t code);

}  // namespace gittron
