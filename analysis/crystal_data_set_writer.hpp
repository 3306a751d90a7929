// DUMP: the visible atoms as a crystal data set on the output data-set file: TITL and
// CELL from the unit-cell corners, atoms in fractional coordinates by group, and for
// modes 1 and 2 the symmetry cards of the structure as it was read.
#pragma once

#include <cstdint>

namespace gittron {

// 0 when a crystal data set can be written; else the message that refuses it: 306 when
// the cell corners 1 to 4 are missing or span no volume, -336 when a value does not fit
// its card field.
int32_t crystal_data_set_refusal(int32_t mode);

// mode 0 groups separated by GRUP cards; 1 by MOL cards, then the symmetry cards; 2 as 1
// with ASSM P, and only the groups whose group weight is at least 0.5, a face group
// (weight above 10) under a MOL card with its lattice shift. Writes nothing (message 306
// or -336) when refused; closes the file.
void DUMP(int32_t& mode);

}  // namespace gittron
