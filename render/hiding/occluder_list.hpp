// The occluder list: eight work lists of objects that can hide the object being drawn,
// filled by the ball and stick drawers and read by the visibility tests.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

struct DrawingContext;

inline constexpr int kBallSlotCapacity = 2 * kWorkListBase;      // slot 1
inline constexpr int kShadowBallCapacity = 2 * kWorkListBase;    // slot 2
// Slots 3 and 4 hold one entry per stick of an atom: at least the bond search's partner
// limit, whatever smaller limit the device set-up gives them.
inline constexpr int kStickListCapacity = 15;                    // slot 3
inline constexpr int kSphereCapacity = 15;                       // slot 4
inline constexpr int kStickFrontCapacity = kWorkListBase;        // slot 5
inline constexpr int kEllipseCapacity = kWorkListBase / 2;       // slot 6 (each of three lists)
inline constexpr int kSpanCapacity = 3 * kWorkListBase;          // slot 7
inline constexpr int kCutCapacity = 30;                          // slot 8

struct Quadrilateral {
    int32_t code = 0;  // side code of the interior; negative = disabled
    float depth = 0.0f;  // depth distance (shadow sticks only)
    float cx[4] = {0, 0, 0, 0};
    float cy[4] = {0, 0, 0, 0};
    float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

struct Ellipse {
    int32_t flag = 0;  // negative = disabled (stick list, spheres, shadow ellipses)
    float cx = 0, cy = 0, f1x = 0, f1y = 0, f2x = 0, f2y = 0;
    float focal_sum = 0;
    float half = 0;   // half-size of the bounding square; negative disables an occluder
    float depth = 0;  // depth distance (shadow ellipses)
};

struct SphereEntry {
    int32_t flag = 0;
    float cx = 0, cy = 0, cdepth = 0, r2 = 0, half = 0;
};

struct SphereCut {
    int32_t atom = 0;
    float r2 = 0;      // squared reduced radius
    float rho = 0;     // cut radius
    float b = 0;       // half minor axis
    float axis[3] = {0, 0, 0};
    float centre[3] = {0, 0, 0};
    float start[3] = {0, 0, 0};
    float contact_radius = 0;  // R of the start point (kept for the walk)
};

struct OccluderList {
    // Slot 1: balls in front.
    FixedArray<int32_t, kBallSlotCapacity> ball_atom{};
    FixedArray<int32_t, kBallSlotCapacity> ball_sphere_flag{};
    FixedArray<float, kBallSlotCapacity> ball_r2{};
    FixedArray<float, kBallSlotCapacity> ball_radius{};
    // Slot 2: shadow balls (positions from the light-frame coordinates).
    FixedArray<int32_t, kShadowBallCapacity> shadow_atom{};
    FixedArray<float, kShadowBallCapacity> shadow_radius{};
    // Slot 3 stick list, slot 4 spheres, slot 5 sticks in front.
    FixedArray<Ellipse, kStickListCapacity> stick_list{};
    FixedArray<SphereEntry, kSphereCapacity> spheres{};
    FixedArray<Quadrilateral, kStickFrontCapacity> sticks{};
    // Slot 6: ellipse occluders, shadow sticks, shadow ellipses.
    FixedArray<Ellipse, kEllipseCapacity> ellipses{};
    FixedArray<Quadrilateral, kEllipseCapacity> shadow_sticks{};
    FixedArray<Ellipse, kEllipseCapacity> shadow_ellipses{};
    int32_t shadow_stick_count = 0, shadow_ellipse_count = 0;
    // Slot 7: hidden spans of the current row (1/10000 model units, later sample indices).
    FixedArray<int32_t, kSpanCapacity> span_lo{};
    FixedArray<int32_t, kSpanCapacity> span_hi{};
    // Slot 8: sphere cuts.
    FixedArray<SphereCut, kCutCapacity> cuts{};
    // Counts of slots 1-8 (slot 6: its first use, the ellipse occluders).
    FixedArray<int32_t, 8> count{};
    int32_t ball_entry_flag = 0;   // non-zero: test slot 1
    int32_t stick_entry_count = 0; // non-zero: test slots 4, 5, 6
    int32_t current_cut = 0;       // the cut being drawn (left out of VERKAL)
    // Text occluders (centre and squared radius) for the stroke font.
    FixedArray<float, kWorkListBase> text_x{};
    FixedArray<float, kWorkListBase> text_y{};
    FixedArray<float, kWorkListBase> text_r2{};
    int32_t text_count = 0;
    float row_sin = 0.0f, row_cos = 1.0f;
};

// Overflow rule of every filler: a count above its slot limit is clamped, and the
// context's needed counter of the slot keeps the largest count asked for.
void clamp_work_list(DrawingContext& cx, int slot, int32_t& count);

// Resets the needed counters of the picture (once per picture).
void reset_needed_counters();
// Takes the context's needed counters into the picture's (the larger of each) and clears
// them; the atom loop does so when a pass ends.
void merge_needed_counters(DrawingContext& cx);

// Limit of slot 1..8: the device set-up limit, bounded by the capacity.
int32_t slot_limit(int slot);

// Side sum of point (px, py) for a quadrilateral (edges (1,2), (3,4), (1,3), (2,4)).
int32_t side_sum(const Quadrilateral& quad, float px, float py);

}  // namespace gittron
