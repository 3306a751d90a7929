/*
 * Draws one ball as outline circles, as shaded rows of dots, or as grid and cut circles walked
 * round the sphere, and works out the shade of single surface points. The drawers talk to each
 * other through cx.ball (geometry, light values, the point in hand) and cx.plot.in (x, y, depth,
 * the hidden flag, the shade value), so the order of steps matters: occluders and light centres
 * come first, then PREJSW, then any shading. The hidden flag has two meanings: after an occluder
 * test it says the point is covered, after KUGOB it says the point is unlit, and the callers turn
 * the second into the first before they emit. Polling for an interruption can end a walk early, so
 * settings changed for one ball are held in scope guards.
 */
#include "render/ball/ball_surface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/pen_plot.hpp"
#include "common/device_coordinates.hpp"
#include "render/picture/axis_rotation.hpp"
#include "render/ball/dot_shading.hpp"
#include "render/picture/ball_words.hpp"
#include "render/picture/dashed_points.hpp"
#include "render/picture/picture_settings.hpp"
#include "shell/keyboard.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/float_order.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "render/hiding/visibility.hpp"
#include "render/hiding/inline_point_tests.hpp"

namespace gittron {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// Components are numbered from 1 to 3 here, while the float[3] points of the circle walks start at
// 0.
float dot3(const FixedArray<float, 3>& a, float x, float y, float z) { return a[1] * x + a[2] * y + a[3] * z; }

float row_dot(const Mat3& m, int row, float x, float y, float z) { return m(row, 1) * x + m(row, 2) * y + m(row, 3) * z; }

// A larger divisor gives a finer tolerance: outline circles use 3, the circle walks of ELKKS use
// 2.
void set_point_tolerance(DrawingContext& cx, float divisor) {
    float t = (device_resolution() / divisor) * picture_scale();
    if (colour_capability() != 1) t *= picture_words().line_width_scale;
    cx.plot.set_tolerance(t);
}

// Visibility of a ring point: occluders, then the cups model's other spheres.
void test_ring_point(DrawingContext& cx, const OccluderList& o, PenPlotInputs& p) {
    // The cuts are tested only for a point that is still visible, so a hidden flag set by VERKUS
    // is not touched again. count[8] is also the number of cuts that UMKAL draws.
    VERKUS(cx, o, p);
    if (p.hidden == 0 && o.count[8] > 0) VERKAL(o, p);
}

// Points of a grid circle near the poles whose lit part is left out (gap count g2).
struct GapRanges {
    // The defaults describe no gap: the range from 0 to -1 is empty and no step number passes
    // INT32_MAX. ELKKS fills them in only when both gap sizes are set.
    int32_t low = 0, high = -1, end = INT32_MAX;
};

// A visible point of a plain grid line (d = point - centre in the renderer's dx, dy, dz).
// The shadow grid draws the dark side and the parts in cast shadows; on the lit side the
// line is left out when the lit-side-off switch is set or the point lies in a pole gap.
// No line is drawn inside the highlight spot.
void grid_line_point(DrawingContext& cx, int32_t i, const GapRanges& gaps) {
    // Starts from visible and leaves early in two ways: with hidden 0 for a point that is dark or
    // in shadow, which keeps its line without the highlight test, and with hidden 1 for a lit
    // point that is left out. It reads the highlight values that PREJSW sets.
    BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    p.hidden = 0;
    if (s.shadow_grid != 0) {
        const float lz = row_dot(s.tilted_light_matrix, 3, s.dx, s.dy, s.dz);
        // A negative z in the light frame means that the surface faces away from the light. Such a
        // point is drawn at once, as no cast shadow could change the answer.
        if (lz < 0.0f) return;
        // Without shadow occluders a point that faces the light must be lit, so with the lit side
        // off it can be dropped before the costlier shadow tests.
        if (s.shadow_occluders == 0 && s.lit_side_off != 0) {
            p.hidden = 1;
            return;
        }
        const float lx = row_dot(s.tilted_light_matrix, 1, s.dx, s.dy, s.dz);
        const float ly = row_dot(s.tilted_light_matrix, 2, s.dx, s.dy, s.dz);
        const float f = s.perspective_factor;
        s.shadow_x = lx * f + s.light_centre[1];
        s.shadow_y = ly * f + s.light_centre[2];
        s.shadow_depth = lz * f + s.light_centre[3];
        VESKUS(cx, cx.occluders, cx.plot.in);
        // Here a hit means that the point lies in shadow, which is where the shadow grid wants its
        // line, so the flag is turned back to visible.
        if (p.hidden != 0) {
            p.hidden = 0;
            return;
        }
        // The ball's own sticks are tested around light_ball_centre without the perspective
        // factor, unlike the test before, so the shadow position has to be computed anew.
        if (s.own_stick_shadows != 0) {
            s.shadow_x = lx + s.light_ball_centre[1];
            s.shadow_y = ly + s.light_ball_centre[2];
            s.shadow_depth = lz + s.light_ball_centre[3];
            VETKUS(cx, cx.occluders, cx.plot.in);
            if (p.hidden != 0) {
                p.hidden = 0;
                return;
            }
        }
        if (s.lit_side_off != 0 ||
            (s.gap2 != 0 && (i < s.gap2 || (i >= gaps.low && i <= gaps.high) || i > gaps.end))) {
            p.hidden = 1;
            return;
        }
    }
    // The spot is left free only for a highlight gap below 2.
    if (cx.object_shading.highlight_gap - 1.0f < 1.0f) {
        const float hd = s.perspective_or_stereo != 0 ? dot3(s.highlight_vector, s.dx, s.dy, s.dz)
                                                      : s.highlight_vector[3] * s.dz;
        const float dl = dot3(s.tilted_light, s.dx, s.dy, s.dz);
        // For unit light vectors the left side is 1 minus the cosine between the second light and
        // the mirrored first light. It is 0 in the middle of the spot and grows outwards, so small
        // values are left out.
        if (s.highlight_offset - hd * dl < cx.object_shading.reflection) p.hidden = 1;
    }
}

// Sets the row at height y across the ball (clipped to the window) and tests its points
// against the occluders; false when nothing of the row lies in the window. dy is the row's
// height above the centre (never zero).
[[gnu::always_inline]] inline bool start_row(DrawingContext& cx, float y, float& dy) {
    // When this returns false, VERSTR has not run, and the hidden flag and the spans still belong
    // to an earlier row. The callers must then skip the row without reading either.
    BallGeometry& s = cx.ball;
    dy = y - s.y;
    if (std::fabs(dy) < 1.0e-6f) dy = 1.0e-6f;
    // Half the chord at this height: radius 5 and dy 3 give 4. The minimum keeps the root real for
    // a row beyond the ball, where the width becomes 0 and the row is refused below.
    const float w = std::sqrt(s.r2 - min_of(dy * dy, s.r2));
    s.row_left = max_of(s.x - w, picture_words().window_x_lo);
    s.row_right = min_of(s.x + w, picture_words().window_x_hi);
    if (s.row_left >= s.row_right) return false;
    cx.plot.in.y = y;
    s.own_x = s.x;
    s.own_depth = s.z;
    s.row_radius = w;
    VERSTR(cx, cx.occluders, verstr::rows_as_drawn, cx.plot.in);
    return true;
}

}  // namespace

