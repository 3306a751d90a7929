// Where an atom appears in the picture, for the selections made on the screen (region and
// cursor): the view-frame position divided by the perspective divisor f = 1 - z/D when
// perspective is on (a perspective flag of either sign, as the picture takes it). Atoms at
// or behind the eye (f <= 0.001) have no position.
#pragma once

#include <cstdint>

namespace gittron {

struct ProjectedAtom {
    float x = 0.0f, y = 0.0f;  // model units
    float radius = 0.0f;       // divided by f
    float divisor = 1.0f;      // f (1 without perspective)
    float depth = 0.0f;        // z / (1 - z / 2D) with perspective, else z
};

// Projected position of atom i; false for an atom at or behind the eye.
bool project_atom(int32_t i, ProjectedAtom& out);
// Device position of atom i (plot scale and origin of the current picture).
bool device_position(int32_t i, float& x, float& y);

}  // namespace gittron
