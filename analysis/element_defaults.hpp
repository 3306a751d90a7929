// Element defaults of one atom: radius and colour code from the element table.
#pragma once

#include <cstdint>

namespace gittron {

// Entry (1..96) whose symbol code equals the element code exactly; 0 when none (a marked,
// negative element code finds nothing).
int32_t element_entry_exact(int32_t element_code);

// Van der Waals (ionic = false) or ionic radius in Angstrom of element-table entry n. The
// table stores some packed words negative; the radius is taken from the absolute value.
float element_radius(int32_t entry, bool ionic);

// Gives the atom its default radius and colour code: the van der Waals radius, or the
// ionic one while flag 9 is set; divided by 5 while the model has reduced radii. An atom
// of an unknown element gets radius 0.0001 and colour code 1 with keep = 0, and is left
// alone with keep != 0.
void DEFPAR(int32_t& atom, int32_t& keep);

}  // namespace gittron
