// The display parameters of the rotation panel's four groups (magnification, viewing
// distance, darkness, rotation step): their values and sliders, their changes through the
// parameter changer, and the command lines that reproduce the changes.
#pragma once

#include <cstdint>

namespace gittron {

// -1..-4 activity of a group (out -1.0 inactive, else 0.0); 1..4 value display (value text
// and slider position in out); 91, 93-99 start of a rotation command; 92 its end (writes
// the change lines); 100 + 10 g + op (op 1 down, 2 slider, 3 up, 4 reset, 5 switch) and
// 155 (quick view) change.
void ANIPAR(int code, float& out);
// Background colour: 0 black, 1 white, 2 and more the packed background colour, negative
// white when the darkness cueing asks for it. redraw > 0 brackets the change by graphics on and off.
void ANIBGR(int code, int redraw);

}  // namespace gittron
