// Stick entries of a ball (KUBIN): the sticks that leave the current atom towards the
// viewer (the stick list, drawn afterwards by the atom's stick drawer), the circles where
// sticks leave it towards the back, and every stick that passes in front of the ball or
// casts a shadow on it.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/fixed_array.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/stick/stick_geometry.hpp"

namespace gittron {

struct DrawingContext;

// One stick leaving the current atom (its far end) towards a nearer partner.
struct StickRecord {
    int32_t partner = 0;  // nearer atom; negative: the bond is not drawn
    int32_t bond = 0;
    FixedArray<StickPoint, 8> point{};  // stick points 1-8
    float end_radius = 0.0f;            // far radius with the sign of the bond radius
    float radius_ratio = 0.0f;          // near / far radius, negative when the end code is even
    float full_radius = 0.0f;           // integer part of |bond radius| + margin + stick radius
    int32_t end_code = 0;
    float end_widening = 0.0f;          // near half-axis
    float near_cap_angle = 0.0f;
    float far_radius = 0.0f;
    float dx = 0.0f, dy = 0.0f;         // projected direction towards the far end
    StickPoint p13{}, p14{};
    int32_t side_code = 0;
    FixedArray<StickPoint, 4> corner{}; // outline corners 9-12
};

struct StickListBlock {
    FixedArray<StickRecord, kStickListCapacity> record{};
};

void KUBIN(DrawingContext& cx, int mode, int32_t atom);

// Adds the outline of the stick just computed by BINKR to the sticks in front (slot 5).
void append_front_stick(OccluderList& o, const StickGeometry& g);

// Adds the ellipse of a stick end at (cx, cy) with half axes a (along the stick) and b to the
// occluder list.
void push_end_ellipse(OccluderList& o, float cx, float cy, float a, float b, const StickGeometry& g);

// End ellipse of the stick just computed, in front of the ball (thin ends only), widened by
// the margin, when it reaches the ball.
void offer_end_ellipse(DrawingContext& cx, OccluderList& o, const StickGeometry& g, float margin);

// The stick just computed as a shadow stick on the ball (light frame, at depth), with the
// ellipse of its end when the end code asks for one; sign_flag marks an own stick's shadow.
void store_shadow_stick(OccluderList& o, const StickGeometry& g, float depth, int32_t sign_flag);

struct BallStickPass;
struct VisitedStick;

// The bond as a stick of the pass, its far end F the one of smaller depth; false when the
// pass leaves it out (not shown, a hidden atom's bond of another atom, a style the stage
// does not draw).
bool take_bond(const BallStickPass& p, int32_t b, VisitedStick& v);

// The working stick radius of set_stick_radius (perspective, a cell corner's line width)
// into v.radius, without touching the stick words; false when the depth cue widens sticks
// (that radius needs the depth-cue words).
bool stick_radius_ahead(const BallStickPass& p, VisitedStick& v);

// The stick record the view stage of a picture pass (mode 0) stores for the atom's own stick
// of bond b, computed into g and r without touching the stick words; false when the stage
// stores none for it or the depth cue widens sticks. Fields the stick does not compute
// (point 14 of a stick without a thin near end) are left as g has them.
bool own_stick_record_ahead(const BallStickPass& p, int32_t b, StickGeometry& g, StickRecord& r);

// Working stick radius of a bond: the fraction of |bond radius|. Below 2^23 the whole part
// converts to an integer exactly and the difference is exact, so this equals fmod(|r|, 1)
// bit for bit; it runs for every bond near every ball.
inline float stick_fraction(float bond_radius) {
    const float a = std::fabs(bond_radius);
    if (a < 8388608.0f) return a - static_cast<float>(static_cast<int32_t>(a));
    return std::fmod(a, 1.0f);
}

}  // namespace gittron