// UMKKS and SHAKKS call this straight after FARBE, so that the copy comes from the colour state as
// FARBE leaves it for the atom.
void load_object_shading(DrawingContext& cx) { cx.object_shading = current_object_shading(cx.colour); }

// Gives an angle from 0 to two pi: (1, -1) gives -0.785 from atan2 and 5.498 after the shift. A y
// close to zero becomes slightly positive, so (0, 0) gives a quarter turn and a point just below
// the positive x axis gives nearly 0, not nearly two pi.
float direction_angle(float x, float y) {
    if (std::fabs(y) < 1.0e-6f) y = 1.0e-6f;
    float a = std::atan2(y, x);
    if (a < 0.0f) a += kTwoPi;
    return a;
}

// ---------------------------------------------------------------------------------------
// Outline of an unshaded ball.

void UMKKS(DrawingContext& cx, int32_t atom) {
    // Each copy is a closed walk round a circle: one point is turned by a fixed angle with a
    // precomputed sine and cosine, tested, shaded if wanted, and emitted even when hidden so that
    // the line can break there.
    BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    s.circle_ellipse = 1;
    cx.occluders.current_cut = 0;
    // The code is made positive for the time of the call, and 2 becomes -2 below to mark a line
    // whose colour changes from point to point. The guard puts the caller's value back on each way
    // out, including the early return.
    RestoreOnExit<int32_t> shading_code_guard(cx.ball_words.shading_code, std::abs(cx.ball_words.shading_code));
    if (cx.ball_words.shading_code == 2) {
        PREJSW(cx);
        cx.ball_words.shading_code = -2;
        FARBE(cx.colour, 2, atom, picture_words());
        load_object_shading(cx);
    }
    // Non-zero as soon as the window edge or a dash pattern matters, so that a plain circle pays
    // for a single test per point.
    s.clip_or_dash = std::max(s.frame_crossing, picture_words().dash_period);
    set_point_tolerance(cx, 3.0f);
    const StepsScope step_switch_guard(cx.plot, cx.ball_words.shading_code < 0);
    const float step = picture_words().dot_step > 0.0f ? picture_words().dot_step : 1.0f;
    // One corner per dot step along the circumference, but at least 8: radius 10 and step 2 give
    // 62.8 / 2, so 31 corners.
    int32_t computed = saturating_trunc(kTwoPi * s.r / step);
    if (computed < 9) computed = 8;
    const DashedPoints corners = dashed_points(computed, picture_words().dash_period, picture_words().dash_length);
    const int32_t n = corners.count, period = corners.period;
    const float delta = kTwoPi / static_cast<float>(n);
    const float cd = std::cos(delta), sd = std::sin(delta);
    for (int k = 1; k <= s.outline_copies; ++k) {
        // The first copy has the full radius and each further one lies one hatch spacing further
        // in.
        const float rho = s.r - static_cast<float>(k - 1) * cx.ball_words.hatch_spacing;
        p.pen_flag = 0;
        p.polyline_control = 1;
        float px = rho, py = 0.0f;
        // Lifts a smaller copy onto the front of the sphere, so that hiding is tested at the right
        // depth: radius 5 and rho 4 put it 3 in front of the centre. The full-size circle lies at
        // the depth of the centre.
        const float pz = s.z + std::sqrt(max_of(s.r2 - rho * rho, 0.0f));
        // The point is turned before it is used, so step n + 1 falls on the first point again and
        // closes the circle. The 64-bit counter keeps n + 1 from overflowing when n is at the
        // saturated limit.
        for (int64_t i = 1; i <= int64_t{n} + 1; ++i) {
            if (interrupted_at(cx, i)) break;
            const float nx = px * cd - py * sd, ny = px * sd + py * cd;
            px = nx;
            py = ny;
            p.x = s.x + px;
            p.y = s.y + py;
            p.depth = pz;
            p.hidden = 0;
            if (s.clip_or_dash != 0) {
                if (s.frame_crossing != 0 && (p.x < picture_words().window_x_lo || p.x > picture_words().window_x_hi ||
                                              p.y < picture_words().window_y_lo || p.y > picture_words().window_y_hi))
                    p.hidden = 1;
                // Remainders from 0 to the dash length are drawn: with period 5 and length 3,
                // steps 1, 2, 3 and 5 are visible and step 4 is the gap.
                if (period > 0 && (i % period) > corners.length) p.hidden = 1;
            }
            if (p.hidden == 0) test_ring_point(cx, cx.occluders, cx.plot.in);
            if (p.hidden == 0 && cx.ball_words.shading_code < 0) {
                s.dx = p.x - s.x;
                s.dy = p.y - s.y;
                s.dz = p.depth - s.z;
                // Rounding can put a rim point slightly outside the ball. The clamp keeps q / r2
                // at 1 or below in the shading.
                s.q = min_of(s.dx * s.dx + s.dy * s.dy, s.r2);
                KUGOB(cx);
                // KUGOB leaves the flag set for a dark or shadowed point. An outline must show
                // there too, only in another shade, so the flag is cleared before the point is
                // emitted.
                p.hidden = 0;
                GRAD(cx.colour, cx.plot.in);
            }
            emit_polyline_point(cx);
        }
        // The control was set to 1 before the walk. Only a line whose control has become 0 is
        // given the closing call with -1, so a copy without a started line adds nothing.
        if (p.polyline_control == 0) {
            p.polyline_control = -1;
            emit_polyline_point(cx);
        }
        if (stopped(cx)) return;
    }
}

// ---------------------------------------------------------------------------------------
// Shade value of one surface point; inline so that the dot rows of SHAKKS run it without a
// call per dot.

