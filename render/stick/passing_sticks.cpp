#include "render/stick/passing_sticks.hpp"

#include <algorithm>
#include <cmath>

#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_geometry.hpp"
#include "render/stick/stick_hypot.hpp"

namespace gittron {

namespace {

// The tests below run for every bond near every ball, from the drawer and from the threads
// that filter ahead: they are kept inline in both.

// The two ends of a stick in the frame of the stage, far end F first: the light frame (radii
// shrunk by perspective) or the view frame; and the direction from F to E.
struct StickEnds {
    float x[2], y[2], z[2], r[2];
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
};

[[gnu::always_inline]] inline StickEnds stick_ends(const BallStickPass& p, const VisitedStick& v) {
    const ProjectedModel& at = projected_model;
    StickEnds f;
    const int32_t ends[2] = {v.far_atom, v.near_atom};
    for (int i = 0; i < 2; ++i) {
        const int32_t j = ends[i];
        if (p.light) {
            f.x[i] = picture_scratch.light_x[j];
            f.y[i] = picture_scratch.light_y[j];
            f.z[i] = picture_scratch.light_z[j];
            f.r[i] = at.radius[j];
            if (p.perspective) f.r[i] *= 1.0f - saved_depth(j) / p.viewing_distance;
        } else {
            f.x[i] = at.x[j];
            f.y[i] = at.y[j];
            f.z[i] = at.z[j];
            f.r[i] = at.radius[j];
        }
    }
    return f;
}

// False when the stick lies wholly behind the ball or outside its box.
[[gnu::always_inline]] inline bool near_the_ball(const BallCentre& s, const BallStickPass& p, const VisitedStick& v, const StickEnds& f) {
    const float rs = v.radius, box = p.box;
    if (!p.ring && s.z - s.r > std::max(f.z[0], f.z[1])) return false;
    return !(std::min(f.x[0], f.x[1]) - rs > s.x + box || std::max(f.x[0], f.x[1]) + rs < s.x - box ||
             std::min(f.y[0], f.y[1]) - rs > s.y + box || std::max(f.y[0], f.y[1]) + rs < s.y - box);
}

// Keeps the stick at least eps long in x and z, and sets its direction.
[[gnu::always_inline]] inline void set_direction(StickEnds& f, float eps) {
    if (std::fabs(f.x[1] - f.x[0]) <= eps) {
        f.x[1] += eps;
        f.x[0] -= eps;
    }
    if (std::fabs(f.z[1] - f.z[0]) <= eps) {
        f.z[1] += eps;
        f.z[0] -= eps;
    }
    f.vx = f.x[1] - f.x[0];
    f.vy = f.y[1] - f.y[0];
    f.vz = f.z[1] - f.z[0];
}

// Light stage, a stick of the atom itself: its depth towards the light (three quarters of
// it), or false when it leaves the ball away from the light. With perspective its shadow is
// marked (sign flag) and counted.
bool own_shadow_depth(DrawingContext& cx, const BallStickPass& p, const VisitedStick& v, const StickEnds& f, float& dz,
                      int32_t& sign_flag) {
    const BallGeometry& s = cx.ball;
    const ProjectedModel& at = projected_model;
    const int32_t E = v.near_atom, F = v.far_atom;
    const float sign = p.atom == F ? 1.0f : -1.0f;
    dz = sign * f.vz;
    if (p.perspective) {
        // Depth towards the light of the view-frame ends, in the ball's light frame.
        const Mat3& lm = s.tilted_light_matrix;
        dz = sign * (lm(3, 1) * (at.x[E] - at.x[F]) + lm(3, 2) * (at.y[E] - at.y[F]) + lm(3, 3) * (at.z[E] - at.z[F]));
    }
    if (dz < 0.0f) return false;
    if (p.perspective) {
        sign_flag = 1;
        ++cx.ball.own_stick_shadows;
    }
    dz *= 0.75f;
    return true;
}

// Depth of the stick's axis in front of the ball's centre (left 0 in the ring pass); false
// when a drawn stick lies behind the centre, or a shadow stick too far in front.
[[gnu::always_inline]] inline bool depth_before_ball(const BallCentre& s, const BallStickPass& p, const VisitedStick& v, const StickEnds& f,
                       float shadow_depth_limit, float& dz) {
    if (p.ring) return true;
    const float t = std::fabs(f.vy) <= std::fabs(f.vx) ? (s.x - f.x[0]) * f.vz / f.vx : (s.y - f.y[0]) * f.vz / f.vy;
    dz = f.z[0] + t - s.z;
    if (v.style > 0 && dz <= 0.0f) return false;
    if (p.light && dz > shadow_depth_limit) return false;
    return true;
}

// True when the visible part of the stick between the two balls (widened by the margin)
// overlaps the ball.
[[gnu::always_inline]] inline bool crosses_the_ball(const BallCentre& s, const BallStickPass& p, const VisitedStick& v, const StickEnds& f) {
    int32_t thin = 0;
    if (v.style >= 0) {
        if (f.r[0] < 0.1f * v.radius) thin = 1;
        if (f.r[1] < 0.1f * v.radius) thin = 2;
    }
    const float lxy = stick_hypot(f.vx, f.vy);
    const float rr = (p.light ? v.plain_radius : v.radius) + p.margin;
    const float eF = std::sqrt(std::max(0.0f, f.r[0] * f.r[0] - rr * rr));
    const float eE = std::sqrt(std::max(0.0f, f.r[1] * f.r[1] - rr * rr));
    float hv = (lxy - eE - eF) / 2.0f;
    if (thin != 0) hv += rr;
    if (hv <= 0.0f) return false;
    // The cheaper of the two tests first: the distance from the axis needs no square root.
    const float axis_distance = std::fabs((s.x - f.x[0]) * f.vy - (s.y - f.y[0]) * f.vx) / lxy;
    if (!(axis_distance - rr < s.r)) return false;
    const float mx = f.x[0] + (hv + eF) / lxy * f.vx, my = f.y[0] + (hv + eF) / lxy * f.vy;
    return stick_hypot(mx - s.x, my - s.y) < std::sqrt(hv * hv + rr * rr) + s.r;
}

// The outline of the stick (BINKR mode 1, clipped as stick_geometry says) as an occluder
// in front of the ball, with its end ellipse.
void occlude_section_part(DrawingContext& cx, const VisitedStick& v, float margin) {
    StickGeometry& g = cx.stick_geometry;
    g.hiding_margin = margin;
    BINKR(cx, 1, v.near_atom, v.far_atom);
    if (g.hidden_code > 0) return;
    append_front_stick(cx.occluders, g);
    offer_end_ellipse(cx, cx.occluders, g, margin);
}

// A section stick: entered in the parts where its axis lies outside the ball's sphere.
void clip_section_stick(DrawingContext& cx, const BallStickPass& p, const VisitedStick& v, const StickEnds& f,
                        float dz) {
    const BallGeometry& s = cx.ball;
    StickGeometry& g = cx.stick_geometry;
    const float m = p.margin, vx = f.vx, vy = f.vy, vz = f.vz;
    const float ra = projected_model.radius[p.atom];
    const float wz = std::fabs(vz) < 1.0E-5f ? (vz < 0.0f ? -1.0E-5f : 1.0E-5f) : vz;
    const float A = (vx * vx + vy * vy + vz * vz) / (wz * wz);
    const float B = ((f.z[0] - s.z) * vz + (f.y[0] - s.y) * vy + (f.x[0] - s.x) * vx) / wz;
    const float K = ra * ra - ((f.x[0] - s.x) * (f.x[0] - s.x) + (f.y[0] - s.y) * (f.y[0] - s.y) +
                               (f.z[0] - s.z) * (f.z[0] - s.z));
    const float delta = B * B + K * A;
    auto axis_xy = [&](float depth, float& hx, float& hy) {
        hx = f.x[0] + (depth - f.z[0]) / wz * vx;
        hy = f.y[0] + (depth - f.z[0]) / wz * vy;
    };
    if (delta <= 0.0f) {
        if (dz < p.eps) return;
        g.clip_override = 0;
        occlude_section_part(cx, v, m);
        return;
    }
    const float zin = (std::sqrt(delta) - B) / A + f.z[0];
    if (zin <= s.z) return;
    if (zin < f.z[0]) {
        occlude_section_part(cx, v, m);
        return;
    }
    if (zin <= f.z[1]) {
        const float mm = (p.mode <= 0 && zin - s.z < ra / 6.0f) ? 0.0f : m;
        float hx, hy;
        axis_xy(zin, hx, hy);
        g.clip_override = 1;
        g.clip_abscissa = stick_hypot(f.x[1] - hx, f.y[1] - hy) + mm;
        occlude_section_part(cx, v, m);
    }
    const float zout = (-std::sqrt(delta) - B) / A + f.z[0];
    if (zout >= s.z && zout >= f.z[0]) {
        // The back part keeps the full margin, or none close behind the centre.
        const float mb = (p.mode <= 0 && zout - s.z < ra / 6.0f) ? 0.0f : p.margin;
        float hx, hy;
        axis_xy(zout, hx, hy);
        g.clip_override = -1;
        g.clip_abscissa = std::max(0.0f, stick_hypot(f.x[1] - hx, f.y[1] - hy) - mb);
        occlude_section_part(cx, v, mb);
    }
    g.clip_override = 0;
}

// The stick's outline as an occluder in front of the ball (view stage) or as a shadow
// stick (light stage).
void enter_occluder(DrawingContext& cx, const BallStickPass& p, const VisitedStick& v, int32_t own_flag,
                    int32_t sign_flag, float dz) {
    StickGeometry& g = cx.stick_geometry;
    const int code_mode = 1 - 3 * (p.light ? 1 : 0) - own_flag;
    g.hiding_margin = p.margin;
    BINKR(cx, code_mode, v.near_atom, v.far_atom);
    if (g.hidden_code == 1) return;
    if (!p.light) {
        if (g.hidden_code > 0) return;
        append_front_stick(cx.occluders, g);
        offer_end_ellipse(cx, cx.occluders, g, p.margin);
    } else {
        store_shadow_stick(cx.occluders, g, dz, sign_flag);
    }
}

}  // namespace

bool passing_stick_misses(const BallCentre& ball, const BallStickPass& p, const VisitedStick& v,
                          float shadow_depth_limit) {
    if (p.atom == v.near_atom || p.atom == v.far_atom) return false;
    StickEnds f = stick_ends(p, v);
    if (!near_the_ball(ball, p, v, f)) return true;
    set_direction(f, p.eps);
    float dz = 0.0f;
    return !depth_before_ball(ball, p, v, f, shadow_depth_limit, dz) || !crosses_the_ball(ball, p, v, f);
}

bool passing_sticks_enter(DrawingContext& cx, const BallStickPass& p) {
    return p.element >= 0 && cx.ball.nested == 0 && (picture_words().stick_hiding_mode < 1 || p.light);
}

void enter_passing_stick(DrawingContext& cx, const BallStickPass& p, const BallCentre& ball, const VisitedStick& v) {
    const ParameterBlock& pb = picture_words();
    cx.stick_geometry.radius_correction = 0.0f;
    StickEnds f = stick_ends(p, v);
    if (!near_the_ball(ball, p, v, f)) return;
    set_direction(f, p.eps);
    int32_t own_flag = 0, sign_flag = 0;
    float dz = 0.0f;
    if (p.light && (p.atom == v.near_atom || p.atom == v.far_atom)) {
        if (!own_shadow_depth(cx, p, v, f, dz, sign_flag)) return;
        own_flag = 1;
    } else {
        if (!depth_before_ball(ball, p, v, f, pb.shadow_depth_limit, dz)) return;
        if (!crosses_the_ball(ball, p, v, f)) return;
        if (v.style <= 0 && !p.light && !p.ring) {
            clip_section_stick(cx, p, v, f, dz);
            return;
        }
    }
    enter_occluder(cx, p, v, own_flag, sign_flag, dz);
}

}  // namespace gittron
