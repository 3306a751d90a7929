// The O group: the on-screen rotation (line drawing, or a full redraw per step through the
// command reader's own loop), its speed words, its display states and the replayed view.
#pragma once

#include <cstdint>

namespace gittron {

// Result 0 done, 1 unrecognised (message 303).
void run_o_group(int32_t& result);
// The line-drawing rotation about axis (0 free, 1-3 x, y, z, -1 zoom); goes on with the
// stepped loop when a display state 1-4 is chosen in it.
void interactive_rotation(int32_t axis);

}  // namespace gittron
