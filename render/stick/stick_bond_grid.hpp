// A 2-D grid of the projected stick boxes of the current picture pass (one on the view frame,
// one on the light frame), with per-atom bond lists. It hands out, in table order, every bond whose stick box (widened
// by the largest working stick radius of the picture) can meet a query box, plus the
// bonds of a given atom, so that the stick collectors visit a superset of what they would
// accept from the plain scan of the whole bond table, in the same order.
#pragma once

#include <cstdint>
#include <vector>

namespace gittron {

class OccluderCandidateGrid;
struct GridScratch;

// Bonds for an occluder collection around [lo_x, hi_x] x [lo_y, hi_y] (view frame, or the
// light frame when light is set), plus the bonds of atom (0: none), ascending, into out, with
// the caller's work lists. Returns false when the plain scan is to be used instead.
bool stick_candidates(float lo_x, float hi_x, float lo_y, float hi_y, int32_t atom, std::vector<int32_t>& out,
                      GridScratch& scratch, bool light = false);

// Whether the grid of the view frame (or light frame) is built.
bool bond_grid_built(bool light);

// The list of stick_candidates for a grid built already, with the caller's work lists, for
// a thread gathering ahead: false when the grid of that frame is not built.
bool built_grid_candidates(const float (&box)[4], int32_t atom, bool light, std::vector<int32_t>& out,
                           GridScratch& scratch);

// The bonds of atom (both ends within the table) in table order, from the grid built for
// either frame; none when no grid is built.
void own_bonds_of(int32_t atom, const int32_t*& first, int32_t& count);

// Grid of the shown atoms, cell corners included, for the ball occluders of a stick: view
// frame with the view radii, or light frame with the radii before perspective. Null when the
// plain scan is to be used.
const OccluderCandidateGrid* stick_atom_grid(bool light);

// Builds before the atom loop of a ball pass the grids its stick collectors ask for (the bond
// grids of the view frame and, with a light stage, of the light frame; the ball grids of the
// sticks when there are bonds), so that its drawers only read them.
void prepare_stick_grids();
// The same, and the grids of the light frame whether or not the pass has a light stage: for
// passes drawn by several threads, where no drawer may build one.
void prepare_every_stick_grid();
// Forgets both grids (coordinates or bonds changed).
void invalidate_bond_grid();

}  // namespace gittron
