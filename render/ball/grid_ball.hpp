// Grid balls: the current ball drawn as a globe of latitude and longitude circles, and in
// the section-plane mode only the circle in which the section plane cuts it.
#pragma once

#include <cstdint>

namespace gittron {

struct DrawingContext;

// Draws the grid of the current ball (prepared by KUGEL). Stops when the status word is set.
void GRIDS(DrawingContext& cx, int32_t atom);

// Line count and pole gaps of one grid ball, for the drawer and the tests.
struct GridLines {
    int32_t count = 0;                          // N, even
    float gaps[6] = {0, 0, 0, 0, 0, 0};        // pole gap table g[1..6]
};
// N0 is the count before the grid factor; m the multiplier; longitudes whether they are
// drawn; coloured whether the device colours the lines point by point.
GridLines grid_line_count(int32_t n0, int32_t m, bool longitudes, bool coloured);

}  // namespace gittron
