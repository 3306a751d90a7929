// Ball outline, surface shading of one point, the row pre-test, shaded balls and the
// sphere cuts of the cups model, all working on the current ball prepared by KUGEL.
#pragma once

#include <cstdint>

namespace gittron {

struct DrawingContext;
struct OccluderList;
struct BallWords;

void UMKKS(DrawingContext& cx, int32_t atom);  // outline polygons of an unshaded ball
void KUGOB(DrawingContext& cx);  // shade value and hidden flag of one surface point
void CHKVER(DrawingContext& cx, OccluderList& o, const BallWords& w, int32_t& result);  // 1 when no point of the ball can be visible
void SHAKKS(DrawingContext& cx, int32_t atom);  // shaded ball, row by row
void PREJSW(const OccluderList& o, int32_t shading_code); // per-ball values for KUGOB
void ELKR(int32_t i, int32_t j);  // intersection circle of ball i and ball j behind it
void UMKAL(DrawingContext& cx);  // draws the stored sphere cuts
void ELKKS(DrawingContext& cx, int kind);  // walks one circle on the ball and draws its visible points

// Loads the current object's shading values after FARBE(2).
void load_object_shading(DrawingContext& cx);

// Angle in [0, 2 pi) of (x, y); |y| below 1e-6 counts as +1e-6.
float direction_angle(float x, float y);

}  // namespace gittron
