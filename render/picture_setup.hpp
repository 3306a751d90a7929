// Picture set-up and finish of one (sub-)pass: scale, line widths, depth range and
// depth-cue maps, stereo turn, light frame, perspective and hiding by the drawing limits;
// the finish restores the model exactly.
#pragma once

namespace gittron {

// |k| = 1 set-up, |k| = 2 finish; k < 0 for the other drawing group.
void HEDRAW(int k, int mode);

}  // namespace gittron
