// Ball of one atom: collects the occluders of the ball (and of its cast shadows) and
// draws it as outline, shaded ball or cup.
#pragma once

#include <cstdint>

namespace gittron {

// mode 0 draws the ball; label modes (> 0) belong to the label placement and do nothing
// here yet.
void KUGEL(int mode, int32_t atom);

// The occluder collection of one stage of KUGEL (exposed for the grid-versus-scan tests):
// light != 0 collects the shadow balls in the light frame.
void collect_ball_occluders(int32_t atom, int light);

}  // namespace gittron
