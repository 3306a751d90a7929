// Geometric analyses of the model: best planes and lines through flagged atoms, bond axes,
// the flood fill through bonds, turning the model to a direction, and its depth.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"

namespace gittron {

struct GeometrySwitches {
    // 1: the plain scans in place of the adjacency lists, position hashes and group lists
    // (the flood fill by repeated passes over all atoms and bonds, the molecule completion by
    // every atom against every atom); both give the same results. Kept as the oracle.
    int32_t plain_scan = 0;
};

extern GeometrySwitches geometry_switches;

// |mode| 1: normal of the best plane through the atoms with flag 1; 2-5: the best line
// through the atoms with flag 2; 6: the axis of a chosen bond. The unit result goes to the
// direction vector of the view block; failures give message 310 or 311 and the stop flag.
void LSQPL(int mode);
// Flood fill through bonds from the seeds (atoms with a label code below 1): the reached
// atoms get negative element codes and the bonds used negative codes. code mod 10 != 0
// stops at contact bonds (|bond radius| > 1); code > 9 starts at the data set's first atom.
void FICOGR(int code);
// Turns the model so that the direction vector points at the viewer (modes 0, 1, -1), lies
// in the screen (2, 3), or turns the model about it by the angle of the work vector's spare
// word (4 through the origin, 5 and 6 through the point the shift vector moves to it).
void ROTAT(int mode);
// Extent of the visible ordinary atoms towards the viewer: |mode| 0 the largest z, 1 the
// largest z + r, 2 and above the depth of the model. Returns how many atoms it measured:
// 0 gives the start values (-10000, or -20000 as the depth); -1 is a model without
// atoms, the result untouched.
int32_t DETZSZ(int mode, float& result);

}  // namespace gittron
