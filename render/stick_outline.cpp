/*
 * Draws one stick of the stick list as outline or hatch lines plus the rims of its dash ends.
 * UMSHAS splits the stick into dashes with dash_span, turns each outline line about the axis
 * towards the viewer and hands every line it keeps to draw_hatch_dots or draw_stick_line, then the
 * rims to draw_cap. These helpers cut a line into samples that travel through the shared
 * plot_layer: position first, then the hidden flag, then the emit call. The stick record and the
 * exclusion circle in sd are only read here, so they must be filled beforehand, and stick_light
 * must be set up before hatching starts.
 */
#include "render/stick_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_steps.hpp"
#include "devices/depth_cue_words.hpp"
#include "render/depth_cue.hpp"
#include "render/device_coordinates.hpp"
#include "render/dot_shading.hpp"
#include "render/emit.hpp"
#include "render/occluder_list.hpp"
#include "render/picture_words.hpp"
#include "render/renderer_state.hpp"
#include "render/scope_guard.hpp"
#include "render/stick_entries.hpp"
#include "render/stick_geometry.hpp"
#include "render/stick_illumination.hpp"
#include "render/stick_state.hpp"
#include "render/visibility.hpp"
#include "shell/keyboard.hpp"

namespace gittron {

namespace {

constexpr float kTwoPi = kStickTwoPi;

// A point exactly on a window edge counts as inside, because all four comparisons are strict.
bool outside_limits(float x, float y) {
    const ParameterBlock& pb = parameters;
    return x < pb.window_x_lo || x > pb.window_x_hi || y < pb.window_y_lo || y > pb.window_y_hi;
}

// Tests and emits one point of a stick line.
void stick_point(Vec3 pt, bool use_exclusion) {
    PlotLayer& p = plot_layer;
    p.x = pt.x;
    p.y = pt.y;
    p.depth = pt.z;
    p.hidden = 0;
    if (outside_limits(pt.x, pt.y)) p.hidden = 1;
    // near_exclusion is compared with a squared distance, so it holds the square of the circle's
    // radius.
    if (p.hidden == 0 && use_exclusion) {
        const float dx = pt.x - sd.near_x, dy = pt.y - sd.near_y;
        if (dx * dx + dy * dy < sd.near_exclusion) p.hidden = 1;
    }
    // VERKUS runs only for points that passed the two cheap tests, but the emit call below is made
    // for hidden points too.
    if (p.hidden == 0) VERKUS();
    emit_polyline_point();
}

// Each line starts with polyline_control at 1. Only if it has become 0 by now is the closing call
// made, marked by -1; a line still at 1 gets none.
void finish_polyline() {
    PlotLayer& p = plot_layer;
    if (p.polyline_control == 0) {
        p.polyline_control = -1;
        emit_polyline_point();
    }
}

// One outline or hatch line as a run of tested samples.
void draw_stick_line(Vec3 s, Vec3 e) {
    // A zero or negative dot_step falls back to 0.01, which keeps the division below finite.
    const float step = parameters.dot_step > 0.0f ? parameters.dot_step : 0.01f;
    const float len = std::hypot(e.x - s.x, e.y - s.y);
    // The length is measured in x and y only, so the samples are evenly spaced in the picture.
    // Length 1.0 with step 0.01 gives 100 intervals and 101 samples; a line seen end-on still gets
    // one interval.
    const int32_t n = std::max(1, std::min(100000, saturating_trunc(len / step + 0.5f)));
    PlotLayer& p = plot_layer;
    p.pen_flag = 0;
    p.polyline_control = 1;
    for (int32_t i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        stick_point(s + t * (e - s), true);
    }
    finish_polyline();
}

// One hatch line of a shaded stick as a row of dots, lit by its start point.
void draw_hatch_dots(Vec3 s, Vec3 e, Vec3 origin, Vec3 axis) {
    const ParameterBlock& pb = parameters;
    PlotLayer& p = plot_layer;
    const bool raster = raster_printer_flag() != 0;
    const float step = pb.dot_step > 0.0f ? pb.dot_step : 0.01f;
    const float len = std::hypot(e.x - s.x, e.y - s.y);
    const int32_t n = std::max(1, std::min(100000, saturating_trunc(len / step + 0.5f)));
    // Axis point at the line's start for the surface normal.
    const Vec3 o = origin + dot(s - origin, axis) * axis;
    const float sp[3] = {s.x, s.y, s.z}, op[3] = {o.x, o.y, o.z};
    // The lighting is computed once per line, before the loop; each lit dot below starts from the
    // same stick_light.intensity.
    STABOB(sp, op);
    p.pen_flag = 0;
    p.previous_pen_flag = 0;
    p.earlier_pen_flag = 0;
    // The row primitive draws the previous sample at the caller's row y; along a slanted
    // line that is the previous sample's own y.
    float previous_y = s.y;
    for (int32_t i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const Vec3 pt = s + t * (e - s);
        p.previous_y = previous_y;
        previous_y = pt.y;
        p.x = pt.x;
        p.y = pt.y;
        p.depth = pt.z;
        p.pen_flag = 0;
        p.hidden = outside_limits(pt.x, pt.y) ? 1 : 0;
        if (p.hidden == 0) {
            const float dx = pt.x - sd.near_x, dy = pt.y - sd.near_y;
            if (dx * dx + dy * dy < sd.near_exclusion) p.hidden = 1;
        }
        if (p.hidden == 0) VERKUS();
        if (p.hidden == 0) {
            // Without lighting, each visible dot is drawn and the shade and shadow steps are
            // skipped.
            if (pb.shading_code_flag < 0 || stick_light.lighting_switch == 0) {
                p.pen_flag = 1;
            } else {
                p.shade_value = stick_light.intensity;
                bool dropped = false;
                if (stick_light.skip_shadow_test == 0 && occluders.count[2] > 0) {
                    RendererState& rs = renderer;
                    const Mat3& lm = pb.light_matrix;
                    // The shadow test works in the light's frame, so the point is first multiplied
                    // by light_matrix.
                    rs.shadow_x = lm(1, 1) * pt.x + lm(1, 2) * pt.y + lm(1, 3) * pt.z;
                    rs.shadow_y = lm(2, 1) * pt.x + lm(2, 2) * pt.y + lm(2, 3) * pt.z;
                    rs.shadow_depth = lm(3, 1) * pt.x + lm(3, 2) * pt.y + lm(3, 3) * pt.z;
                    VESKUS();
                    if (p.hidden != 0) {
                        // Blends from the lit value towards the shadow value with weight u
                        // squared. Intensity 0.2, shadow intensity 0.8 and u = 0.5 give 0.6 * 0.25
                        // + 0.2 = 0.35; u = 1 gives the full shadow value.
                        const float u = rs.nearest_shadow * shading.cue_offset + 1.0f;
                        p.shade_value = (stick_light.shadow_intensity - p.shade_value) * u * u + p.shade_value;
                    } else if (pb.shadow_only_switch != 0) {
                        dropped = true;
                    }
                    // VESKUS reports a shadow through the same flag that marks covered points, so
                    // it is cleared here; a shadowed dot is still a visible one.
                    p.hidden = 0;
                }
                if (dropped) {
                    p.pen_flag = 0;
                } else if (device_shading_code() == 0) {
                    RANDOM();
                    if (pb.picture_dot_pattern < 2) {
                        // Shade becomes dot density: the larger shade_value is, the more random
                        // values fall below it and set the pen.
                        if (p.random_value < p.shade_value) p.pen_flag = 1;
                    } else {
                        DITHER();
                    }
                } else {
                    GRAX();
                    p.pen_flag = 1;
                }
            }
        }
        emit_row_sample(raster);
    }
    // Closing sample: ends the last run of the line.
    p.previous_y = previous_y;
    p.pen_flag = 0;
    emit_row_sample(raster);
}

// The rim of a dash end: from its outline point around the front of the stick until a
// point lies deeper than the start.
void draw_cap(Vec3 centre, Vec3 start, Vec3 axis, float radius, int32_t segments, int rings, float spacing,
              bool use_exclusion) {
    // The floor keeps the scaling by rho / full finite when the start point coincides with the
    // centre.
    const float full = std::sqrt(std::max(1.0E-12f, dot(start - centre, start - centre)));
    for (int ring = 0; ring < rings; ++ring) {
        // Rings shrink inwards by one spacing each. Radius 0.05 with spacing 0.02 gives 0.05, 0.03
        // and 0.01, and the next ring would be negative and ends the loop.
        const float rho = radius - static_cast<float>(ring) * spacing;
        if (rho <= 0.0f) break;
        const Vec3 s0 = centre + (rho / full) * (start - centre);
        float a = kTwoPi / static_cast<float>(segments);
        // Walk towards the viewer first.
        if (turn_about(s0, centre, axis, a).z < turn_about(s0, centre, axis, -a).z) a = -a;
        PlotLayer& p = plot_layer;
        p.pen_flag = 0;
        p.polyline_control = 1;
        stick_point(s0, use_exclusion);
        for (int32_t i = 1; i <= segments; ++i) {
            const Vec3 pt = turn_about(s0, centre, axis, a * static_cast<float>(i));
            // Larger z is nearer the viewer, so the walk ends once it sinks behind its start. The
            // tolerance absorbs rounding: on a rim seen face-on all depths are equal and the full
            // circle is drawn.
            if (i > 1 && pt.z < s0.z - 1.0E-6f) break;
            stick_point(pt, use_exclusion);
        }
        finish_polyline();
    }
}
}  // namespace

void dash_span(int i, int n, float& f0, float& f1) {
    if (n < 2) {
        f0 = 0.0f;
        f1 = 0.0f;
        return;
    }
    const float s = 1.0f / (static_cast<float>(n - 1) + 0.5f);
    f0 = static_cast<float>(i - 1) * s;
    f1 = static_cast<float>(n - i) * s;
}

// The double cross product leaves the part of v perpendicular to d. The angle between it and q,
// taken to have length near_radius, is subtracted from a full turn, so the result lies between pi
// and two pi; a right angle gives 1.5 pi.
float stick_grid_start_angle(const float d[3], const float v[3], const float q[3], float near_radius) {
    const Vec3 dv{d[0], d[1], d[2]}, vv{v[0], v[1], v[2]}, qv{q[0], q[1], q[2]};
    const Vec3 u = cross(vv, dv);
    const Vec3 w = cross(dv, u);
    const float wl = std::sqrt(dot(w, w));
    // Written as a negated comparison so that a NaN also ends here instead of reaching acos.
    if (!(wl * near_radius > 1.0E-12f) || !std::isfinite(wl)) return 0.0f;  // seen end-on
    const float c = std::clamp(dot(qv, w) / (wl * near_radius), -1.0f, 1.0f);
    return kTwoPi - std::acos(c);
}

void UMSHAS(int k) {
    const ParameterBlock& pb = parameters;
    RendererState& s = renderer;
    const StickRecord& rec = stick_list.record[k];
    // Both guards put their settings back on every way out, including the returns after a key
    // press.
    RestoreOnExit<int32_t> keep_circle(s.circle_ellipse, s.circle_ellipse);
    s.circle_ellipse = 0;
    // Shaded lines change colour with the step along the line; the runs start and end at
    // their own samples.
    RestoreOnExit<int32_t> keep_steps(parameters.colour_step_switch);
    if (device_shading_code() != 0 && pb.shading_switch != 0) parameters.colour_step_switch = 1;
    PlotLayer& pl = plot_layer;
    pl.start_offset_x = pl.start_offset_y = pl.inner_offset_x = pl.inner_offset_y = 0.0f;
    pl.end_offset_x = pl.end_offset_y = 0.0f;
    const float far = std::fabs(rec.end_radius);
    const float near = std::fabs(rec.end_radius * rec.radius_ratio);
    if (pb.shading_switch < 0 && near < pb.picture_line_width) return;
    int32_t line_count = 1;
    float spacing = pb.picture_line_width;
    if (rec.end_radius < 0.0f && pb.shading_switch >= 0) {
        // A negative end_radius asks for a filled stick: the count is set so high that normally
        // the turn past the front ends the lines.
        line_count = 1000;
    } else if (pb.shading_switch < 1 || s.forced_shading_flag != 0) {
        float wcue = pb.stick_line_width;
        if (pb.line_width_cue_mode != 0) {
            depth_cue.input_depth = saved_depth(sd.partner);
            BROADV(0);
            wcue = depth_cue_block.line_width;
        }
        // Rounds the width up unless it exceeds a whole number by less than about 0.1. Width 2.5
        // gives 3 lines spaced 0.75 line widths apart, so together they cover 1.5 + 1 = 2.5 line
        // widths.
        line_count = std::max(1, saturating_trunc(wcue + 0.9f));
        if (line_count > 1) spacing = (wcue - 1.0f) / static_cast<float>(line_count - 1) * pb.picture_line_width;
    }
    line_count = std::min(line_count, 1000);
    // Lines at equal angles crowd together near the outline when projected; those closer than this
    // to the last drawn one are left out.
    const float min_distance = 0.8f * spacing;
    // The magnitude of full_radius serves here as the number of dashes.
    const int32_t dashes = std::max(1, saturating_trunc(std::fabs(rec.full_radius)));
    const int32_t n = dashes < 2 ? 1 : dashes;
    const Vec3 p1 = from(rec.point[1]), p2 = from(rec.point[2]);
    Vec3 axis = p2 - p1;
    const float axis_len = std::sqrt(dot(axis, axis));
    // A stick of no length gets an arbitrary unit axis, so the turns and projections stay finite.
    axis = (axis_len > 1.0E-12f) ? (1.0f / axis_len) * axis : Vec3{1.0f, 0.0f, 0.0f};
    const float cap_angle = std::fabs(rec.near_cap_angle);
    // Steps are about a fifth of a line spacing along the surface. Spacing 0.01, near radius 0.1
    // and cap angle 3.01 give 0.02 per step, hence 150 steps and M = 151.
    const int32_t q = near > 0.0f && spacing > 0.0f
                          ? std::min(10000, saturating_trunc(cap_angle / ((spacing / near) / 5.0f)))
                          : 0;
    const int32_t M = q + 1;
    const float step = cap_angle / static_cast<float>(std::max(1, q));
    const bool thin_end = rec.end_code > 1;
    const bool hatched = pb.shading_switch > 0 && s.forced_shading_flag == 0;
    StickIllumination& light = stick_light;
    light.maximum_intensity = 0.0f;
    light.raster_switch = 0;
    light.signed_style_code = bond_table.style_code[rec.bond];
    light.lighting_switch = 1;
    if (pb.shading_switch == 0 || (pb.shading_switch < 0 && device_shading_code() != 2) ||
        (pb.shading_switch > 0 && pb.shading_code_flag < 0))
        light.lighting_switch = 0;
    int32_t lines_drawn = 0;
    // Dashes are drawn from the second end back to the first.
    for (int i = n; i >= 1; --i) {
        float f0, f1;
        dash_span(i, n, f0, f1);
        const float t1 = 1.0f - f1;
        const Vec3 origin = p1 + f0 * (p2 - p1);
        if (hatched) {
            // Normal data of the dash for the surface lighting.
            const float dr = near - far;
            // The radius tapers linearly from near to far: 0.10 and 0.05 give 0.08 at f0 = 0.4.
            const float r0 = near - dr * f0;
            const float len2 = std::max(axis_len * axis_len, 1.0E-6f);
            const Vec3 axial = dr > 1.0E-4f ? (dr * r0 / len2) * (p2 - p1) : Vec3{};
            light.axial_normal[0] = axial.x;
            light.axial_normal[1] = axial.y;
            light.axial_normal[2] = axial.z;
            light.normal_length = r0 * std::sqrt(1.0f + dr * dr / len2);
            const float nl2 = std::max(light.normal_length * light.normal_length, 1.0E-12f);
            float offset = 1.0f;
            for (int c = 0; c < 3; ++c) {
                // The factor is two over the squared normal length, as in a mirror reflection
                // about a normal that is not of unit length.
                light.reflection[c] = s.second_light[c + 1] * 2.0f / nl2;
                offset += s.second_light[c + 1] * s.tilted_light[c + 1];
            }
            light.reflection_offset = offset;
        }
        if (rec.end_code != 4 && rec.end_code != 8) {
            for (int side = 1; side <= 2; ++side) {
                const Vec3 a0 = from(rec.point[side == 1 ? 3 : 4]), a1 = from(rec.point[side == 1 ? 5 : 6]);
                // Both ends lie on the same side line of the stick and are later turned by the
                // same angle, so the line stays on the tapered surface.
                Vec3 ls = a0 + f0 * (a1 - a0), le = a0 + t1 * (a1 - a0);
                // Turn towards the front of the stick.
                float ang = step;
                if (turn_about(ls, origin, axis, ang).z < turn_about(ls, origin, axis, -ang).z) ang = -ang;
                Vec3 last = ls;
                int32_t drawn = 0;
                bool last_line = false;
                for (int32_t j = 1; j <= M; ++j) {
                    // Keys are polled at steps 1, 8, 15 and so on, counting skipped lines and
                    // running on across sides and dashes.
                    if ((++lines_drawn) % 7 == 1) {
                        KEYCHK(-1);
                        if (status_word() != 0) return;
                    }
                    if (j > 1) {
                        const Vec3 ns = turn_about(ls, origin, axis, ang), ne = turn_about(le, origin, axis, ang);
                        // Depth falling again means the line has passed the front. For outlines,
                        // the next line that is far enough away is still drawn and then ends this
                        // side.
                        if (ns.z < ls.z) last_line = true;
                        ls = ns;
                        le = ne;
                        // The distance is taken from the last drawn line, so skipped steps add up
                        // until one is far enough.
                        if (std::hypot(ls.x - last.x, ls.y - last.y) < min_distance) continue;
                    }
                    if (hatched) {
                        // Distance from the middle of the sweep: with M = 5, j = 3 gives 0.2 and j
                        // = 5 gives 1.
                        light.across = static_cast<float>(std::abs(2 * j - M)) / static_cast<float>(M);
                        light.line_counter = j - 1;
                        draw_hatch_dots(ls, le, origin, axis);
                        last = ls;
                        continue;
                    }
                    draw_stick_line(ls, le);
                    last = ls;
                    if (++drawn >= line_count || last_line) break;
                }
            }
        }
        // Caps.
        if (pb.stick_hiding_mode < 2 && near >= pb.half_line_width) {
            const float dot_step = pb.dot_step > 0.0f ? pb.dot_step : 0.01f;
            // One segment per dot step round the far rim, at least 16 so that small rims stay
            // round.
            int32_t segments = std::max(16, std::min(100000, saturating_trunc(far * kTwoPi / dot_step)));
            const int rings = std::max(1, std::min(line_count, spacing > 0.0f ? saturating_trunc(near / spacing) : 1));
            const Vec3 a0 = from(rec.point[3]), a1 = from(rec.point[5]);
            // f1 counts from the second end, so f1 = 0 gives the far radius.
            const float r_end = (near - far) * f1 + far;
            draw_cap(p1 + t1 * (p2 - p1), a0 + t1 * (a1 - a0), axis, r_end, segments,
                     rec.end_radius < 0.0f ? 1 : rings, spacing, true);
            // The first dash gets a rim at its start only for end codes above 1. That rim also
            // skips the exclusion circle, which could otherwise remove it.
            if (i > 1 || thin_end) {
                const float r_start = near - (near - far) * f0;
                segments = std::max(16, saturating_trunc(static_cast<float>(segments) * std::fabs(rec.radius_ratio) *
                                                         (i == 1 ? 2.0f : 1.0f)));
                segments = std::min(segments, 100000);
                draw_cap(origin, a0 + f0 * (a1 - a0), axis, r_start, segments, rec.end_radius < 0.0f ? 1 : rings,
                         spacing, i > 1);
            }
        }
        // Polled once more per dash, since end codes 4 and 8 draw no side lines and so never reach
        // the check above.
        KEYCHK(-1);
        if (status_word() != 0) return;
    }
}

}  // namespace gittron
