// Hydrogen addition: hydrogens on boron, carbon, nitrogen and oxygen atoms (or, by a given
// number, on any bonded atom), each joined to its parent by a bond.
#pragma once

#include <cstdint>

namespace gittron {

struct HydrogenSwitch {
    // 1: a parent's bond partners by scanning the whole bond table (the oracle); 0: from
    // per-atom lists of bonds, kept up to date as hydrogens are added. Both give the same model.
    int32_t plain_scan = 0;
};
extern HydrogenSwitch hydrogen_switch;

// Reads the command's integer arguments: 1 the number of hydrogens per parent (0 worked out
// from the parent's element and bonds, at most 3), 2 the geometry (0 from the number, at
// most 3). With a selection only the selected atoms are parents. A full atom or bond table
// ends it with message 308 or -308; the hydrogens added so far stay.
void HADD();

// Automatic number and geometry of hydrogens for a parent of element class k (boron 0,
// carbon 1, nitrogen 2, oxygen 3, other -2) whose bond partners are in the bond partner list.
void NHAUT(int32_t k, int32_t& number, int32_t& geometry);

}  // namespace gittron
