// Drawing of one stick (UMSHAS): outline lines, hatch lines or grid lines that follow the
// stick's surface, raster dot shading, and the caps at the ends of its dashes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/view_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/depth_cue.hpp"
#include "common/device_coordinates.hpp"
#include "render/picture/ball_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/emit.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "render/stick/stick_drawing.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_illumination.hpp"
#include "render/stick/stick_raster.hpp"
#include "render/stick/stick_state.hpp"
#include "render/stick/stick_hypot.hpp"
#include "shell/keyboard.hpp"

namespace gittron {

namespace {

constexpr float kTwoPi = kStickTwoPi;
constexpr float kPi = 3.14159265f;

// Draws the generator line from start to end as a line of dots.
void draw_generator(DrawingContext& cx, Vec3 start, Vec3 end, bool lit) {
    // The line drawer takes its input from these shared words, so they must be complete before the
    // call. Lit lines go point by point, the others as a polyline.
    StickLines& l = cx.stick_lines;
    l.start = start;
    l.end = end;
    l.lit = lit ? 1 : 0;
    l.polyline = lit ? 0 : 1;
    l.use_exclusion = 1;
    UMSHHR(cx, 1);
}

// Grid words of the stick: mode, period and the angles of the two outline lines.
void set_up_grid(DrawingContext& cx, const StickRecord& rec) {
    StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    // The switch is negative here, and its size less one holds two digits: -12 gives 11, so mode 1
    // and sub-mode 1; -3 gives 2, so mode 0 and sub-mode 2, for which draw_dash draws no lines
    // along the stick.
    const int32_t m = std::abs(pb.shading_switch) - 1;
    l.grid_mode = m / 10;
    l.grid_sub_mode = m % 10;
    if (cx.ball_words.shading_code == 2) {
        l.grid_mode = 2;
        l.grid_sub_mode = 1;
    }
    // Grid angles are measured from the viewing direction. For a stereo picture it is tilted to
    // one of four sides, chosen by the tens digit of the label word: 235 gives 3, the default
    // case.
    float v[3] = {0.0f, 0.0f, 1.0f};
    if (pb.stereo_code != 0) {
        const float sg = view_block.stereo.sine, ta = view_block.stereo.cosine;
        switch (((std::abs(pb.label_word_2) % 100) / 10) % 4) {
            case 0: v[0] = sg; v[1] = 0.0f; break;
            case 1: v[0] = 0.0f; v[1] = -sg; break;
            case 2: v[0] = -sg; v[1] = 0.0f; break;
            default: v[0] = 0.0f; v[1] = sg; break;
        }
        v[2] = ta;
    }
    const Vec3 dv = l.p2 - l.p1;
    const Vec3 qv = from(rec.point[3]) - l.p1;
    const float d[3] = {dv.x, dv.y, dv.z}, q[3] = {qv.x, qv.y, qv.z};
    // With c the cosine between the corner and the reference direction, side 1 starts at 2 pi -
    // acos(c) and counts up, side 2 starts at acos(c) and counts down, so that both meet at the
    // reference direction.
    const float start = stick_grid_start_angle(d, v, q, l.near_radius);
    // The second outline line lies as far on the other side of the reference direction.
    float start2 = kTwoPi - start;
    // The code packs three values: 120150 gives a factor of 1.50, spacing mode 2 and offset switch
    // 1. A factor of zero counts as 1.
    const int32_t code = pb.grid_line_code;
    float factor = static_cast<float>(code % 10000) / 100.0f;
    if (factor < 0.001f) factor = 1.0f;
    const int32_t spacing_mode = (code / 10000) % 10;
    const int32_t offset_switch = code / 100000;
    const float rs = stick_fraction(projected_model.bond_radius[rec.bond]);
    const float lw = pb.picture_line_width > 0.0f ? pb.picture_line_width : 1.0f;
    // Mode 0 takes the number of grid lines from the radius in line widths: a ratio of 10 with
    // factor 1 gives 15.5 * 0.66 = 10.23, so 10 lines. The other modes take it from the
    // circumference and the device resolution.
    int32_t g = spacing_mode == 0 ? saturating_trunc(((rs / lw) * factor * 1.5f + 0.5f) * 0.66f)
                                  : saturating_trunc(rs * factor * kTwoPi * device_resolution());
    // At least one line must remain, because the period below divides by g.
    g = std::max(1, std::min(100000, saturating_trunc(static_cast<float>(g) * control_block.grid_factor)));
    float extra = 0.0f;
    // The bond number gives each stick its own shift below one radian, 0.14 for bond 1 and 0.28
    // for bond 2, so that the grids of neighbouring sticks do not line up.
    if (offset_switch != 0 && g > 4) extra += std::fmod(static_cast<float>(std::abs(rec.bond)) * kPi, 1.0f);
    // Mode 0 alternates marked and unmarked lines, hence twice as many. The even count also keeps
    // the parity the same when the angle is counted from 0 or from 2 pi, as the two sides do.
    if (l.grid_mode == 0) g *= 2;
    l.grid_period = kTwoPi / static_cast<float>(g);
    // Half the width of a thick grid line as an angle: 3 lines at spacing 0.01 on radius 0.15 give
    // 0.1. This needs line_count and spacing, which UMSHAS therefore sets before the grid.
    if (l.line_count > 1 && rs > 0.0f) extra += static_cast<float>(l.line_count) * l.spacing / (2.0f * rs);
    if (!std::isfinite(extra)) extra = 0.0f;
    l.grid_start[0] = start + extra;
    l.grid_start[1] = start2 + extra;
}

// Lines of one side of the dash (vector hatching, outline lines or grid lines). False on
// Escape.
bool draw_side(DrawingContext& cx, int side, bool hatched, int32_t lines_per_side, float angle_step) {
    StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    const StickRecord& rec = cx.stick_list.record[cx.ball.stick_index];
    StickIllumination& light = cx.stick_light;
    // f0 is measured from the near end and f1 from the far end, so the dash runs from f0 to 1 - f1
    // along the edge between the two corners.
    const float t1 = 1.0f - l.f1;
    const Vec3 a0 = from(rec.point[side == 1 ? 3 : 4]), a1 = from(rec.point[side == 1 ? 5 : 6]);
    Vec3 ls = a0 + l.f0 * (a1 - a0), le = a0 + t1 * (a1 - a0);
    // Turn towards the front of the stick.
    float ang = angle_step;
    // The sense of rotation differs between the two sides, so one step is tried each way and the
    // one that brings the line nearer to the viewer, with the larger z, is kept.
    if (turn_about(ls, l.origin, l.axis, ang).z < turn_about(ls, l.origin, l.axis, -ang).z) ang = -ang;
    const bool grid = pb.shading_switch < 0;
    const bool outline = !grid && !hatched;
    // Grid lines: the turning angle counted in grid periods from the outline line.
    const float direction = side == 1 ? 1.0f : -1.0f;
    float grid_position = l.grid_period > 0.0f ? l.grid_start[side - 1] / l.grid_period : 0.0f;
    int32_t grid_left = 0;  // lines still to draw for the current grid line
    Vec3 last = ls;
    bool any_drawn = false;
    int32_t drawn = 0;
    bool last_one = false;
    for (int32_t j = 1; j <= lines_per_side; ++j) {
        // The keyboard is polled at steps 1, 8, 15 and so on, which keeps Escape responsive
        // without asking at each line.
        if (j % 7 == 1 && interrupted(cx)) return false;
        bool deeper = false;
        if (j > 1) {
            // Each line is turned from the previous one, not from the corner, so this has to run
            // also for steps that draw nothing.
            const Vec3 ns = turn_about(ls, l.origin, l.axis, ang), ne = turn_about(le, l.origin, l.axis, ang);
            deeper = ns.z < ls.z;
            ls = ns;
            le = ne;
        }
        // Near the outline a turn hardly moves the line in projection. Measuring the distance in x
        // and y from the last line drawn, not from the last step, keeps lines there from piling
        // up.
        const bool far_enough = !any_drawn || stick_hypot(ls.x - last.x, ls.y - last.y) >= l.min_distance;
        if (grid) {
            if (j > 1 && l.grid_period > 0.0f) {
                const float next = grid_position + direction * angle_step / l.grid_period;
                const float lo = std::floor(std::min(grid_position, next)), hi = std::floor(std::max(grid_position, next));
                if (hi != lo) {
                    // A whole number of grid periods was passed: a grid line starts here.
                    const int32_t whole = saturating_trunc(direction > 0.0f ? hi : lo + 1.0f);
                    grid_left = std::max(1, l.line_count);
                    l.marked = (l.grid_mode == 1 || (l.grid_mode == 0 && std::abs(whole) % 2 == 1)) ? 1 : 0;
                    grid_position = next;
                    if (!std::isfinite(grid_position)) grid_position = 0.0f;
                    // The first line of a grid line is drawn wherever it lies.
                    light.across = static_cast<float>(std::abs(2 * j - lines_per_side)) /
                                   static_cast<float>(lines_per_side);
                    light.line_counter = 0;
                    draw_generator(cx, ls, le, l.marked != 0);
                    last = ls;
                    any_drawn = true;
                    --grid_left;
                    continue;
                }
                grid_position = next;
            }
            // The remaining lines that give a grid line its thickness. With line_count 3, the
            // first line has counter 0 and these get 1 and 2, each at least min_distance from the
            // last.
            if (grid_left > 0 && far_enough) {
                light.line_counter = std::max(1, l.line_count) - grid_left;
                draw_generator(cx, ls, le, l.marked != 0);
                last = ls;
                any_drawn = true;
                --grid_left;
            }
            continue;
        }
        // Outline only: once the generator turns away from the viewer, the next line drawn
        // is the last.
        if (outline && deeper) last_one = true;
        if (!(j == 1 || far_enough)) continue;
        if (hatched) {
            // Of 10 lines, number 5 gets 0 and number 10 gets 1, which STABOB uses for edge
            // shading. The counter starts at 0 at the outline, so the first lines are the ones
            // that receive the outline emphasis.
            light.across = static_cast<float>(std::abs(2 * j - lines_per_side)) / static_cast<float>(lines_per_side);
            light.line_counter = j - 1;
            draw_generator(cx, ls, le, light.lighting_switch != 0);
            last = ls;
            any_drawn = true;
            continue;
        }
        if (outline) {
            light.line_counter = drawn;
            draw_generator(cx, ls, le, false);
            last = ls;
            any_drawn = true;
            // Lines are added from the outline inwards until the line width is filled, or until
            // the surface has turned past its front.
            if (++drawn >= l.line_count || last_one) break;
        }
    }
    return true;
}

// The caps of the dash. False on Escape.
bool draw_caps(DrawingContext& cx, const StickRecord& rec, bool rims) {
    const StickDraw& sd = cx.stick_draw;
    StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    const bool shaded = pb.shading_switch > 0 && s.forced_shading_flag == 0;
    const float dot_step = pb.dot_step > 0.0f ? pb.dot_step : 0.01f;
    const float t1 = 1.0f - l.f1;
    const Vec3 a3 = from(rec.point[3]), a5 = from(rec.point[5]);
    // One segment per dot step of the circumference: radius 0.1 and step 0.01 give 62. The limits
    // keep small caps round and large ones bounded.
    const int32_t base_segments =
        std::max(16, std::min(100000, saturating_trunc(std::fabs(rec.end_radius) * kTwoPi / dot_step)));
    // A rim is thickened with inner rings, as many as fit into the radius but no more than
    // line_count. A negative end radius gets a single ring, since its line_count can be 1000.
    auto rings_for = [&](float radius) {
        int32_t n = l.spacing > 0.0f ? saturating_trunc(radius / l.spacing) : 1;
        n = std::max(1, std::min(n, l.line_count));
        return rec.end_radius < 0.0f ? 1 : n;
    };
    // Tests the square around the cap against the window: false when it lies wholly outside, so
    // the cap is skipped, and crossing is set when it is only partly inside.
    auto square = [&](Vec3 c, float r, bool& crossing) {
        if (c.x + r < pb.window_x_lo || c.x - r > pb.window_x_hi || c.y + r < pb.window_y_lo ||
            c.y - r > pb.window_y_hi)
            return false;
        crossing = c.x - r < pb.window_x_lo || c.x + r > pb.window_x_hi || c.y - r < pb.window_y_lo ||
                   c.y + r > pb.window_y_hi;
        return true;
    };
    const bool printer = pb.printer_shading_switch != 0;
    // First cap: the rim at the dash's far end.
    {
        l.cap = 1;
        l.cap_centre = l.p1 + t1 * (l.p2 - l.p1);
        l.cap_start = a3 + t1 * (a5 - a3);
        l.cap_radius = l.r1;
        l.segments = base_segments;
        l.rings = rings_for(l.r1);
        l.front_only = 1;
        l.use_exclusion = 1;
        l.light_factor_set = 0;
        l.dark = 0;
        l.marked = pb.shading_switch < 0 && l.grid_mode != 2 ? 1 : 0;
        bool crossing = false;
        if (rims && !printer && square(l.cap_centre, l.r1, crossing)) {
            l.crossing = crossing ? 1 : 0;
            if (pb.shading_switch > 0 && cx.ball_words.shading_code != 0 && pb.shading_code_flag >= 0) {
                // The rim takes its colour from the strongest intensity STABOB found on this stick
                // so far, so the surface has to be drawn first. If no point was lit, 0.75 stands
                // in and the shade is 0.675.
                const float mx = cx.stick_light.maximum_intensity;
                p.shade_value = (mx > 0.001f ? mx : 0.75f) * 0.9f;
                GRAD(cx.colour, cx.plot.in);
                cx.plot.d();
            } else if (cx.ball_words.shading_code != 0) {
                p.shade_value = 1.0f;
                GRAD(cx.colour, cx.plot.in);
            }
            UMSHHR(cx, 2);
            if (stopped(cx)) return false;
        }
    }
    // Second cap: the dash's near end face, towards the viewer.
    const bool thin = rec.end_code > 1;
    // The near end face of dash 1 is drawn only for end codes above 1; the later dashes begin
    // after a gap, so theirs is drawn in any case.
    if (l.dash > 1 || thin) {
        l.cap = 2;
        l.cap_centre = l.origin;
        l.cap_start = a3 + l.f0 * (a5 - a3);
        l.cap_radius = l.r0;
        // The ratio scales the far end's segment count to the near end's size, and dash 1 gets
        // twice as many: 62 segments with ratio 1.5 become 186.
        const float scale = std::fabs(rec.radius_ratio) * (l.dash == 1 ? 2.0f : 1.0f);
        l.segments = std::max(16, std::min(100000, saturating_trunc(static_cast<float>(base_segments) * scale)));
        l.rings = rings_for(l.r0);
        const bool whole = l.near_small != 0 || l.dash > 1;
        // The full circle is drawn only if the end can be seen whole and the two atoms differ
        // enough in depth; otherwise the front part is enough.
        l.front_only = (!whole || l.atom_depth_difference * 0.3f < pb.picture_line_width) ? 1 : 0;
        l.use_exclusion = l.dash == 1 ? 0 : 1;
        l.light_factor_set = 0;
        l.dark = 0;
        l.marked = pb.shading_switch < 0 && l.grid_mode != 2 ? 1 : 0;
        if (shaded) {
            // Light of the end face: d from the far atom to the near one.
            const ProjectedModel& at = projected_model;
            const BallGeometry& rs = cx.ball;
            const Vec3 d{at.x[sd.partner] - at.x[sd.atom], at.y[sd.partner] - at.y[sd.atom],
                         at.z[sd.partner] - at.z[sd.atom]};
            // The lower limit keeps the division by dl defined when both atoms have the same
            // position.
            const float dl = std::sqrt(std::max(dot(d, d), 1.0E-12f));
            const float c = d.x * rs.tilted_light[1] + d.y * rs.tilted_light[2] + d.z * rs.tilted_light[3];
            l.light_factor_set = 1;
            if (c >= 0.0f) {
                // With a light vector of length 1 the factor is 0 for a face turned straight to
                // the light and 1 for one seen edge-on by it; a face turned away gets 2 and is
                // marked dark.
                l.light_factor = 1.0f - c / dl;
            } else {
                l.light_factor = 2.0f;
                l.dark = 1;
            }
            UMSHR2(cx, 2);
            if (stopped(cx)) return false;
        }
        bool crossing = false;
        if (rims && !printer && square(l.cap_centre, l.r0, crossing)) {
            l.crossing = crossing ? 1 : 0;
            if (cx.ball_words.shading_code != 0) {
                p.shade_value = 1.0f;
                GRAD(cx.colour, cx.plot.in);
            }
            UMSHHR(cx, 2);
        }
    }
    return true;
}

// One dash: raster shading, lines along the stick, caps. False on Escape.
bool draw_dash(DrawingContext& cx, const StickRecord& rec, int i, bool rims) {
    StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    StickIllumination& light = cx.stick_light;
    // Order matters here: the span gives the radii and the origin, and both the lighting words and
    // the lines below are built from these.
    dash_span(i, l.dash_count, l.f0, l.f1);
    l.dash = i;
    // Linear between the two ends. With near 0.2 and far 0.1, f0 = 0.5 gives r0 = 0.15; r1 counts
    // from the far end, so f1 = 0 gives the far radius itself.
    l.r0 = l.near_radius - (l.near_radius - l.far_radius) * l.f0;
    l.r1 = (l.near_radius - l.far_radius) * l.f1 + l.far_radius;
    l.origin = l.p1 + l.f0 * (l.p2 - l.p1);
    light.raster_switch = s.stick_raster_switch;
    // Five turning steps per line spacing, so draw_side can choose lines by their projected
    // distance. An angle of 1.5 with spacing 0.01 on radius 0.1 gives steps of 0.02, about 75 of
    // them. Without a radius or spacing only the corner line remains.
    const int32_t q = l.near_radius > 0.0f && l.spacing > 0.0f
                          ? std::min(10000, saturating_trunc(std::fabs(rec.near_cap_angle) /
                                                             ((l.spacing / l.near_radius) / 5.0f)))
                          : 0;
    const int32_t lines_per_side = q + 1;
    const float angle_step = std::fabs(rec.near_cap_angle) / static_cast<float>(std::max(1, q));
    if (pb.shading_switch != 0) {
        // Normal data of the dash for the surface lighting.
        const float dr = l.near_radius - l.far_radius;
        const float len2 = std::max(l.axis_length * l.axis_length, 1.0E-6f);
        const Vec3 axial = dr > 1.0E-4f ? (dr * l.r0 / len2) * (l.p2 - l.p1) : Vec3{};
        light.axial_normal[0] = axial.x;
        light.axial_normal[1] = axial.y;
        light.axial_normal[2] = axial.z;
        light.normal_length = l.r0 * std::sqrt(1.0f + dr * dr / len2);
        const float nl2 = std::max(light.normal_length * light.normal_length, 1.0E-12f);
        float offset = 1.0f;
        for (int c = 0; c < 3; ++c) {
            // The factor 2 / |N|^2 is worked out once per dash, so STABOB can mirror the light at
            // an unnormalised normal without a division per point.
            light.reflection[c] = s.second_light[c + 1] * 2.0f / nl2;
            offset += s.second_light[c + 1] * s.tilted_light[c + 1];
        }
        light.reflection_offset = offset;
        if (s.stick_raster_switch > 0) {
            UMSHR2(cx, 1);
            if (stopped(cx)) return false;
        }
    }
    // Runs for switch values 0 and -1: after raster shading the lines are left to the outline
    // pass, which sets -1.
    if (s.stick_raster_switch < 1 && rec.end_code != 4 && rec.end_code != 8 &&
        !(pb.shading_switch < 0 && l.grid_sub_mode == 2)) {
        const bool hatched = pb.shading_switch > 0 && s.forced_shading_flag == 0;
        for (int side = 1; side <= 2; ++side)
            if (!draw_side(cx, side, hatched, lines_per_side, angle_step)) return false;
    }
    if (pb.stick_hiding_mode < 2 && l.near_radius >= pb.half_line_width) {
        if (!draw_caps(cx, rec, rims)) return false;
    }
    return true;
}

// Turns the PCL raster on again when the scope ends, on every return path.
class RasterMarkerGuard {
public:
    // The constructor turns the raster off at once; with active false the guard does nothing at
    // either end.
    RasterMarkerGuard(PenPlotFront& plot, bool active) : plot_(plot), active_(active) {
        if (active_) plot_.raster_page(PictureControl::raster_off);
    }
    ~RasterMarkerGuard() {
        if (active_) plot_.raster_page(PictureControl::raster_on);
    }
    // A copy would turn the raster on a second time when it is destroyed.
    RasterMarkerGuard(const RasterMarkerGuard&) = delete;
    RasterMarkerGuard& operator=(const RasterMarkerGuard&) = delete;

private:
    PenPlotFront& plot_;
    bool active_;
};

}  // namespace

void dash_span(int i, int n, float& f0, float& f1) {
    if (n < 2) {
        f0 = 0.0f;
        f1 = 0.0f;
        return;
    }
    // Dashes and gaps are equally long, half of s each, and the last dash ends at the far end. For
    // n = 3, s is 0.4 and the dashes cover 0 to 0.2, 0.4 to 0.6 and 0.8 to 1. Fewer than two
    // dashes mean the whole stick.
    const float s = 1.0f / (static_cast<float>(n - 1) + 0.5f);
    f0 = static_cast<float>(i - 1) * s;
    f1 = static_cast<float>(n - i) * s;
}

float stick_grid_start_angle(const float d[3], const float v[3], const float q[3], float near_radius) {
    const Vec3 dv{d[0], d[1], d[2]}, vv{v[0], v[1], v[2]}, qv{q[0], q[1], q[2]};
    // w is the part of v across the axis. For d = (1,0,0) and v = (0,0,1) it is (0,0,1); a corner
    // q = (0,r,0) then has c = 0 and the result is 3 pi / 2.
    const Vec3 u = cross(vv, dv);
    const Vec3 w = cross(dv, u);
    const float wl = std::sqrt(dot(w, w));
    // Written as a negated comparison so that a NaN also ends here.
    if (!(wl * near_radius > 1.0E-12f) || !std::isfinite(wl)) return 0.0f;  // seen end-on
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float c = std::clamp(dot(qv, w) / (wl * near_radius), -1.0f, 1.0f);
    if (!std::isfinite(c)) return 0.0f;
    return kTwoPi - std::acos(c);
}

void set_stick_switches(DrawingContext& cx, const BallWords& w, int32_t atom) {
    const ParameterBlock& pb = picture_words();
    BallGeometry& s = cx.ball;
    // The range is tested first, since the atom number is used as an index in the same condition.
    const bool corner = atom >= 1 && atom <= projected_model.atom_count &&
                        std::abs(projected_model.element_code[atom]) == kCellCornerCode;
    s.stick_corner_atom = corner ? 1 : 0;
    s.stick_highlight_switch = (w.shading_code != 0 && pb.shading_switch > 0 && w.hatch_style > 1) ? 1 : 0;
    s.stick_raster_switch = 0;
    // Raster shading of a corner atom's stick is kept for raster printers. Elsewhere a hatch style
    // of 2 or more gets dots only if the dot pass is switched on.
    if (pb.shading_switch > 0 && s.forced_shading_flag == 0 && (!corner || raster_printer_flag() != 0))
        s.stick_raster_switch = (w.hatch_style < 2 || pb.dot_pass_switch != 0) ? 1 : 0;
}

void UMSHAS(DrawingContext& cx, int k) {
    const StickDraw& sd = cx.stick_draw;
    const ParameterBlock& pb = picture_words();
    BallGeometry& s = cx.ball;
    const StickRecord& rec = cx.stick_list.record[k];
    StickLines& l = cx.stick_lines;
    RestoreOnExit<int32_t> keep_circle(s.circle_ellipse);
    s.circle_ellipse = 0;
    // Shaded lines change colour with the step along the line; the runs start and end at
    // their own samples. A solid stick (shaded, with a negative shading code flag) lights
    // no point and keeps the colour its bond selected.
    const bool solid = pb.shading_switch > 0 && pb.shading_code_flag < 0;
    const StepsScope keep_steps(cx.plot, cx.ball_words.shading_code != 0 && pb.shading_switch != 0 && !solid);
    PenPlotInputs& pl = cx.plot.in;
    pl.start_offset_x = pl.start_offset_y = pl.inner_offset_x = pl.inner_offset_y = 0.0f;
    pl.end_offset_x = pl.end_offset_y = 0.0f;
    set_stick_switches(cx, cx.ball_words, sd.atom);
    // Clears the words of the previous stick, so everything stored in l has to be set after this
    // line.
    l = StickLines{};
    // The sign of the end radius is a flag that chooses the line count and the rings; the sizes
    // use its magnitude.
    l.far_radius = std::fabs(rec.end_radius);
    l.near_radius = std::fabs(rec.end_radius * rec.radius_ratio);
    l.far_over_near = l.near_radius > 1.0E-12f ? l.far_radius / l.near_radius : 1.0f;
    // A grid on a stick thinner than one line could not be told apart, so nothing is drawn.
    if (pb.shading_switch < 0 && l.near_radius < pb.picture_line_width) return;
    const ProjectedModel& at = projected_model;
    const int32_t partner = sd.partner;
    if (partner >= 1 && partner <= at.atom_count) {
        l.near_centre = {at.x[partner], at.y[partner], at.z[partner]};
        l.near_ball_radius = at.radius[partner];
        // Set when the ball is no wider than the stick and so cannot cover its end; draw_caps then
        // may draw the whole end face.
        l.near_small = at.radius[partner] <= l.near_radius ? 1 : 0;
        if (sd.atom >= 1 && sd.atom <= at.atom_count) l.atom_depth_difference = std::fabs(at.z[partner] - at.z[sd.atom]);
    }
    l.exclusion = sd.near_exclusion;
    // Line count and spacing.
    l.line_count = 1;
    l.spacing = pb.picture_line_width;
    // A negative end radius asks for all lines, and 1000 serves as a count that the other limits
    // cut down.
    if (rec.end_radius < 0.0f && pb.shading_switch >= 0) {
        l.line_count = 1000;
        l.all_lines = 1;
    } else if (pb.shading_switch < 1 || s.forced_shading_flag != 0) {
        float wcue = pb.stick_line_width;
        if (pb.line_width_cue_mode != 0) {
            cx.colour.input_depth = saved_depth(partner);
            BROADV(cx.colour, 0, picture_words());
            wcue = cx.colour.line_width;
        }
        // A width of 2.5 gives 3 lines at a spacing of 0.75 line widths: two gaps plus one pen
        // width make 2.5 again.
        l.line_count = std::max(1, std::min(1000, saturating_trunc(wcue + 0.9f)));
        if (l.line_count > 1) l.spacing = (wcue - 1.0f) / static_cast<float>(l.line_count - 1) * pb.picture_line_width;
    }
    l.min_distance = 0.8f * l.spacing;
    const int32_t dashes = saturating_trunc(std::fabs(rec.full_radius));
    l.dash_count = dashes < 2 ? 1 : std::min(dashes, 1000);
    l.p1 = from(rec.point[1]);
    l.p2 = from(rec.point[2]);
    const Vec3 axis = l.p2 - l.p1;
    l.axis_length = std::sqrt(dot(axis, axis));
    // Without a length there is no direction, so the x axis is used to keep the later turns
    // finite.
    l.axis = l.axis_length > 1.0E-12f ? (1.0f / l.axis_length) * axis : Vec3{1.0f, 0.0f, 0.0f};
    StickIllumination& light = cx.stick_light;
    // The maximum is collected per stick, and draw_caps colours the rims with it; without the
    // reset a stick would inherit the last one's value.
    light.maximum_intensity = 0.0f;
    light.intensity = 1.0f;  // full colour until a point is lit
    light.raster_switch = s.stick_raster_switch;
    light.signed_style_code = projected_model.style_code[rec.bond];
    light.lighting_switch = 1;
    // With lighting off, STABOB keeps the intensity of 1 set above, except at points turned away
    // from the light.
    if (pb.shading_switch == 0 || (pb.shading_switch < 0 && cx.ball_words.shading_code != 2) ||
        (pb.shading_switch > 0 && pb.shading_code_flag < 0))
        light.lighting_switch = 0;
    if (pb.shading_switch < 0) set_up_grid(cx, rec);
    const bool outline_pass = s.stick_raster_switch > 0 && pb.dot_pass_switch == 0;
    // Dashes are drawn from the p2 end towards p1, the near end. If an outline pass follows, the
    // first pass leaves out the rims and the second draws them.
    for (int i = l.dash_count; i >= 1; --i) {
        if (!draw_dash(cx, rec, i, !outline_pass)) return;
        if (outline_pass) {
            // Outline pass over the dot-shaded dash; every switch comes back on every exit.
            RestoreOnExit<int32_t> keep_raster(s.stick_raster_switch, 1);
            RestoreOnExit<int32_t> keep_light_raster(light.raster_switch, 1);
            RestoreOnExit<int32_t> keep_forced(s.forced_shading_flag);
            RestoreOnExit<int32_t> keep_highlight(s.stick_highlight_switch);
            RestoreOnExit<int32_t> keep_hatch(cx.ball_words.hatch_style);
            RestoreOnExit<int32_t> keep_count(l.line_count);
            RasterMarkerGuard marker(cx.plot, pb.printer_shading_switch != 0 && raster_printer_flag() != 0);
            // A value below 1 makes draw_dash skip the dots and draw lines, and the forced flag
            // makes these outline lines instead of hatching; outline_line_count then sets their
            // number.
            s.stick_raster_switch = -1;
            light.raster_switch = -1;
            s.forced_shading_flag = 1;
            s.stick_highlight_switch = 0;
            cx.ball_words.hatch_style = 2;
            l.line_count = std::max(1, pb.outline_line_count);
            if (!draw_dash(cx, rec, i, true)) return;
        }
        if (interrupted(cx)) return;
    }
}

}  // namespace gittron
