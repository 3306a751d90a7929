// The O group: the on-screen rotation (line drawing, or a full redraw per step through the
// command reader's own loop), its speed words, its display states and the replayed view.
#pragma once

#include <cstdint>

namespace gittron {

// Result kGroupDone or kGroupUnrecognised (message 303).
void run_o_group(int32_t& result);
// The line-drawing rotation about axis (0 free, 1-3 x, y, z, -1 zoom); goes on with the
// stepped loop when a display state 1-4 is chosen in it.
void interactive_rotation(int32_t axis);
// The next step of a stepped rotation once the last one is drawn ("O #").
void continue_stepping();
// A command file ended: when it was the step of a running stepped rotation (at the level the
// stepping runs at), the stepping goes on; a replay error ends it.
void command_file_ended(int32_t replay_error);

}  // namespace gittron
