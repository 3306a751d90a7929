// The view operations behind the rotate, translate, mirror and alignment commands, as
// the command groups call them (each is one of the typical sequences of the view
// geometry). Selection checks and the move-selection word are the caller's business.
#pragma once

#include <cstdint>

namespace gittron {

// Degrees to radians, as the commands convert their angles.
inline constexpr float kRadiansPerDegree = 0.017453292f;

// Turns the model by degrees about screen axis 1, 2 or 3 (x, y, z).
void turn_model(int32_t axis, float degrees);
// Moves the model by distance along screen axis 1, 2 or 3.
void shift_model_along(int32_t axis, float distance);
// Moves the model by (dx, dy, dz).
void shift_model(float dx, float dy, float dz);
// Mirrors the model: 1 inverts through the origin, 2, 3, 4 negate x, y, z.
void mirror_model(int32_t selector);
// Turns lattice direction [u v w] towards the viewer and the longest projected cell
// edge along +x (TRANSF 1, 3, 7). A zero direction is refused (message, status word 1).
void align_lattice_direction(int32_t u, int32_t v, int32_t w);
// The direction vector and view axis vector 1 := the view-frame vector of lattice
// direction [u v w] (mode 3) or of the normal of plane (h k l) (mode 4), ready for the
// alignment routine. Returns false, with the refusal shown and the status word 1, when
// that vector is zero: nothing is to be turned then.
bool set_direction_from_lattice(int mode, int32_t u, int32_t v, int32_t w);

}  // namespace gittron
