// Listings of the model in the graphics window (LIST): the atom table and the bond table,
// paged against the listing page length.
#pragma once

#include <cstdint>

namespace gittron {

// |code| mod 10 selects the listing: 0 and 2 the atom table, 3 the bond table.
void LIST(int32_t& code);

// True when the unit-cell corners 1 to 4 exist and span a cell of non-zero volume; the
// crystal coordinates of TRANSF are meaningless otherwise.
bool cell_corners_usable();

}  // namespace gittron