namespace {

// What the shade of every surface point of a ball reads and the ball's dots do not change,
// read once for the ball.
struct SurfaceShadeWords {
    bool depth_intensity = false;     // the depth-intensity switch is on
    bool shadows = false;             // there are shadow occluders
    // Looked at only when the shadows switch is also set.
    bool own_stick_shadows = false;
    bool perspective_or_stereo = false;
    bool powered_highlight = false;   // the highlight digit is not zero
    bool cubed_reflection = false;    // the shading code is not zero
    bool outline_rim = false;         // the picture has outline lines
    // Chooses how the light-frame position of a point is found: 0 scales the tilted position,
    // below -1 scales the untilted one, -1 works back from the picture coordinates, and a positive
    // value averages the last two.
    int32_t perspective_variant = 0;
    float r2 = 1.0e-12f;              // the ball's square radius, or a tiny one for none
};

// Take this after PREJSW and load_object_shading, because it copies what they set. Changes made
// later in the ball do not reach dots shaded with this copy.
[[gnu::always_inline]] inline SurfaceShadeWords surface_shade_words(const DrawingContext& cx) {
    const BallGeometry& s = cx.ball;
    SurfaceShadeWords w;
    w.depth_intensity = picture_words().depth_intensity_switch != 0;
    w.shadows = s.shadow_occluders != 0;
    w.own_stick_shadows = s.own_stick_shadows != 0;
    w.perspective_or_stereo = s.perspective_or_stereo != 0;
    w.powered_highlight = cx.object_shading.highlight_digit != 0;
    w.cubed_reflection = cx.ball_words.shading_code != 0;
    w.outline_rim = picture_words().outline_line_count != 0;
    w.perspective_variant = s.perspective_variant;
    w.r2 = s.r2 > 0.0f ? s.r2 : 1.0e-12f;
    return w;
}

// The products with the height dy above the centre that the surface shade of a point adds
// in: the same for every point of a row.
struct RowShadeProducts {
    // Element 0 is unused, so that the index is the matrix row number.
    float light[4] = {0, 0, 0, 0};  // light[k]: row k of the tilted light matrix times dy
    float tilted_light = 0.0f;      // the tilted light's y times dy
    float highlight = 0.0f;         // the highlight vector's y times dy
};

// The products fit only points whose s.dy equals this dy. A caller that moves to another height
// has to build them again.
[[gnu::always_inline]] inline RowShadeProducts row_shade_products(const BallGeometry& s, float dy) {
    RowShadeProducts r;
    for (int k = 1; k <= 3; ++k) r.light[k] = s.tilted_light_matrix(k, 2) * dy;
    r.tilted_light = s.tilted_light[2] * dy;
    r.highlight = s.highlight_vector[2] * dy;
    return r;
}

// row_dot and dot3 of (dx, dy, dz) with the product of dy given: the same operations in the
// same order.
[[gnu::always_inline]] inline float row_dot_with(const Mat3& m, int row, float dx, float y_product, float dz) {
    return m(row, 1) * dx + y_product + m(row, 3) * dz;
}
[[gnu::always_inline]] inline float dot3_with(const FixedArray<float, 3>& a, float dx, float y_product, float dz) {
    return a[1] * dx + y_product + a[3] * dz;
}

// Shade value of the point (s.dx, s.dy, s.dz) from the centre; r holds the products of s.dy.
[[gnu::always_inline]] inline void shade_surface_point(DrawingContext& cx, const SurfaceShadeWords& w,
                                                       const RowShadeProducts& r) {
    // Expects dx, dy, dz and q in cx.ball and the depth in cx.plot.in, and for two perspective
    // variants the picture x and y as well. It leaves the shade in shade_value and sets hidden for
    // a dark or shadowed point. A larger shade means more ink, since the dot shading sets a dot
    // when a random number lies below it.
    BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    const ObjectShading& sh = cx.object_shading;
    if (w.depth_intensity) {
        const float range = picture_words().depth_far - picture_words().depth_near;
        // With near 0, far 10 and depth 5 this gives 0.51, and a negative switch turns it into
        // 0.50, reversing the scale. An empty depth range gives 0.01 or 1.00 and avoids a division
        // by zero.
        float v = (range != 0.0f ? (picture_words().depth_far - p.depth) / range : 0.0f) + 0.01f;
        if (picture_words().depth_intensity_switch < 0) v = 1.01f - v;
        p.shade_value = v;
        // Marks the point as unlit, so that drawing only the shadows does not drop points shaded
        // by depth.
        p.hidden = 1;
        return;
    }
    // Runs from 0 in the middle of the ball's picture to 1 at its edge and drives the rim terms at
    // the end.
    const float t = s.q / w.r2;
    float intensity = 0.0f;
    const float lz = row_dot_with(s.tilted_light_matrix, 3, s.dx, r.light[3], s.dz);
    // A point facing away from the light takes the dark value and skips shadows and highlight, but
    // still goes through the rim terms below.
    if (lz < 0.0f) {
        intensity = sh.dark;
        p.hidden = 1;
    } else {
        p.hidden = 0;
        if (w.shadows) {
            const float lx = row_dot_with(s.tilted_light_matrix, 1, s.dx, r.light[1], s.dz);
            const float ly = row_dot_with(s.tilted_light_matrix, 2, s.dx, r.light[2], s.dz);
            // A shadow from the ball's own sticks settles the matter, so the wider search for
            // other shadow casters is skipped.
            bool own = false;
            if (w.own_stick_shadows) {
                s.shadow_x = lx + s.light_ball_centre[1];
                s.shadow_y = ly + s.light_ball_centre[2];
                s.shadow_depth = lz + s.light_ball_centre[3];
                VETKUS(cx, cx.occluders, cx.plot.in);
                own = p.hidden != 0;
            }
            if (!own) {
                const Mat3& m = picture_words().light_matrix;
                const float f = s.perspective_factor;
                float px = 0, py = 0, pz = 0;
                const int32_t v = w.perspective_variant;
                if (v == 0) {
                    px = lx * f + s.light_centre[1];
                    py = ly * f + s.light_centre[2];
                    pz = lz * f + s.light_centre[3];
                } else if (v < -1) {
                    px = row_dot(m, 1, s.dx, s.dy, s.dz) * f + s.light_centre[1];
                    py = row_dot(m, 2, s.dx, s.dy, s.dz) * f + s.light_centre[2];
                    pz = row_dot(m, 3, s.dx, s.dy, s.dz) * f + s.light_centre[3];
                } else if (v == -1) {
                    // Takes the projection back before the point is turned into the light frame.
                    // With dd 20, viewing distance 10 and depth 5, zq is 100 / 25 = 4 and ff is 1
                    // - 0.4 = 0.6. No centre is added, because p.x and p.y are already full
                    // picture coordinates.
                    const float dd = picture_words().double_viewing_distance;
                    const float zq = (p.depth + dd) != 0.0f ? p.depth * dd / (p.depth + dd) : 0.0f;
                    const float ff = picture_words().viewing_distance != 0.0f ? 1.0f - zq / picture_words().viewing_distance : 1.0f;
                    px = row_dot(m, 1, ff * p.x, ff * p.y, zq);
                    py = row_dot(m, 2, ff * p.x, ff * p.y, zq);
                    pz = row_dot(m, 3, ff * p.x, ff * p.y, zq);
                } else {
                    // The mean of the two cases above, each entering with half its weight. With dd
                    // twice the viewing distance, the numbers from before give zq 2 and ff 0.3,
                    // half of 4 and 0.6, and PREJSW has already halved the matrix and the centre.
                    const float dd = picture_words().double_viewing_distance;
                    const float zq = (p.depth + dd) != 0.0f ? p.depth * picture_words().viewing_distance / (p.depth + dd) : 0.0f;
                    const float ff = picture_words().viewing_distance != 0.0f ? 0.5f - zq / picture_words().viewing_distance : 0.5f;
                    const Mat3& h = s.half_light_matrix;
                    px = row_dot(h, 1, s.dx, s.dy, s.dz) + s.half_light_centre[1] + row_dot(m, 1, ff * p.x, ff * p.y, zq);
                    py = row_dot(h, 2, s.dx, s.dy, s.dz) + s.half_light_centre[2] + row_dot(m, 2, ff * p.x, ff * p.y, zq);
                    pz = row_dot(h, 3, s.dx, s.dy, s.dz) + s.half_light_centre[3] + row_dot(m, 3, ff * p.x, ff * p.y, zq);
                }
                s.shadow_x = px;
                s.shadow_y = py;
                s.shadow_depth = pz;
                // The search starts from the depth limit. Its result is kept in cx.ball because
                // the shadow formula below needs it as well as the yes or no.
                float nearest = picture_words().shadow_depth_limit;
                p.hidden = shadow_towards_light(cx.occluders, px, py, pz, nearest);
                s.nearest_shadow = nearest;
            }
        }
        const float dl = dot3_with(s.tilted_light, s.dx, r.tilted_light, s.dz);
        const float c = (s.r > 0.0f ? dl / s.r : 0.0f);
        // With a unit light vector c is the cosine between the surface normal and the light, so f
        // is 0 where the ball faces the light and 1 where the light only grazes it.
        float f = std::fabs(1.0f - c);
        if (w.powered_highlight) {
            // pow(f, 1) is f itself for every f but a NaN (checked for every float), so the
            // first power skips the library call.
            const float power = sh.highlight_exponent + 1.0f;
            if (!(power == 1.0f && f == f)) f = std::pow(f, power);
        }
        float i0 = sh.factor * f + sh.base;
        if (p.hidden != 0) {
            if (sh.shadow_mode < 0) {
                intensity = sh.shadow_value;
            } else {
                // The shadow fades with g: at g = 1 the point takes the full shadow value, at g =
                // 0 its lit value. A lit value 0.2, a shadow value 0.8 and g = 0.5 give 0.6 * 0.25
                // + 0.2 = 0.35.
                const float g = sh.shadow_depth_factor * s.nearest_shadow + 1.0f;
                intensity = (sh.shadow_value - i0) * g * g + i0;
            }
        }
        const float hd = w.perspective_or_stereo ? dot3_with(s.highlight_vector, s.dx, r.highlight, s.dz)
                                                      : s.highlight_vector[3] * s.dz;
        // Positive inside the highlight spot, by the same measure that grid_line_point uses to
        // leave out its lines. The division below then lowers the shade most in the middle of the
        // spot.
        const float sv = sh.reflection - (s.highlight_offset - hd * dl);
        if (sv >= 0.0f) {
            const float power = w.cubed_reflection ? sv * sv * sv : sv * sv;
            i0 = i0 / (power * sh.fall_off + 1.0f);
        }
        // A lit point comes here with intensity 0 and takes i0. For a shadowed point the larger
        // value wins, so a highlight cannot brighten it beyond its shadow value.
        intensity = max_of(i0, intensity);
    }
    intensity = (t * sh.rim + 1.0f) * intensity;
    // Moves the shade towards 1 in the outer ring covered by the outline lines: shade 0.6 with rim
    // factor 0.5 becomes 0.8.
    if (w.outline_rim && s.q > s.rim_radius2) intensity = (1.0f - intensity) * s.rim_factor + intensity;
    if (t >= sh.rim_threshold) {
        const float u = std::sqrt(t) - sh.rim_offset;
        intensity = intensity / (u * u * sh.rim_fall_off + 1.0f);
    }
    p.shade_value = intensity;
}

}  // namespace

