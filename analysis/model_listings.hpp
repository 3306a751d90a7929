// Listings of the model in the graphics window (LIST): the atom and bond tables (paged
// against the listing page length), the file names and device, the data set with its cell,
// counts and element parameters, the picture geometry, the view direction and the colours.
#pragma once

#include <cstdint>

namespace gittron {

// |code| = n * 10 + sub: sub 0 and 2 the atom table, 3 the bond table, 5 file names and
// device, 6 data set and counts, 7 picture geometry, 8 view direction, 9 the colours (n = 0
// the hue table, n > 0 the lightness ramp of main colour n); 1 and 4 write the own data set
// on the output data-set file (negative: layout 92).
void LIST(int32_t& code);

// True when the unit-cell corners 1 to 4 exist and span a cell of non-zero volume; the
// crystal coordinates of TRANSF are meaningless otherwise.
bool cell_corners_usable();

}  // namespace gittron
