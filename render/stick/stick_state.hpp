// Words shared by the sticks of one atom (occluder collection) and the drawing of one
// stick (outline, hatching, caps).
#pragma once

#include <cmath>
#include <cstdint>

#include "render/stick/stick_entries.hpp"

namespace gittron {

// Counters of the test of the sticks collected ahead (stick_drawing.hpp): sticks drawn,
// passes taken from what was collected ahead, and passes whose results differ.
struct SticksAheadCounts {
    int64_t sticks = 0, taken = 0, differing = 0;
};

constexpr float kStickTwoPi = 6.2831853f;
constexpr int32_t kCellCornerCode = 1;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(float s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3 from(const StickPoint& p) { return {p.x, p.y, p.z}; }

// Turns point p about the unit axis u through o by angle a.
inline Vec3 turn_about(Vec3 p, Vec3 o, Vec3 u, float a) {
    const Vec3 v = p - o;
    const float c = std::cos(a), s = std::sin(a);
    return o + (c * v + s * cross(u, v) + ((1.0f - c) * dot(u, v)) * u);
}

// Box, bounding circle, mean depth and axis ends of a stick in the frame of one pass.
struct PassFrame {
    float cx = 0, cy = 0, box_lo_x = 0, box_hi_x = 0, box_lo_y = 0, box_hi_y = 0, bounding = 0, mean_depth = 0;
    Vec3 a{}, b{};
};

// The words of the stick being drawn.
struct StickDraw {
    int32_t atom = 0, partner = 0, bond = 0;
    bool corner = false;
    float near_exclusion = 0.0f;  // squared distance from the near atom's centre
    float near_x = 0, near_y = 0;
    float vertical_step = 0.0f;
    // Box and axis of the stick for the occluder collection.
    PassFrame frame{};
    // Edge lines of this stick for the crossing test: 3-7, 4-8, 3-4, 7-8.
    Vec3 edge_from[4]{}, edge_to[4]{};
    // The other stick of a crossing test: crossing mode (corner atom + 2 for a negative style
    // code), its ends (far, near), half-width, the lengths inside its end balls and its
    // thin-end code (1: far end thin, 2: near end thin).
    int32_t crossing_mode = 0;
    Vec3 other_p1{}, other_p2{};
    float other_half_width = 0.0f, other_e1 = 0.0f, other_e2 = 0.0f;
    int32_t other_thin = 0;
};

}  // namespace gittron
