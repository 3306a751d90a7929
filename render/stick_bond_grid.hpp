// A 2-D grid of the projected stick boxes of the current picture pass (view frame), with
// per-atom bond lists. It hands out, in table order, every bond whose stick box (widened
// by the largest working stick radius of the picture) can meet a query box, plus the
// bonds of a given atom, so that the stick collectors visit a superset of what they would
// accept from the plain scan of the whole bond table, in the same order.
#pragma once

#include <cstdint>
#include <vector>

namespace gittron {

// Bonds for an occluder collection around [lo_x, hi_x] x [lo_y, hi_y] (view frame), plus
// the bonds of atom (0: none), ascending, into out. Returns false when the plain scan is
// to be used instead.
bool stick_candidates(float lo_x, float hi_x, float lo_y, float hi_y, int32_t atom, std::vector<int32_t>& out);

// Forgets the grid (coordinates or bonds changed).
void invalidate_bond_grid();

}  // namespace gittron
