// View geometry: the model lives in the view frame (x right, y up, z towards the
// viewer, Angstrom) and every turn, shift or mirror changes the atom coordinates in
// place. These routines work on the view block and the work vector.
//
// Typical sequences:
//   turn about a screen axis: selector := 1..3; work angle := angle; ROTMAT(0); CHAPOS(1)
//   several steps, one move:  ROTMAT(0), then ROTMAT(1) per further step, then CHAPOS(1)
#pragma once

#include "common/fixed_array.hpp"

namespace gittron {

struct ParameterBlock;

// Angle in [0, 2 pi) of the work vector's (x, y) into its angle word; a |y| below 1e-6
// is stored back as +1e-6.
void PHIBER();
// Rotation matrix from the rotation angle and the (unit) rotation axis.
void OBROT();
// The matrix OBROT makes, from the given axis (x, y, z) and angle, leaving the view block
// alone: row-major, entries 1..9.
FixedArray<float, 9> rotation_about_axis(float ux, float uy, float uz, float angle);
// One rotation step about the screen axis of the selector (1, 2, 3; angle from the work
// vector) or, with any other selector, about the free rotation axis. Turns the view axis
// vectors and the reference directions. accumulate != 0 applies the step after the
// earlier ones kept in the rotation matrix. A step about a zero (or non-finite) axis, or
// by a non-finite angle, is refused: message, status word 1, nothing turns (the matrix
// becomes the identity, or stays as it was when accumulating).
void ROTMAT(int accumulate);
// Applies the view to the atoms: 2 shift by the shift vector, 3 mirror by the selector
// (1 invert, 2/3/4 negate x/y/z, other negate x), any other mode turn by the rotation
// matrix. With a positive move-selection word only atoms with element code <= 0 move.
void CHAPOS(int mode);
// Stereo words (turn angle, shift, sine, cosine) from the stereo code and angle of the given
// parameter words (a picture's own: the code's sign is the eye), the perspective words and
// the scale factor. A stereo angle below 0.0001 becomes 0.044 in the words.
void STEWIN(ParameterBlock& words);

// True when (x, y, z) cannot serve as a direction to turn about or towards (zero length
// or not finite); then the refusal is shown and the status word is 1.
bool refuse_zero_direction(float x, float y, float z);

}  // namespace gittron
