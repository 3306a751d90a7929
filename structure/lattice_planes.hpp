// Lattice planes of the face list: their reciprocal lengths, the conversion of Angstrom
// distances to plane values, the widening by the range extension, and the box of whole
// cells that encloses the crystal form (or the sphere) that packing then fills.
#pragma once

#include <cstdint>

namespace gittron {

// Writes the enclosing box into card values 1-6 (and 13-18 under the expand switch) and
// sets each face's reciprocal length and its unwidened and widened plane values.
void HKLPL();
// Puts the meeting point of faces f1, f2, f3 into the generated position and sets the
// vertex status word of the face list: 0 a vertex of the form, 1 no single meeting point,
// -1 outside another face.
void INTPLA(int32_t& f1, int32_t& f2, int32_t& f3);
// Determinant of the 3x3 part of the second matrix.
void DETERM(float& result);

// Step 2 of HKLPL alone: reciprocal lengths, Angstrom distances into plane values, and the
// unwidened and widened plane values. Packing calls it for faces that need no enclosing box.
void convert_face_planes();

// |H| = sqrt(H G* H) of indices h, k, l with the reciprocal metric of the cell.
float reciprocal_length(int32_t h, int32_t k, int32_t l);

}  // namespace gittron
