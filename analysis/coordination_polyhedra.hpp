// Coordination polyhedra: the bonded neighbours of every selected centre become the
// corners of a polyhedron whose edges are stored as thin bonds.
#pragma once

#include <cstdint>

namespace gittron {

inline constexpr int32_t kEdgeStyle = 6004;         // edges that take the place of the centre's bonds
inline constexpr int32_t kAddedEdgeStyle = 9004;    // edges added beside them (modes other than 0)
inline constexpr float kEdgeBondRadius = 0.068f;

struct PolyhedraSwitch {
    // 1: existing bonds and a centre's partners by scanning the bond table (the oracle);
    // 0: from a hash of bonded pairs and per-atom bond lists kept up to date with every edge.
    int32_t use_plain_scan = 0;
};
extern PolyhedraSwitch polyhedra_switch;

// For each selected atom (negative element code, not a cell corner) joins the pairs of its
// bond partners whose bonds meet at an angle small enough for their number. Mode 0: the
// edges take the place of the centre's own bonds as far as they reach; other modes keep
// them and add the edges in the second style. A full bond table ends it with message -308.
void POLY(int mode);

}  // namespace gittron
