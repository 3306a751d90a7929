// One stick line as a run of tested dots: clipping to the drawing limits, the visible part
// and hidden spans of the line, the highlight passes, and the decision for every dot.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/pen_plot.hpp"
#include "common/device_coordinates.hpp"
#include "render/ball/dot_shading.hpp"
#include "render/picture/dashed_points.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/emit.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "render/stick/stick_illumination.hpp"
#include "render/stick/stick_raster.hpp"
#include "render/hiding/visibility.hpp"
#include "render/stick/stick_hypot.hpp"

namespace gittron {




// Decides, dot by dot, which parts of a stick line are drawn and how bright. UMSHHR takes hatch
// lines and passes caps on to stick_cap_ellipse, while stick_raster_row takes rows of the stick
// body. Both line paths run prepare_dot_line, set the step and then walk the dots in UMSHHH, which
// relies on the range, spans and step being ready. They share state through the drawing context:
// cx.stick_lines holds the line and its first to last range, cx.occluders the hidden spans, and
// cx.plot.in the current dot. The cap code uses the same limit, exclusion and shadow tests.
bool outside_drawing_limits(float x, float y) {
    const ParameterBlock& pb = picture_words();
    return x < pb.window_x_lo || x > pb.window_x_hi || y < pb.window_y_lo || y > pb.window_y_hi;
}

float stick_depth_intensity(float z) {
    const ParameterBlock& pb = picture_words();
    const float range = pb.depth_far - pb.depth_near;
    float v = (range != 0.0f ? (pb.depth_far - z) / range : 0.0f) + 0.01f;
    if (pb.depth_intensity_switch < 0) v = 1.01f - v;
    return v;
}

// Returns a squared distance, so the exclusion it is compared with must be squared too. Depth
// counts only for points at a larger z than the near centre; at or below that z the distance in
// the picture plane alone decides, so the excluded region continues as a cylinder in that
// direction.
float near_exclusion_distance(DrawingContext& cx, float x, float y, float z) {
    const StickLines& l = cx.stick_lines;
    const float dx = x - l.near_centre.x, dy = y - l.near_centre.y, dz = z - l.near_centre.z;
    float q = dx * dx + dy * dy;
    if (dz > 0.0f) q += dz * dz;
    return q;
}

namespace {

// What the surface solve takes from the stick and the dash: fixed along a line or a row.
struct SurfaceFrame {
    // p1 is the axis point where the radius equals near_radius, and u must have unit length,
    // because the quadratic takes q.u as the distance along the axis.
    Vec3 p1, u;
    float len, k, near_radius;
    float A, two_uz, four_a, two_a;  // the quadratic's fixed coefficient and multiples
    float t_lo, t_hi;                 // the dash span, widened a little
    float pl;                         // projected length of the axis
};

SurfaceFrame surface_frame(DrawingContext& cx) {
    const StickLines& l = cx.stick_lines;
    SurfaceFrame f;
    f.p1 = l.p1;
    f.u = l.axis;
    // The floor keeps the divisions by len, here and in surface_point, finite for a stick of no
    // length.
    f.len = std::max(l.axis_length, 1.0E-6f);
    f.k = (l.near_radius - l.far_radius) / f.len;  // radius lost per unit of axis
    f.near_radius = l.near_radius;
    // Coefficient of Z squared once q.u = a + Z u.z is put into the cone equation. It depends on
    // the stick alone, so it is worked out once per row; B and C change with the dot.
    f.A = 1.0f - f.u.z * f.u.z * (1.0f + f.k * f.k);
    f.two_uz = 2.0f * f.u.z;
    f.four_a = 4.0f * f.A;
    f.two_a = 2.0f * f.A;
    // f0 and f1 are the fractions of the axis left out at its two ends. The margin of 1.0E-4 keeps
    // dots right at a dash end from being lost to rounding.
    f.t_lo = l.f0 - 1.0E-4f;
    f.t_hi = 1.0f - l.f1 + 1.0E-4f;
    f.pl = stick_hypot(f.u.x, f.u.y);
    return f;
}

// Solves for the depth at which the line of sight through (x, y) meets the cone, and keeps the
// larger Z within the dash span. For u = (1, 0, 0), k = 0, near radius 0.5 and X = 3, Y = 0.3: A =
// 1, B = 0, C = -0.16, so the roots are 0.4 and -0.4. If the dash covers that place, 0.4 is kept
// and across is 0.3 / 0.5 = 0.6. The outputs are written only when it returns true.
[[gnu::always_inline]] inline bool surface_point(const SurfaceFrame& f, float x, float y, Vec3& surface, Vec3& axis_point, float& across) {
    const Vec3 u = f.u;
    const float k = f.k;
    const float X = x - f.p1.x, Y = y - f.p1.y;
    const float a = X * u.x + Y * u.y;
    const float c = f.near_radius - k * a;
    // |q|^2 - (q.u)^2 = (near - k q.u)^2 with q = (X, Y, Z): a quadratic in Z.
    const float A = f.A;
    const float B = f.two_uz * (c * k - a);
    const float C = X * X + Y * Y - a * a - c * c;
    float roots[2];
    int nroots = 0;
    // When the squared term nearly vanishes, dividing by two_a would blow up, so the equation is
    // solved as a linear one with a single root. If B vanishes as well there is no usable depth.
    if (std::fabs(A) < 1.0E-6f) {
        if (std::fabs(B) < 1.0E-9f) return false;
        roots[nroots++] = -C / B;
    } else {
        // A negative discriminant is raised to zero, so a dot just outside the outline takes the
        // tangent depth instead of a NaN. The minimum on across further down holds such a dot at
        // 1.
        const float disc = std::max(0.0f, B * B - f.four_a * C);
        const float sq = std::sqrt(disc);
        roots[nroots++] = (-B + sq) / f.two_a;
        roots[nroots++] = (-B - sq) / f.two_a;
    }
    bool found = false;
    float best = 0.0f, best_t = 0.0f;
    for (int i = 0; i < nroots; ++i) {
        const float Z = roots[i];
        if (!std::isfinite(Z)) continue;
        const float along = a + Z * u.z;
        const float t = along / f.len;
        // The test is made per root: when the nearer surface point falls outside the dash, the
        // farther one can still be taken.
        if (t < f.t_lo || t > f.t_hi) continue;
        if (!found || Z > best) {
            best = Z;
            best_t = along;
            found = true;
        }
    }
    if (!found) return false;
    surface = {x, y, f.p1.z + best};
    axis_point = f.p1 + best_t * u;
    const float r = std::max(f.near_radius - k * best_t, 1.0E-6f);
    float off = 0.0f;
    // Distance in the picture from the dot to the projected axis. An axis seen end-on has no
    // projected direction, so off stays 0 there.
    if (f.pl > 1.0E-6f) off = std::fabs(X * u.y - Y * u.x) / f.pl;
    across = std::min(1.0f, off / r);
    return true;
}

}  // namespace

// Builds the frame anew for a single point. UMSHHH builds it once per row and calls surface_point
// directly, which saves that work for each dot.
bool stick_surface_point(DrawingContext& cx, float x, float y, Vec3& surface, Vec3& axis_point, float& across) {
    return surface_point(surface_frame(cx), x, y, surface, axis_point, across);
}

// Narrows first and last to the drawing limits and sets p.hidden when nothing remains. It only
// ever tightens the range, so the caller must set first and last beforehand. A line passing
// outside a corner can survive both clips separately; its x and y ranges then do not overlap, and
// first > last catches it.
void UMSHSZ(DrawingContext& cx) {
    StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    PenPlotInputs& p = cx.plot.in;
    p.hidden = 0;
    const float n = static_cast<float>(l.dots);
    auto clip = [&](float s, float e, float lo, float hi) __attribute__((always_inline)) {
        if (s < lo && e < lo) return false;
        if (s > hi && e > hi) return false;
        float d = s - e;
        if (std::fabs(d) < 1.0E-6f) d = d < 0.0f ? -1.0E-6f : 1.0E-6f;
        // Index of the dot nearest the crossing. With s = -2, e = 8, bound 0 and n = 100, d is -10
        // and the result is 20. Rounding to the nearest dot can leave an end dot up to half a step
        // outside the limits.
        auto index = [&](float bound) { return saturating_trunc(n * (s - bound) / d + 0.5f); };
        if (s < lo && e >= lo) l.first = std::max(l.first, index(lo));
        if (e < lo && s >= lo) l.last = std::min(l.last, index(lo));
        if (s > hi && e <= hi) l.first = std::max(l.first, index(hi));
        if (e > hi && s <= hi) l.last = std::min(l.last, index(hi));
        return true;
    };
    if (!clip(l.start.x, l.end.x, pb.window_x_lo, pb.window_x_hi) ||
        !clip(l.start.y, l.end.y, pb.window_y_lo, pb.window_y_hi) || l.first > l.last)
        p.hidden = 1;
}

namespace {

// Clips the current line, narrows it to its visible part and lists its hidden spans as dot
// indices. False when nothing of it is left.
bool prepare_dot_line(DrawingContext& cx) {
    // Resets the range to the whole line first, so narrowing done for an earlier line cannot carry
    // over; l.dots must be final by now.
    StickLines& l = cx.stick_lines;
    BallGeometry& s = cx.ball;
    OccluderList& o = cx.occluders;
    PenPlotInputs& p = cx.plot.in;
    l.first = 0;
    l.last = l.dots;
    UMSHSZ(cx);
    if (p.hidden != 0) return false;
    // Turn the line into its own frame: it runs along x' at the height y'.
    const float dx = l.end.x - l.start.x, dy = l.end.y - l.start.y;
    const float len = stick_hypot(dx, dy);
    const float lw = std::max(len, 1.0E-6f);
    // Row direction for the turned frame, in which both ends have the same height ys. A line of
    // almost no length has no direction and is treated as horizontal, while lw keeps the later
    // divisions finite.
    o.row_cos = len > 1.0E-9f ? dx / len : 1.0f;
    o.row_sin = len > 1.0E-9f ? -dy / len : 0.0f;
    const float xs = l.start.x * o.row_cos - l.start.y * o.row_sin;
    const float ys = l.start.x * o.row_sin + l.start.y * o.row_cos;
    // p.y carries the turned height only for the VERSTR call and is put back before the early
    // return below, so it is restored on both paths.
    const float keep_y = p.y;
    p.y = ys;
    s.row_left = xs;
    s.row_right = xs + lw;
    VERSTR(cx, cx.occluders, verstr::rows_turned, cx.plot.in);
    p.y = keep_y;
    if (p.hidden != 0) return false;
    const float n = static_cast<float>(l.dots);
    // row_left and row_right are read back after VERSTR, so any narrowing by that call becomes a
    // narrower dot range. The start is rounded up (12.3 gives 13) and the end down, which keeps
    // the dots inside the visible part.
    const float t0 = (s.row_left - xs) / lw, t1 = (s.row_right - xs) / lw;
    l.first = std::max(l.first, saturating_trunc(n * t0 + 0.99f));
    l.last = std::min(l.last, saturating_trunc(n * (t1 + 1.0E-5f)));
    for (int k = 1; k <= o.count[7]; ++k) {
        // Spans arrive as positions along the turned row times 10000 and are overwritten with dot
        // indices, so this conversion must run just once per VERSTR call. With xs = 1, lw = 5 and
        // n = 100, the span 20000 to 30000 becomes 20 to 40.
        const float lo = (static_cast<float>(o.span_lo[k]) / 10000.0f - xs) / lw;
        const float hi = (static_cast<float>(o.span_hi[k]) / 10000.0f - xs) / lw;
        o.span_lo[k] = saturating_trunc(std::floor(n * lo));
        o.span_hi[k] = saturating_trunc(std::ceil(n * hi));
    }
    return l.first <= l.last;
}

}  // namespace

// The first visible point of a run goes out with control 1, and a hidden point ends the run. After
// the last point the caller must still call finish, or a run visible up to the end stays open.
void VisibleRuns::point(bool visible) {
    PenPlotInputs& p = cx_.plot.in;
    if (!visible) {
        cx_.plot.observe(cx_.ball.drawing_atom, p.x, p.y, 0);
        finish();
        return;
    }
    p.hidden = 0;
    if (!open_) p.polyline_control = 1;
    emit_polyline_point(cx_);
    open_ = true;
}

// The closing call is sent only when a run is open and its control reads 0. open_ is cleared in
// any case, so calling this again does nothing.
void VisibleRuns::finish() {
    PenPlotInputs& p = cx_.plot.in;
    if (open_ && p.polyline_control == 0) {
        p.polyline_control = -1;
        emit_polyline_point(cx_);
    }
    open_ = false;
}

namespace {

// Both comparisons are strict, so the span 20 to 40 hides dots 21 to 39 and leaves its two end
// dots to the other tests. The spans must already be dot indices, as prepare_dot_line leaves them.
bool inside_hidden_span(const OccluderList& o, int32_t i) {
    for (int k = 1; k <= o.count[7]; ++k)
        if (o.span_lo[k] < i && i < o.span_hi[k]) return true;
    return false;
}

// Light-frame position of a view-frame point for the cast-shadow test (perspective undone).
void shadow_point(DrawingContext& cx, Vec3 pt) {
    const ParameterBlock& pb = picture_words();
    BallGeometry& s = cx.ball;
    float x = pt.x, y = pt.y, z = pt.z;
    if (pb.perspective_flag > 0 && pb.viewing_distance != 0.0f) {
        const float dd = pb.double_viewing_distance;
        // The depth is undone first because the factor for x and y depends on it. With dd = 20, z
        // = 5 and a viewing distance of 10, zq is 4 and x and y are multiplied by 0.6.
        const float zq = (z + dd) != 0.0f ? z * dd / (z + dd) : 0.0f;
        const float f = 1.0f - zq / pb.viewing_distance;
        x *= f;
        y *= f;
        z = zq;
    }
    const Mat3& m = pb.light_matrix;
    s.shadow_x = m(1, 1) * x + m(1, 2) * y + m(1, 3) * z;
    s.shadow_y = m(2, 1) * x + m(2, 2) * y + m(2, 3) * z;
    s.shadow_depth = m(3, 1) * x + m(3, 2) * y + m(3, 3) * z;
}

// Tests the second binary digit of the jitter code, while UMSHHH takes intensity noise from the
// first: code 1 gives noise only, 2 position jitter only, and 3 both, provided the colour
// conditions here hold too.
bool jitter_on(const ColourState& colours) {
    const ParameterBlock& pb = picture_words();
    return colour_capability() == 1 && colour_class() == 2 && colours.picture_shading_density != 0 &&
           ((pb.raster_jitter_code / 2) % 2) != 0;
}

}  // namespace

// Turns the point into the light frame and tests it against the ball's circle there. The depth
// limit is the ball's z plus its radius, so a point beyond the ball on the light's side stays lit:
// with centre z 1 and r2 4, shadow ends at lz 3. A point exactly on the circle counts as lit.
bool in_eye_ball_shadow(DrawingContext& cx, Vec3 pt) {
    const BallGeometry& s = cx.ball;
    if (s.eye_ball_flag == 0) return false;
    const Mat3& m = s.tilted_light_matrix;
    const float lx = m(1, 1) * pt.x + m(1, 2) * pt.y + m(1, 3) * pt.z;
    const float ly = m(2, 1) * pt.x + m(2, 2) * pt.y + m(2, 3) * pt.z;
    const float lz = m(3, 1) * pt.x + m(3, 2) * pt.y + m(3, 3) * pt.z;
    const float dx = lx - s.eye_ball_x, dy = ly - s.eye_ball_y;
    if (dx * dx + dy * dy >= s.eye_ball_r2) return false;
    return lz <= s.eye_ball_z + std::sqrt(std::max(s.eye_ball_r2, 0.0f));
}

// Borrows p.hidden as the answer of VESKUS and clears it afterwards, so a shadow hit is not
// mistaken for a hidden dot. It also overwrites the shadow position in cx.ball. With no shadow
// occluders it returns at once and leaves p as it was.
bool in_ball_shadow(DrawingContext& cx, const OccluderList& o, PenPlotInputs& p, Vec3 pt) {
    if (o.count[2] <= 0) return false;
    shadow_point(cx, pt);
    VESKUS(cx, o, p);
    const bool hit = p.hidden != 0;
    p.hidden = 0;
    return hit;
}

// Mode 0 walks a hatch line, with depths along the line and one intensity for all its dots; mode 1
// walks a raster row, taking depth and intensity from the stick surface at each dot. The tests run
// in sequence and stop at the first that drops the dot. Dropped dots are still passed on with pen
// 0, because that is what breaks a run.
void UMSHHH(DrawingContext& cx, int mode) {
    StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    PenPlotInputs& p = cx.plot.in;
    BallGeometry& s = cx.ball;
    const OccluderList& o = cx.occluders;
    StickIllumination& light = cx.stick_light;
    const bool printer = pb.printer_shading_switch != 0 && l.polyline == 0;
    const bool intensity_noise = pb.raster_jitter_code % 2 == 1;
    const bool position_jitter = jitter_on(cx.colour);
    const int32_t period = l.dash_period;
    // Starts as done when no exclusion applies. In mode 0 the first dot clear of the near ball
    // sets it for the rest of the line; in mode 1 it is never set, so rows keep testing.
    bool exclusion_done = l.use_exclusion == 0 || l.exclusion <= 0.0f;
    VisibleRuns runs(cx);
    p.pen_flag = 0;
    cx.plot.start_row();
    float previous_y = l.start.y + static_cast<float>(l.first) * l.step.y;
    const SurfaceFrame frame = mode == 1 ? surface_frame(cx) : SurfaceFrame{};
    if (printer) {
        // The end column is one past the last dot, matching the column given to the closing sample
        // after the loop.
        cx.plot.raster_in.row_start_column = l.first;
        cx.plot.raster_in.row_end_column = l.last + 1;
    }
    for (int32_t i = l.first; i <= l.last; ++i) {
        if (interrupted_at(cx, i - l.first + 1)) break;
        // Computed from the index instead of by repeated addition, so rounding errors do not build
        // up along a long line.
        const Vec3 pt = l.start + static_cast<float>(i) * l.step;
        p.x = pt.x;
        p.y = pt.y;
        p.depth = pt.z;
        bool drop = false;
        Vec3 surface = pt, axis_point{};
        float across = 0.0f;
        if (s.stick_raster_switch != 0 && outside_drawing_limits(pt.x, pt.y)) drop = true;
        if (!drop && mode == 1) {
            drop = !surface_point(frame, pt.x, pt.y, surface, axis_point, across);
            // The surface depth must replace the line's depth before the hiding, exclusion and
            // shadow tests below, which work with p.depth.
            p.depth = surface.z;
        }
        if (!drop && inside_hidden_span(cx.occluders, i)) drop = true;
        if (!drop && pb.dot_row_switch != 0 && cx.colour.picture_shading_density != 0) {
            const int32_t dw = dot_width() > 0 ? dot_width() : 1;
            const int32_t xd = saturating_trunc(pt.x * plot_scale() + cx.plot.origin_x);
            const int32_t yd = saturating_trunc(pt.y * plot_scale() + cx.plot.origin_y);
            // Picks a cell of a 4 by 4 pattern, numbered 1 to 16. Adding 4 before the second
            // remainder keeps negative device positions in range: -1 gives 3. With a dot width of
            // 2, xd = 10 and yd = 7 give column 1, row 3 and index 14.
            const int32_t col = ((xd / dw) % 4 + 4) % 4, row = ((yd / dw) % 4 + 4) % 4;
            s.dither_index = 4 * row + col + 1;
            int32_t d = cx.colour.picture_shading_density;
            if (intensity_noise) {
                RANDOM(cx.colour, cx.plot.in);
                d -= saturating_trunc(2.0f * p.random_value);
            }
            if (d > dither.values[s.dither_index]) drop = true;
        }
        if (!drop && o.count[6] > 0) {
            VEVKUS(cx.occluders, cx.plot.in);
            drop = p.hidden != 0;
        }
        if (!drop && s.stick_corner_atom != 0) {
            VEQKUS(cx.occluders, cx.plot.in);
            drop = p.hidden != 0;
        }
        // With period 10 and length 6, dots 0 to 6 are drawn and 7 to 9 form the gap. The index
        // counts from the line's own start, not from first, so clipping does not shift the dashes.
        if (!drop && period > 0 && (i % period) > l.dash_length) drop = true;
        if (!drop && !exclusion_done) {
            if (near_exclusion_distance(cx, pt.x, pt.y, p.depth) < l.exclusion) {
                drop = true;
            } else if (mode == 0) {
                exclusion_done = true;  // a hatch line leaves the near ball only once
            }
        }
        int32_t pen = 0;
        if (!drop) {
            if (l.lit != 0) {
                float value = l.line_intensity;
                bool skip_shadow = light.skip_shadow_test != 0;
                if (mode == 1) {
                    if (pb.depth_intensity_switch != 0) {
                        value = stick_depth_intensity(surface.z);
                        // Brightness taken from depth replaces the lighting altogether, so no
                        // shadow is laid over it.
                        skip_shadow = true;
                    } else {
                        light.across = across;
                        const float sp[3] = {surface.x, surface.y, surface.z};
                        const float op[3] = {axis_point.x, axis_point.y, axis_point.z};
                        STABOB(cx, cx.stick_light, cx.ball_words.shading_code, sp, op);
                        value = light.intensity;
                        // Read again because STABOB has been handed this state, so a change it
                        // makes applies to the same dot.
                        skip_shadow = light.skip_shadow_test != 0;
                    }
                }
                bool dropped = false;
                if (!skip_shadow) {
                    const Vec3 q{pt.x, pt.y, p.depth};
                    if (in_eye_ball_shadow(cx, q)) {
                        value = light.shadow_intensity;
                    } else if (o.count[2] > 0) {
                        if (in_ball_shadow(cx, cx.occluders, cx.plot.in, q)) {
                            // The squared factor blends between lit and shadowed: f = 1 gives the
                            // full shadow intensity and f = 0 leaves value alone. With value 0.8,
                            // shadow 0.2 and f = 0.5 the result is 0.65.
                            const float f = cx.colour.shading.cue_offset * s.nearest_shadow + 1.0f;
                            value = (light.shadow_intensity - value) * f * f + value;
                        } else {
                            if (position_jitter) RANPOS(cx, cx.colour, cx.plot.in);
                            if (pb.shadow_only_switch != 0) dropped = true;
                        }
                    }
                }
                p.shade_value = value;
                if (!dropped) {
                    if (cx.ball_words.shading_code == 0) {
                        // Drawn even when all_lines uses the mean intensity instead, so that
                        // choice does not change how many random numbers are consumed.
                        RANDOM(cx.colour, cx.plot.in);
                        const float threshold = l.all_lines != 0 ? light.mean_intensity : p.random_value;
                        if (pb.picture_dot_pattern < 2) {
                            if (threshold < value) pen = 1;
                        } else {
                            // Cleared first, so that a flag left from an earlier dot cannot pass
                            // for the result of DITHER.
                            p.pen_flag = 0;
                            DITHER(cx.colour, cx.plot.in, cx.plot.raster_in);
                            pen = p.pen_flag;
                        }
                    } else {
                        GRAX(cx.colour, cx.plot.in, cx.plot.raster_in);
                        pen = 1;
                    }
                }
            } else {
                pen = 1;
                if (cx.ball_words.shading_code != 0) {
                    p.shade_value = 1.0f;
                    GRAD(cx.colour, cx.plot.in);
                }
            }
        }
        // The calls above were handed p, so the dot's own position is written again before it is
        // emitted.
        p.x = pt.x;
        p.y = pt.y;
        if (l.polyline != 0) {
            // A full-colour line: its visible dots joined by polylines.
            runs.point(pen != 0);
        } else {
            p.pen_flag = pen;
            p.previous_y = previous_y;
            previous_y = pt.y;
            if (printer) cx.plot.raster_in.raster_column = i;
            emit_row_sample(cx, printer);
        }
    }
    if (l.polyline != 0) {
        runs.finish();
        return;
    }
    // Closing sample: ends the last run of the row.
    p.previous_y = previous_y;
    p.pen_flag = 0;
    if (printer) cx.plot.raster_in.raster_column = l.last + 1;
    emit_row_sample(cx, printer);
}

// Settles the dot count first, since clipping, hidden spans and step are all expressed in it.
// Highlight passes reuse the same clipped range and spans.
void UMSHHR(DrawingContext& cx, int mode) {
    if (mode == 2) {
        stick_cap_ellipse(cx);
        return;
    }
    StickLines& l = cx.stick_lines;
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    // A step that is not positive falls back to 0.01, which avoids dividing by zero. A length of
    // 2.5 then gives 250 dots, and the count is held between 1 and 100000.
    const float dot_step = pb.dot_step > 0.0f ? pb.dot_step : 0.01f;
    const float len = stick_hypot(l.end.x - l.start.x, l.end.y - l.start.y);
    l.dots = std::max(1, std::min(100000, saturating_trunc(len / dot_step + 0.5f)));
    const DashedPoints dashes = dashed_points(l.dots, pb.dash_period, pb.dash_length);
    // The dash layout may change the number of dots, so its count replaces the first estimate
    // before prepare_dot_line uses it.
    l.dots = dashes.count;
    l.dash_period = dashes.period;
    l.dash_length = dashes.length;
    if (!prepare_dot_line(cx)) return;
    if (l.lit != 0) {
        // The line's intensity from its start.
        const Vec3 o = l.origin + dot(l.start - l.origin, l.axis) * l.axis;
        // The second point is the foot of the line's start on the stick axis, which requires a
        // unit axis: with origin (0, 0, 0), axis (1, 0, 0) and start (3, 0.5, 0) it is (3, 0, 0).
        const float sp[3] = {l.start.x, l.start.y, l.start.z}, op[3] = {o.x, o.y, o.z};
        // Without point lighting a lit grid line starts from full colour.
        if (cx.stick_light.lighting_switch == 0) cx.stick_light.intensity = 1.0f;
        STABOB(cx, cx.stick_light, cx.ball_words.shading_code, sp, op);
        l.line_intensity = cx.stick_light.intensity;
    }
    l.step = (1.0f / static_cast<float>(l.dots)) * (l.end - l.start);
    if (s.stick_highlight_switch == 0) {
        UMSHHH(cx, 0);
        return;
    }
    // Highlight passes: the line again with the plot origin shifted by a fraction of the
    // device resolution.
    const OriginScope keep_origin(cx.plot);
    const float ox = cx.plot.origin_x, oy = cx.plot.origin_y;
    const float shift = device_resolution() / 2.5f * picture_scale();
    const float dx = l.end.x - l.start.x, dy = l.end.y - l.start.y;
    const bool has_slope = std::fabs(dx) >= 0.001f;
    // The steepness decides the shifts. A ratio of 0.1 gives two passes, the second moved in y; a
    // vertical line also gives two, the second moved in x; a ratio of 3 gives three and a ratio of
    // 1 gives four, which fills the array.
    const float ratio = has_slope ? std::fabs(dy / dx) : 1.0E30f;
    const int32_t first = l.first, last = l.last;
    struct Pass {
        float sx, sy;
        int shorten;
    };
    Pass passes[4];
    int count = 0;
    passes[count++] = {0.0f, 0.0f, 0};
    if (has_slope && ratio <= 0.17f) passes[count++] = {0.0f, shift, 1};
    else passes[count++] = {shift, 0.0f, 1};
    if (has_slope && ratio > 0.17f && ratio <= 6.0f) {
        passes[count++] = {shift, shift, 1};
        if (ratio >= 0.5f && ratio <= 2.0f) passes[count++] = {-shift, shift, 2};
    }
    for (int k = 0; k < count; ++k) {
        // Shifted passes lose one or two dots at each end: a range of 0 to 10 with shorten 2
        // becomes 2 to 8. Lines too short for that skip the pass.
        l.first = first + passes[k].shorten;
        l.last = last - passes[k].shorten;
        if (l.first > l.last) continue;
        // Set from the saved origin, so the shifts of successive passes do not add up.
        cx.plot.set_origin(ox + passes[k].sx, oy + passes[k].sy);
        UMSHHH(cx, 0);
    }
    // Puts back the clipped range that the shortened passes overwrote.
    l.first = first;
    l.last = last;
}

// One raster row of the dash body from start to end, depths from the stick surface.
void stick_raster_row(DrawingContext& cx) {
    // Unlike UMSHHR this does not work out l.dots or the dash pattern; the caller must have set
    // them along with start and end. A row with nothing left after clipping emits nothing, not
    // even a closing sample.
    if (!prepare_dot_line(cx)) return;
    StickLines& l = cx.stick_lines;
    l.step = (1.0f / static_cast<float>(std::max(l.dots, 1))) * (l.end - l.start);
    UMSHHH(cx, 1);
}

}  // namespace gittron
