// The sticks of one atom (STAEBE): occluders of each stick (balls in front, other sticks,
// thin-end ellipses), then the stick itself in outline (UMSHAS), dash by dash.
#pragma once

#include <cstdint>

namespace gittron {

void STAEBE(int32_t atom);

// Draws stick k of the current atom's stick list.
void UMSHAS(int k);

// Result of a crossing test: the crossing flag and up to 4 records (x, y, depth on this
// stick, depth on the other stick).
struct StickCrossing {
    int32_t flag = 0;
    int32_t count = 0;
    float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0};
    float depth_this[4] = {0, 0, 0, 0}, depth_other[4] = {0, 0, 0, 0};
};

// Crossing test of stick k of the stick list against the other stick described in the
// stick words (ends, half-width, crossing mode). Mode 0 returns at the first crossing; other
// modes list up to 4 crossings of all four sides, completed by the end midpoints of the
// narrower stick that lie inside the wider one.
StickCrossing GERGER(int k);

// Dash span of dash i of n: fractions f0 (start) and f1 (left after its end) along the
// axis, so that n equal dashes and n - 1 equal gaps fill the stick.
void dash_span(int i, int n, float& f0, float& f1);

// Start angle of the grid lines on a stick: 2 pi - acos((q . w) / (|w| r)), clamped, and 0
// when the reference direction w vanishes (a stick seen end-on).
float stick_grid_start_angle(const float d[3], const float v[3], const float q[3], float near_radius);

}  // namespace gittron
