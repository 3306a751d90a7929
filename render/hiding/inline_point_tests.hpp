// Point tests of the occluder list that the dot rows of shaded balls run for every dot,
// inline: VEPKUS and VESKUS (visibility.hpp) are these tests on the current point.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/hiding/occluder_list.hpp"
#include "render/picture/float_order.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {

inline bool inside_quadrilateral(const Quadrilateral& s, int32_t code, float px, float py) {
    if (px < s.x_min || px > s.x_max || py < s.y_min || py > s.y_max) return false;
    return side_sum(s, px, py) == code;
}

inline float focal_distance(const Ellipse& e, float px, float py) {
    return std::hypot(px - e.f1x, py - e.f1y) + std::hypot(px - e.f2x, py - e.f2y);
}

inline bool ellipse_hides(const Ellipse& e, float px, float py) {
    if (std::fabs(px - e.cx) > e.half || std::fabs(py - e.cy) > e.half) return false;
    return focal_distance(e, px, py) <= e.focal_sum;
}

// Dot (px, py, depth pd) of a shaded ball against the spheres of the stick entries (box on
// x only), the entry ellipses of its sticks (box on x only) and the ellipse occluders:
// true at the first that hides it.
[[gnu::always_inline]] inline bool shaded_dot_hidden(const OccluderList& o, float px, float py, float pd) {
    for (int k = 1; k <= o.count[4]; ++k) {
        const SphereEntry& s = o.spheres[k];
        if (s.flag < 0 || std::fabs(px - s.cx) > s.half) continue;
        const float dx = px - s.cx, dy = py - s.cy, dz = pd - s.cdepth;
        if (dx * dx + dy * dy + dz * dz <= s.r2) return true;
    }
    for (int k = 1; k <= o.count[3]; ++k) {
        const Ellipse& e = o.stick_list[k];
        if (e.flag < 0 || std::fabs(px - e.cx) > e.half) continue;
        if (focal_distance(e, px, py) <= e.focal_sum) return true;
    }
    for (int k = 1; k <= o.count[6]; ++k) {
        const Ellipse& e = o.ellipses[k];
        if (!(e.half < 0.0f) && ellipse_hides(e, px, py)) return true;
    }
    return false;
}

// The spheres and stick-list ellipses of the occluder list that the current row reaches
// (flags not negative): the row test sets those flags once per row, so a row of dots lists
// them once.
struct RowOccluders {
    int32_t sphere_count = 0, ellipse_count = 0;
    int32_t spheres[kSphereCapacity];
    int32_t ellipses[kStickListCapacity];
};

inline void list_row_occluders(const OccluderList& o, RowOccluders& r) {
    r.sphere_count = r.ellipse_count = 0;
    for (int k = 1; k <= o.count[4]; ++k)
        if (o.spheres[k].flag >= 0) r.spheres[r.sphere_count++] = k;
    for (int k = 1; k <= o.count[3]; ++k)
        if (o.stick_list[k].flag >= 0) r.ellipses[r.ellipse_count++] = k;
}

// shaded_dot_hidden for a dot of the row whose reached entries r lists.
[[gnu::always_inline]] inline bool shaded_dot_hidden(const OccluderList& o, const RowOccluders& r, float px, float py,
                                                     float pd) {
    for (int n = 0; n < r.sphere_count; ++n) {
        const SphereEntry& s = o.spheres[r.spheres[n]];
        if (std::fabs(px - s.cx) > s.half) continue;
        const float dx = px - s.cx, dy = py - s.cy, dz = pd - s.cdepth;
        if (dx * dx + dy * dy + dz * dz <= s.r2) return true;
    }
    for (int n = 0; n < r.ellipse_count; ++n) {
        const Ellipse& e = o.stick_list[r.ellipses[n]];
        if (std::fabs(px - e.cx) > e.half) continue;
        if (focal_distance(e, px, py) <= e.focal_sum) return true;
    }
    for (int k = 1; k <= o.count[6]; ++k) {
        const Ellipse& e = o.ellipses[k];
        if (!(e.half < 0.0f) && ellipse_hides(e, px, py)) return true;
    }
    return false;
}

// Point (sx, sy, depth sd) of the light frame against the shadow balls, the shadow sticks
// with codes >= 0 and the shadow ellipses with flags >= 0, all scanned: 1 when one of them
// shades it; nearest comes down to the least depth distance of those that do.
[[gnu::always_inline]] inline int32_t shadow_towards_light(const OccluderList& o, float sx, float sy, float sd,
                                                           float& nearest) {
    int32_t hidden = 0;
    for (int k = 1; k <= o.count[2]; ++k) {
        const int32_t a = o.shadow_atom[k];
        if (a < 1) continue;
        const float r = o.shadow_radius[k];
        const float xl = picture_scratch.light_x[a], yl = picture_scratch.light_y[a], dl = picture_scratch.light_z[a];
        const float dx = sx - xl, dy = sy - yl;
        if (std::fabs(dx) > r || std::fabs(dy) > r) continue;
        if (sd - dl > 0.0f) continue;
        if (dx * dx + dy * dy > r * r) continue;
        hidden = 1;
        nearest = min_of(nearest, dl - sd);
    }
    for (int k = 1; k <= o.shadow_stick_count; ++k) {
        const Quadrilateral& q = o.shadow_sticks[k];
        // The code and box tests of inside_quadrilateral taken together with one branch: which
        // of them rejects a point changes from dot to dot and would be guessed wrong often.
        int32_t outside = static_cast<int32_t>(q.code < 0) | static_cast<int32_t>(sx < q.x_min) |
                          static_cast<int32_t>(sx > q.x_max) | static_cast<int32_t>(sy < q.y_min) |
                          static_cast<int32_t>(sy > q.y_max);
#if defined(__x86_64__)
        asm("" : "+r"(outside));  // all five worked out before the one branch
#endif
        if (outside != 0) continue;
        if (side_sum(q, sx, sy) == q.code) {
            hidden = 1;
            nearest = min_of(nearest, q.depth);
        }
    }
    for (int k = 1; k <= o.shadow_ellipse_count; ++k) {
        const Ellipse& e = o.shadow_ellipses[k];
        if (e.flag >= 0 && ellipse_hides(e, sx, sy)) {
            hidden = 1;
            nearest = min_of(nearest, e.depth);
        }
    }
    return hidden;
}

}  // namespace gittron
