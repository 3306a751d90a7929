// Unrolling a tube about the y axis into the x-y plane, or spreading a cone or dome about the
// z axis, with the cone's opening angle measured in 720 half-degree directions.
#pragma once

namespace gittron {

// Reads the command's arguments: integer 1 = 2 b1 + a1 (a1: 0 cylinder about y, 1 about z;
// b1: radii become angular sizes), integer 2 = 2 b2 + a2 (a2: arcs on the given radius; b2:
// every atom at height R), real 3 = R (3.0 when below 0.001).
void ABROLL();

}  // namespace gittron