// The single-point form for outlines and cut lines. It gathers the ball words and the row products
// anew for each call, because neighbouring points there differ in height. The caller fills in the
// point, q and the depth first.
void KUGOB(DrawingContext& cx) { shade_surface_point(cx, surface_shade_words(cx), row_shade_products(cx.ball, cx.ball.dy)); }

// ---------------------------------------------------------------------------------------
// Row pre-test.

void CHKVER(DrawingContext& cx, int32_t& result) {
    // Looks for one visible spot and stops at the first one with result 0. The starting value 1,
    // meaning hidden, also stands for an empty row range and for an interrupted test.
    OccluderList& o = cx.occluders;
    const BallWords& w = cx.ball_words;
    BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    result = 1;
    const float low = w.visible_row_low, high = w.visible_row_high;
    if (low > high) return;
    s.circle_ellipse = 1;
    const float lw = picture_words().picture_line_width > 0.0f ? picture_words().picture_line_width : 1.0f;
    // Rows sit in the middle of equal strips: a height of 10 and line width 3 give 4 rows of 2.5,
    // the first 1.25 above the lower edge and the last 1.25 below the upper one.
    int32_t rows = saturating_trunc((high - low) / lw + 1.0f);
    if (rows < 1) rows = 1;
    const float step = (high - low) / static_cast<float>(rows);
    float y = low - step / 2.0f;
    // Walk step along a row: at least one unit, so the walk always ends.
    int32_t walk = saturating_trunc(20000.0f * lw);
    if (walk < 1) walk = 1;
    for (int64_t row = 1; row <= rows; ++row) {
        // Esc is polled every 7th row, as over the rows of a shaded ball; stopped, the ball
        // counts as hidden.
        if (row % 7 == 1 && interrupted(cx)) return;
        y += step;
        float dy = 0.0f;
        if (!start_row(cx, y, dy)) continue;
        // Negative flags are made positive again after each tested row, before any of the exits
        // below, so that no such mark from this pre-test is left for the drawing that follows.
        for (int k = 1; k <= o.count[3]; ++k) o.stick_list[k].flag = std::abs(o.stick_list[k].flag);
        for (int k = 1; k <= o.count[4]; ++k) o.spheres[k].flag = std::abs(o.spheres[k].flag);
        if (p.hidden != 0) continue;
        // The row is not hidden as a whole and has no covered spans, so part of it must show.
        if (o.count[7] == 0) {
            result = 0;
            return;
        }
        // Spans are kept in units of 1/10000, so the row ends are brought to the same scale. The
        // walk step of 20000 times the line width is therefore two line widths.
        const int32_t from = saturating_trunc(10000.0f * s.row_left), to = saturating_trunc(10000.0f * s.row_right);
        for (int64_t pos = from; pos <= to; pos += walk) {
            bool covered = false;
            for (int k = 1; k <= o.count[7]; ++k) {
                if (o.span_lo[k] <= pos && pos <= o.span_hi[k]) {
                    covered = true;
                    break;
                }
            }
            if (!covered) {
                result = 0;
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Shaded balls.

void PREJSW(DrawingContext& cx) {
    // Derives the values that stay the same for a whole ball. The occluder lists, the light centre
    // and both light vectors must be in place before, and the results go stale when any of them
    // changes.
    const OccluderList& o = cx.occluders;
    const int32_t shading_code = cx.ball_words.shading_code;
    BallGeometry& s = cx.ball;
    s.shadow_occluders = o.shadow_stick_count + o.count[2];
    s.perspective_or_stereo = (picture_words().perspective_flag != 0 || picture_words().stereo_code != 0) ? 1 : 0;
    const int32_t pf = picture_words().perspective_flag;
    // Flag 2 gives 1, flag 3 gives -1, flag 4 gives -2, and flags 0 and 1 give 0.
    s.perspective_variant = pf == 2 ? 1 : (pf > 2 ? 2 - pf : 0);
    if (s.perspective_variant == 1) {
        // Filled only for the averaging variant. For the others the halves keep old values, which
        // the shading does not read.
        for (int i = 1; i <= 3; ++i) {
            s.half_light_centre[i] = s.light_centre[i] / 2.0f;
            for (int j = 1; j <= 3; ++j) s.half_light_matrix(i, j) = picture_words().light_matrix(i, j) * (s.perspective_factor / 2.0f);
        }
    }
    const float k = s.r2 > 0.0f ? 2.0f / s.r2 : 0.0f;
    for (int i = 1; i <= 3; ++i) s.highlight_vector[i] = k * s.second_light[i];
    // Together with the factor 2 / r2 above this gives 1 + S.L - 2(S.n)(L.n) at a point with
    // normal n, that is 1 minus the cosine of the mirror angle for unit vectors S and L. The
    // square root for the normal is never needed.
    s.highlight_offset = s.second_light[1] * s.tilted_light[1] + s.second_light[2] * s.tilted_light[2] +
                         s.second_light[3] * s.tilted_light[3] + 1.0f;
    // Inner edge of the outline ring: radius 10 with 2 lines of width 0.4 gives 10 - 0.6 = 9.4. It
    // is squared so that it can be compared with q directly.
    const float rr = s.r - (static_cast<float>(picture_words().outline_line_count) - 0.5f) * picture_words().picture_line_width;
    s.rim_radius2 = rr * rr;
    float rim = picture_words().ball_outline_lightening;
    if (shading_code == 0) rim *= 4.0f;
    if (shading_code != 0 && colour_step_count() == 3) rim = 0.0f;
    s.rim_factor = rim;
}

// Works down from ball to row to dot: the row grid is fitted first, each row gets its covered
// spans, the spans become dot numbers, and the dots are then tested, shaded and emitted from left
// to right. Dots that are not drawn are emitted too, with the pen flag at 0, so the emitter sees
// where a run ends.
void SHAKKS(DrawingContext& cx, int32_t atom) {
    BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    const ParameterBlock& pb = picture_words();
    const float low = cx.ball_words.visible_row_low, high = cx.ball_words.visible_row_high;
    if (low >= high) return;
    s.row_axis = 2;
    // Colour-step shading changes the colour along a row: the plot layer does so only
    // while the colour-step switch is on. A solid ball keeps the colour its atom selected.
    const bool solid = pb.shading_code_flag < 0;
    const StepsScope step_switch_guard(cx.plot, cx.ball_words.shading_code != 0 && !solid);
    float dot_offset = picture_scale() * renderer.pen_offset;
    // With the hiding margin the offset is a whole number: a product of 1.7 gives 1 and one of 1.8
    // gives 2.
    if (pb.hiding_margin_flag != 0) dot_offset = static_cast<float>(saturating_trunc(device_resolution() * picture_scale() + 0.234f));
    p.start_offset_x = 0.0f;
    p.start_offset_y = 0.0f;
    p.inner_offset_x = dot_offset;
    p.end_offset_x = dot_offset;
    p.inner_offset_y = p.end_offset_y = 0.0f;
    if (pb.hiding_margin_flag == 0) p.start_offset_x = dot_offset;
    // The jitter code holds two switches: an odd code adds noise to the density, and the next
    // binary digit shifts the dots. Code 3 does both.
    const bool position_jitter = colour_capability() == 1 && colour_class() == 2 &&
                                 cx.colour.picture_shading_density != 0 && ((pb.raster_jitter_code / 2) % 2) != 0;
    const bool intensity_noise = pb.raster_jitter_code % 2 == 1;
    const float jitter_factor = dot_width() == 3 ? 0.34f : 0.23f;
    // With the two-colour flag set, this preparation is skipped, and the light values, the object
    // shading and the occluder sum are used as they stand from before.
    if (cx.colour.two_colour_flag == 0) {
        s.circle_ellipse = 1;
        s.stick_occluders = cx.occluders.count[4] + cx.occluders.count[3] + cx.occluders.count[6];
        if (pb.shading_code_flag >= 0) {
            PREJSW(cx);
            FARBE(cx.colour, 2, atom, picture_words());
            load_object_shading(cx);
        }
    }
    s.row_offset_fraction = 0.5f;
    s.row_low = low;
    s.row_high = high;
    ADPBRY(cx, cx.plot.origin_x, cx.plot.origin_y);
    // Depends on the row step, so it has to follow ADPBRY.
    if (position_jitter) s.jitter_step_y = jitter_factor * s.row_step * plot_scale();
    const bool raster = raster_printer_flag() != 0;
    const bool dot_rows = pb.dot_row_switch != 0;
    const bool shadow_only = pb.shadow_only_switch != 0, random_dots = pb.picture_dot_pattern < 2;
    const bool test_sticks = s.stick_occluders != 0;
    const int32_t shading_code = cx.ball_words.shading_code;
    const SurfaceShadeWords shade_words = surface_shade_words(cx);
    // Must name each setting that the dot loop tests behind Plain. A new special case added to the
    // loop but not here would be silently ignored for plain balls.
    const bool plain_dots = !raster && !dot_rows && !solid && !position_jitter && !shadow_only && shading_code != 0;
    // Starts a fraction of a step below the first row, because the loop adds a step before it uses
    // y. That addition comes before the skips, so a row left out does not shift the later ones.
    float y = s.row_low - s.row_offset_fraction * s.row_step;
    for (int row = 1; row <= s.row_count; ++row) {
        if (row % 7 == 1) {
            if (interrupted(cx)) return;
        }
        y += s.row_step;
        if (pb.dot_pass_switch != 0) {
            const int32_t yd = saturating_trunc(y * plot_scale() + cx.plot.origin_y);
            // A negative density thins out the rows: -3 keeps the device rows that are divisible
            // by 3.
            if (cx.colour.picture_shading_density < 0 && yd % (-cx.colour.picture_shading_density) != 0) continue;
            // The second remainder brings negative device rows into 0 to 3 as well, so the dither
            // pattern runs on across the origin: -1 becomes 3.
            s.dither_row = ((dot_width() > 0 ? yd / dot_width() : yd) % 4 + 4) % 4;
        }
        float dy = 0.0f;
        if (!start_row(cx, y, dy)) continue;
        if (p.hidden != 0) continue;
        float length = s.row_right - s.row_left;
        int32_t m = saturating_trunc(length / (pb.dot_step > 0.0f ? pb.dot_step : 1.0f));
        if (m < 1) m = 1;
        s.sample_count = m;
        s.sample_step = length / static_cast<float>(m);
        s.sample_start_fraction = 1.0f;
        ADPBRX(cx, cx.plot.origin_x, cx.plot.origin_y);
        // The count, the row ends and the step are read back after ADPBRX, so that the dots follow
        // the values it leaves. A row left without samples is dropped.
        m = s.sample_count;
        if (m <= 0) continue;
        length = s.row_right - s.row_left;
        const float row_start = s.row_left;
        const float len = length > 0.0f ? length : 1.0e-6f;
        for (int k = 1; k <= cx.occluders.count[7]; ++k) {
            const float lo = static_cast<float>(cx.occluders.span_lo[k]) / 10000.0f;
            const float hi = static_cast<float>(cx.occluders.span_hi[k]) / 10000.0f;
            // Turns lengths into dot numbers in place. For a row from 0 to 10 with 20 samples, a
            // span from 2 to 4 becomes 5 and 10. The test below is strict, so dots 6 to 9 are
            // covered, while dot 5 at 2.0, on the border, still counts as free.
            cx.occluders.span_lo[k] = saturating_trunc(static_cast<float>(m) * ((lo - row_start) / len) + 1.0f);
            cx.occluders.span_hi[k] = saturating_trunc(static_cast<float>(m) * ((hi - row_start) / len) + 2.0f);
        }
        float x = row_start - s.sample_start_fraction * s.sample_step;
        // With a start fraction of 1, dots 1 to m + 1 run from the left end to the right end
        // inclusive. Number m + 2 is kept for the closing call.
        const int32_t count = m + 2;
        p.pen_flag = 0;
        cx.plot.start_row();
        p.previous_y = y;
        if (position_jitter) s.jitter_step_x = jitter_factor * s.sample_step * plot_scale();
        if (raster) {
            cx.plot.raster_in.row_start_column = 1;
            cx.plot.raster_in.row_end_column = count;
        }
        // What the dots of the row read and nothing in the row changes, read once.
        const int32_t spans = cx.occluders.count[7];
        const float step = s.sample_step, xc = s.x, zc = s.z, r2 = s.r2;
        RowOccluders reached;
        // The list of occluders that reach this row is made once, and each dot is then tested
        // against it. It stays untouched when the ball has none of these occluders.
        if (test_sticks) list_row_occluders(cx.occluders, reached);
        const RowShadeProducts products = row_shade_products(s, dy);
        // The dots of the row; the plain case (no raster rows, dot rows, jitter, solid
        // colour or shadow-only dots, with colour steps) is made without testing those.
        auto dots = [&](auto plain) {
            constexpr bool Plain = decltype(plain)::value;
            for (int i = 1; i < count; ++i) {
                if (!Plain && raster) cx.plot.raster_in.raster_column = i;
                // x is summed in a local variable and copied to p.x for each dot, so a shift made
                // to p.x for one dot does not carry over to the next.
                x += step;
                p.x = x;
                p.pen_flag = 0;
                bool sampled = true;
                if (!Plain && dot_rows) {
                    const int32_t xd = saturating_trunc(x * plot_scale() + cx.plot.origin_x);
                    const int32_t col = ((dot_width() > 0 ? xd / dot_width() : xd) % 4 + 4) % 4;
                    // Numbers the cells of the 4 by 4 pattern from 1 to 16: row 2 and column 3
                    // give 12.
                    s.dither_index = 4 * s.dither_row + col + 1;
                    cx.plot.raster_in.dot_x = xd;
                    cx.plot.raster_in.dot_y = saturating_trunc(y * plot_scale() + cx.plot.origin_y);
                    const int32_t entry = dither.values[s.dither_index];
                    if (!intensity_noise) {
                        sampled = cx.colour.picture_shading_density <= entry;
                    } else {
                        RANDOM(cx.colour, cx.plot.in);
                        // A random number of 0.5 or more lowers the density by one before the
                        // comparison, which roughens the edges between the pattern's levels.
                        sampled = cx.colour.picture_shading_density - saturating_trunc(2.0f * p.random_value) <= entry;
                    }
                }
                if (sampled) {
                    for (int k = 1; k <= spans; ++k) {
                        if (cx.occluders.span_lo[k] < i && i < cx.occluders.span_hi[k]) {
                            sampled = false;
                            break;
                        }
                    }
                }
                if (sampled) {
                    const float ddx = x - xc;
                    // The clamp keeps the root below real at the two ends of the row, where
                    // rounding could push q past r2.
                    const float q = min_of(ddx * ddx + dy * dy, r2);
                    const float dz = std::sqrt(r2 - q);
                    s.q = q;
                    s.dx = ddx;
                    s.dy = dy;
                    s.dz = dz;
                    p.depth = zc + dz;
                    if (test_sticks) {
                        p.hidden = shaded_dot_hidden(cx.occluders, reached, x, p.y, p.depth) ? 1 : 0;
                        if (p.hidden != 0) sampled = false;
                    }
                }
                if (sampled) {
                    if (!Plain && solid) {
                        p.pen_flag = 1;
                    } else {
                        shade_surface_point(cx, shade_words, products);
                        // From here the flag means unlit, not covered. It has to be read before
                        // the calls below are given the same block.
                        const bool lit = p.hidden == 0;
                        if (!Plain && position_jitter) RANPOS(cx, cx.colour, cx.plot.in);
                        if (Plain || !(shadow_only && lit)) {
                            RANDOM(cx.colour, cx.plot.in);
                            if (!Plain && shading_code == 0) {
                                if (random_dots) {
                                    // With evenly spread random numbers from 0 to 1, a shade of
                                    // 0.3 sets about three dots in ten.
                                    if (p.random_value < p.shade_value) p.pen_flag = 1;
                                } else {
                                    DITHER(cx.colour, cx.plot.in, cx.plot.raster_in);
                                }
                            } else {
                                // With colour steps the pen is down for each dot that gets this
                                // far, and the shade appears as a choice of colour, not as a
                                // density of dots.
                                GRAC(cx.colour, cx.plot.in, cx.plot.raster_in);
                                p.pen_flag = 1;
                            }
                        }
                    }
                }
                emit_row_sample(cx, !Plain && raster);
            }
        };
        if (plain_dots) dots(std::true_type{});
        else dots(std::false_type{});
        // The closing call ends the last span of the row.
        if (raster) cx.plot.raster_in.raster_column = count;
        p.pen_flag = 0;
        emit_row_sample(cx, raster);
    }
}

// ---------------------------------------------------------------------------------------
// Sphere cuts.

void ELKR(DrawingContext& cx, int32_t i, int32_t j) {
    // Finds the circle in which spheres i and j meet and the point where its walk starts. The
    // caller sets the projected distance and the outline switch for the pair first. Code 0 is the
    // usual case, 2 a circle wholly on the front of sphere i, and 1 a circle that is not to be
    // drawn. Code 1 returns early and leaves the start point and the axis at their old values.
    BallGeometry& s = cx.ball;
    s.cut_code = 0;
    const float xi = projected_model.x[i], yi = projected_model.y[i], zi = projected_model.z[i], ri = projected_model.radius[i];
    const float rj = projected_model.radius[j];
    const float vx = projected_model.x[j] - xi, vy = projected_model.y[j] - yi, dz = projected_model.z[j] - zi;
    // The centres lie behind one another, so there is no direction in the picture from which to
    // measure a start angle.
    if (s.projected_distance <= 0.0001f) {
        s.cut_code = 1;
        return;
    }
    const float d = s.centre_distance > 0.0f ? s.centre_distance : std::sqrt(vx * vx + vy * vy + dz * dz);
    const float phi = direction_angle(vx, vy);
    // Distance from centre i to the plane of the cut, measured towards j: d = 5 with radii 4 and 3
    // gives 32 / 10 = 3.2 and a circle radius of 2.4. It is negative when the plane lies on the
    // side of centre i away from j.
    const float a = (d * d + ri * ri - rj * rj) / (2.0f * d);
    s.cut_centre[1] = xi + (a / d) * vx;
    s.cut_centre[2] = yi + (a / d) * vy;
    s.cut_centre[3] = zi + (a / d) * dz;
    // Spheres that do not meet would give a negative root. They end up with a tiny radius, which
    // also keeps the divisions by rho below defined.
    float rho = std::sqrt(ri * ri - min_of(a * a, ri * ri));
    if (rho < 1.0e-8f) rho = 1.0e-8f;
    s.cut_radius = rho;
    // The circle appears as an ellipse, and this is its half minor axis with a sign: positive when
    // j lies further back than i.
    const float b = -dz * rho / d;
    s.half_minor = b;
    float alpha = kPi / 2.0f;
    float contact = rho;
    bool start_point = true;
    // The circle is seen almost edge-on or j is in front, so no contact point is sought. The start
    // stays at the end of the major axis, a quarter turn from the direction to j.
    if (b / rho <= 0.01f) {
        if (s.cut_outline_switch == 0) start_point = false;
    } else {
        const float h = zi - s.cut_centre[3];
        const float g = a * rho / ri;
        bool contact_step = true;
        if (a < 0.0f) {
            if (s.cut_outline_switch == 0) {
                start_point = false;
                // For a negative a this means that the whole circle lies in front of the plane
                // through centre i, so it does not touch the ball's outline and can start
                // anywhere.
                contact_step = false;
            } else if (h <= g) {
                s.cut_code = 2;
                contact_step = false;
            }
        } else if (g <= h) {
            s.cut_code = 1;
            return;
        }
        if (contact_step && start_point) {
            const float p2 = rho * rho, b2 = b * b;
            const float denom = p2 - b2;
            // e and f are the squares of the contact point's coordinates along the major and minor
            // axis of the ellipse, taken where the circle crosses the depth of centre i. Their sum
            // gives its distance from the cut centre, their ratio its angle from the direction to
            // j.
            const float e = denom != 0.0f ? (p2 * p2 - b2 * ri * ri) / denom : 0.0f;
            const float f = max_of(0.0f, (1.0f - e / p2) * b2);
            contact = std::sqrt(max_of(f + e, 0.0f));
            if (std::sqrt(f) > 1.0e-6f) {
                alpha = std::atan(std::sqrt(max_of(e, 0.0f)) / std::sqrt(f));
                if (a < 0.0f) alpha = kPi - alpha;
            }
        }
    }
    s.contact_radius = contact;
    if (start_point) {
        const float psi = phi - alpha;
        const float x = contact * std::cos(psi) + s.cut_centre[1];
        const float y = contact * std::sin(psi) + s.cut_centre[2];
        float z = zi;
        // A contact point lies on the outline, at the depth of centre i. A circle wholly in front
        // has none, so its start is lifted onto the sphere instead.
        if (s.cut_code == 2) z = zi + std::sqrt(ri * ri - min_of((x - xi) * (x - xi) + (y - yi) * (y - yi), ri * ri));
        s.cut_start[1] = x;
        s.cut_start[2] = y;
        s.cut_start[3] = z;
    }
    const float len = std::sqrt(vx * vx + vy * vy + dz * dz);
    s.cut_axis[1] = vx / len;
    s.cut_axis[2] = vy / len;
    s.cut_axis[3] = dz / len;
}

void UMKAL(DrawingContext& cx) {
    BallGeometry& s = cx.ball;
    OccluderList& o = cx.occluders;
    // Cut lines have no pole gaps and no lit side left out, so settings from an earlier grid are
    // cleared before ELKKS reads them.
    s.gap1 = s.gap2 = 0;
    s.lit_side_off = 0;
    RestoreOnExit<int32_t> shading_code_guard(cx.ball_words.shading_code, std::abs(cx.ball_words.shading_code));
    if (cx.ball_words.shading_code == 2) {
        PREJSW(cx);
        cx.ball_words.shading_code = -2;
    }
    const float step = picture_words().dot_step > 0.0f ? picture_words().dot_step : 1.0f;
    for (int n = 1; n <= o.count[8]; ++n) {
        // Names the cut being drawn for the tests made during the walk. It is set back to 0 below,
        // after an interruption too.
        o.current_cut = n;
        const SphereCut& c = o.cuts[n];
        int32_t m = saturating_trunc(kTwoPi * c.rho / step);
        if (m < 9) m = 8;
        const float delta = kTwoPi / static_cast<float>(m);
        // One step more than there are intervals, so that a full circle closes on its first point.
        s.walk_steps = m + 1;
        const float axis[3] = {c.axis[0], c.axis[1], c.axis[2]};
        const float centre[3] = {s.x, s.y, s.z};
        float start[3] = {c.start[0], c.start[1], c.start[2]};
        // ELKKS turns the point before it uses it. Moving the start one step forward here makes
        // its first backward turn land exactly on the stored start point.
        Rotation(axis, delta).apply(centre, start);
        for (int i = 0; i < 3; ++i) s.walk_start[i + 1] = start[i];
        s.cut_axis[1] = axis[0];
        s.cut_axis[2] = axis[1];
        s.cut_axis[3] = axis[2];
        s.walk_angle = -delta;  // the walk turns backwards from one step ahead
        ELKKS(cx, 1);
        if (stopped(cx)) break;
    }
    o.current_cut = 0;
}

// Walks a circle on the sphere by turning walk_start about cut_axis, once for each outline copy.
// Kind 1 is a cut line that ends where it passes behind the ball, kind 3 keeps its rear half, and
// other kinds hide it. The caller fills in the start, the axis and the step count, and for kind 1
// the angle.
void ELKKS(DrawingContext& cx, int kind) {
    BallGeometry& s = cx.ball;
    PenPlotInputs& p = cx.plot.in;
    s.circle_ellipse = 1;
    s.clip_or_dash = std::max(s.frame_crossing, picture_words().dash_period);
    set_point_tolerance(cx, 2.0f);
    const int32_t n = s.outline_copies;
    const int symmetric = (n > 1 && kind == 2) ? 1 : 0;
    int32_t steps = s.walk_steps;
    const float axis[3] = {s.cut_axis[1], s.cut_axis[2], s.cut_axis[3]};
    // The first and the last point coincide, so 37 steps mean 36 intervals of 10 degrees. The
    // maximum avoids a division by zero for a single step.
    const float angle = kind == 1 ? s.walk_angle : kTwoPi / static_cast<float>(std::max(steps - 1, 1));
    const Rotation turn(axis, angle);
    const float centre[3] = {s.x, s.y, s.z};
    int32_t range_a_lo = 0, range_a_hi = -1;
    GapRanges lit_gaps;
    if (s.gap1 != 0) {
        // Leaves out the line near its start, its middle and its end: 37 steps with gap1 = 3 hide
        // steps 1 and 2 and steps 15 to 21, and the walk stops at 33. The end for the lit side is
        // taken from the full count, so it has to be computed before steps is shortened.
        const int32_t half = steps / 2;
        range_a_lo = half - s.gap1;
        range_a_hi = half + s.gap1;
        if (s.gap2 != 0) {
            lit_gaps.low = half - s.gap2;
            lit_gaps.high = half + s.gap2;
            lit_gaps.end = steps - s.gap2;
        }
        steps = steps - s.gap1 - 1;
    }
    for (int k = 1; k <= n; ++k) {
        // In the symmetric case m is never 0, so each copy is shifted. Otherwise the first copy is
        // the line itself.
        const int m = k + symmetric - 1;
        p.pen_flag = 0;
        p.polyline_control = 1;
        float pt[3] = {s.walk_start[1], s.walk_start[2], s.walk_start[3]};
        float prev_x = pt[0], prev_y = pt[1], offset = 0.0f;
        if (m != 0) {
            // Symmetric copies lie evenly on both sides of the line: three copies get -1, 0 and 1,
            // two get -0.5 and 0.5. Other copies go to one side, by 1, 2 and so on.
            const float u = symmetric != 0 ? static_cast<float>(k) - static_cast<float>(n + 1) / 2.0f : static_cast<float>(m);
            offset = u * cx.ball_words.hatch_spacing;
        }
        for (int i = 1; i <= steps; ++i) {
            if (interrupted_at(cx, i)) break;
            turn.apply(centre, pt);
            p.hidden = 0;
            // Behind the centre the visible arc of a cut is over. The first point is exempt,
            // because it lies at the depth of the centre itself and rounding could end the walk
            // before it begins.
            if (pt[2] < s.z && !(kind == 1 && i == 1) && kind != 3) {
                if (kind == 1) break;
                p.hidden = 1;
            }
            float x = pt[0], y = pt[1], depth = pt[2];
            if (m != 0) {
                const float vx = x - prev_x, vy = y - prev_y;
                const float len = max_of(std::hypot(vx, vy), 0.0001f);
                // Shifts the point at right angles to the direction of the walk. Inside this block
                // cx is a coordinate and hides the drawing context of the same name.
                const float cx = x - (offset / len) * vy, cy = y + (offset / len) * vx;
                // The unshifted point is remembered, so that the direction is taken from the line
                // itself and not from its shifted copy.
                prev_x = x;
                prev_y = y;
                x = cx;
                y = cy;
                const float w = s.r2 - ((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y));
                depth = s.z + std::sqrt(max_of(w, 0.0f));
                // A shifted point can leave the ball's outline, where the sphere has no depth.
                // Kinds 1 and 3 keep it at the depth of the centre, others hide it.
                if (!(kind == 1 || kind == 3 || w >= 0.0f)) p.hidden = 1;
            }
            p.x = x;
            p.y = y;
            p.depth = depth;
            if (p.hidden == 0 && s.clip_or_dash != 0) {
                if (s.frame_crossing != 0 && (x < picture_words().window_x_lo || x > picture_words().window_x_hi ||
                                              y < picture_words().window_y_lo || y > picture_words().window_y_hi))
                    p.hidden = 1;
                if (picture_words().dash_period > 0 && (i % picture_words().dash_period) > picture_words().dash_length) p.hidden = 1;
            }
            if (p.hidden == 0 && s.gap1 != 0 && (i < s.gap1 || (i >= range_a_lo && i <= range_a_hi))) p.hidden = 1;
            if (p.hidden == 0) {
                // With a section plane the point is tested by VETKAL alone, and neither grid rules
                // nor shading are applied.
                if (cx.ball_words.section_plane_flag != 0) {
                    VETKAL(cx.occluders, cx.plot.in);
                } else {
                    test_ring_point(cx, cx.occluders, cx.plot.in);
                    if (p.hidden == 0 && kind != 1 && cx.ball_words.shading_code >= 0) {
                        s.dx = x - s.x;
                        s.dy = y - s.y;
                        s.dz = depth - s.z;
                        grid_line_point(cx, i, lit_gaps);
                    } else if (p.hidden == 0 && cx.ball_words.shading_code < 0) {
                        s.dx = x - s.x;
                        s.dy = y - s.y;
                        s.dz = depth - s.z;
                        s.q = min_of(s.dx * s.dx + s.dy * s.dy, s.r2);
                        KUGOB(cx);
                        const bool lit = p.hidden == 0;
                        // KUGOB's flag says unlit, so it is rewritten here as not drawn: when only
                        // shadows are wanted the lit points drop out, otherwise each point stays.
                        p.hidden = (picture_words().shadow_only_switch != 0 && lit) ? 1 : 0;
                        if (p.hidden == 0) GRAD(cx.colour, cx.plot.in);
                    }
                }
            }
            emit_polyline_point(cx);
        }
        if (p.polyline_control == 0) {
            p.polyline_control = -1;
            emit_polyline_point(cx);
        }
        if (stopped(cx)) return;
    }
}

}  // namespace gittron
