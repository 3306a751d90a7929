// The cap ellipse of a dash end drawn as rings of tested points joined into polylines.
#include <algorithm>
#include <cmath>

#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_steps.hpp"
#include "devices/pen_plot.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_illumination.hpp"
#include "render/stick/stick_raster.hpp"
#include "render/hiding/visibility.hpp"
#include "render/stick/stick_hypot.hpp"

namespace gittron {

namespace {

// Colour of a cap ring from its light factor.
void cap_ring_colour(DrawingContext& cx) {
    const StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    PenPlotInputs& p = cx.plot.in;
    float value = cx.colour.shading.diffuse_level * l.light_factor + cx.colour.shading.base_level;
    if (l.dark != 0) value = cx.colour.shading.peak_level;
    if (pb.depth_intensity_switch != 0) value = stick_depth_intensity(l.cap_centre.z);
    p.shade_value = value;
    GRAD(cx.colour, cx.plot.in);
    cx.plot.d();
}

// True when no point of the ring made by turning s0 about the axis u through `centre` can
// lie within the drawing limits. The ring's projection is an ellipse whose points lie between
// its half-axes b and a from its centre: the ring misses the limits when they lie wholly
// beyond a, or wholly within b, of that centre (with room for the rounding of the points).
bool ring_misses_limits(Vec3 s0, Vec3 centre, Vec3 u) {
    const ParameterBlock& pb = picture_words();
    const Vec3 w = s0 - centre;
    const float along = dot(w, u);
    const Vec3 across = w - along * u;
    const float a = std::sqrt(dot(across, across));
    const float b = a * std::fabs(u.z);
    const float ex = centre.x + along * u.x, ey = centre.y + along * u.y;
    const float near_x = std::max({pb.window_x_lo - ex, 0.0f, ex - pb.window_x_hi});
    const float near_y = std::max({pb.window_y_lo - ey, 0.0f, ey - pb.window_y_hi});
    const float far_x = std::max(std::fabs(ex - pb.window_x_lo), std::fabs(ex - pb.window_x_hi));
    const float far_y = std::max(std::fabs(ey - pb.window_y_lo), std::fabs(ey - pb.window_y_hi));
    const float near = stick_hypot(near_x, near_y), far = stick_hypot(far_x, far_y);
    const float slack = 1.0E-4f * (a + std::fabs(ex) + std::fabs(ey) + far) + 1.0E-6f;
    return a + slack < near || b - slack > far;
}

}  // namespace

void stick_cap_ellipse(DrawingContext& cx) {
    const StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    const Vec3 centre = l.cap_centre;
    const Vec3 u = l.axis;
    const float full = std::sqrt(std::max(1.0E-12f, dot(l.cap_start - centre, l.cap_start - centre)));
    const bool coloured_rings = l.light_factor_set != 0 && cx.ball_words.shading_code != 0 && pb.shading_code_flag >= 0 &&
                                (pb.shading_switch != 0 || cx.ball_words.shading_code == 2);
    const float inward = l.spacing * (l.cap == 1 ? l.far_over_near : 1.0f);
    const int32_t segments = std::max(16, l.segments);
    for (int ring = 0; ring < l.rings; ++ring) {
        const float rho = l.cap_radius - static_cast<float>(ring) * inward;
        if (rho <= 0.0f) break;
        if (ring >= 2 && coloured_rings) cap_ring_colour(cx);
        const Vec3 s0 = centre + (rho / full) * (l.cap_start - centre);
        // Every point of a ring that misses the limits would be hidden: a cap far larger
        // than the drawing would otherwise walk each of its rings point by point.
        if (l.crossing != 0 && ring_misses_limits(s0, centre, u)) continue;
        float a = kStickTwoPi / static_cast<float>(segments);
        // Walk towards the viewer first.
        if (turn_about(s0, centre, u, a).z < turn_about(s0, centre, u, -a).z) a = -a;
        VisibleRuns runs(cx);
        for (int32_t i = 0; i <= segments; ++i) {
            if (interrupted_at(cx, i + 1)) break;
            const Vec3 pt = i == 0 ? s0 : turn_about(s0, centre, u, a * static_cast<float>(i));
            if (l.front_only != 0 && i > 1 && pt.z < s0.z - 1.0E-6f) break;
            p.x = pt.x;
            p.y = pt.y;
            p.depth = pt.z;
            p.hidden = 0;
            if (l.crossing != 0 && outside_drawing_limits(pt.x, pt.y)) p.hidden = 1;
            if (p.hidden == 0) VERKUS(cx, cx.occluders, cx.plot.in);
            if (p.hidden == 0 && l.use_exclusion != 0 && near_exclusion_distance(cx, pt.x, pt.y, pt.z) < l.exclusion)
                p.hidden = 1;
            if (p.hidden == 0 && l.marked != 0) {
                // The side facing the light shows only where it lies in shadow.
                const Mat3& m = s.tilted_light_matrix;
                const Vec3 d = pt - centre;
                const float lz = m(3, 1) * d.x + m(3, 2) * d.y + m(3, 3) * d.z;
                if (lz > 0.0f) {
                    if (in_eye_ball_shadow(cx, pt) || in_ball_shadow(cx, cx.occluders, cx.plot.in, pt)) {
                        p.shade_value = cx.stick_light.shadow_intensity;
                        if (cx.ball_words.shading_code != 0) GRAD(cx.colour, cx.plot.in);
                    } else {
                        p.hidden = 1;
                    }
                }
            }
            p.x = pt.x;
            p.y = pt.y;
            p.depth = pt.z;
            runs.point(p.hidden == 0);
        }
        runs.finish();
        if (stopped(cx)) return;
    }
}

}  // namespace gittron
