// The dotted pass: balls and sticks filled with solid rows, hatch rows, ordered dots or
// radially shaded dots, without outlines and without the point-by-point hidden-part test,
// either in list order or in depth slices from far to near (nearer objects paint over
// farther ones).
#pragma once

#include <cstdint>

namespace gittron {

struct DrawingContext;

struct DottedPassWords {
    // <= -10: radial shading with exponent |level| - 10 (set by the drawing command);
    // otherwise replaced by the shading density setting: 0 solid rows, -9 to -1 hatch rows,
    // > 0 ordered dots.
    int32_t dot_level = 0;
    int32_t bond_atom_1 = 0, bond_atom_2 = 0;  // the bond being filled
    int32_t sliced = 0;                         // 1 in the depth-sliced pass
    // 1: every slice scans the whole atom and bond tables (the oracle); 0: the atoms and
    // bonds are sorted into their slices once per pass.
    int32_t use_plain_loop = 0;
    int32_t slice_count = 0;  // slices of the last sliced pass
};
extern DottedPassWords dotted_pass;

// m = 1: depth-sliced pass; m = 2: sliced when the device shades and the colour mode is
// negative; other values: list-order pass, m - 2 carrying the colour (main + 1000 x step).
void BLAKUS(DrawingContext& cx, int m);

// kind 1 (or above 4): ball of atom item; kinds 2 to 4: stick of bond item.
void BLAKHR(DrawingContext& cx, int kind, int32_t item);

}  // namespace gittron
