/*
 * Draws a ball as circles of latitude and longitude about a grid axis, or as the single circle
 * where the section plane cuts it. GRIDS turns the picture words into a line set, a style and a
 * line count, gets the axis from grid_axis, and then steps a start point or a plane normal from
 * circle to circle. Each circle goes through walk, which leaves its start, axis and step count in
 * cx.ball for ELKKS to draw. The pole gaps and the lit-side and shadow flags travel in the same
 * shared ball state, so they must be set before the walk they belong to.
 */
#include "render/ball/grid_ball.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_coordinates.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/view_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/device_layer.hpp"
#include "render/picture/axis_rotation.hpp"
#include "render/ball/ball_surface.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/pass_control.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "shell/keyboard.hpp"

namespace gittron {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// Steps of one circle of radius rho at the outline's dot step: at least 8.
int32_t circle_steps(float rho) {
    // A circle shrunk to a pole, or one whose sine rounds below zero there, still gets 8 steps.
    const float step = picture_words().dot_step > 0.0f ? picture_words().dot_step : 1.0f;
    const int32_t m = saturating_trunc(kTwoPi * rho / step);
    return m < 9 ? 8 : m;
}

// Unit normal of the meridian plane through the axis a and the picture's y axis.
void meridian_normal(const float a[3], float out[3]) {
    // The result is at right angles to both a and y, so turning a pole about it moves the point
    // along a meridian. With a almost parallel to y that direction is undefined, and x serves
    // instead.
    const float rho = std::sqrt(a[2] * a[2] + a[0] * a[0]);
    if (rho <= 0.001f) {
        out[0] = 1.0f;
        out[1] = out[2] = 0.0f;
        return;
    }
    out[0] = -a[2] / rho;
    out[1] = 0.0f;
    out[2] = a[0] / rho;
}

// The axis number is 1 for x, 2 for y and 3 for z.
void turn_about(float v[3], int axis, float angle) {
    float u[3] = {0.0f, 0.0f, 0.0f};
    u[axis - 1] = 1.0f;
    Rotation(u, angle).turn(v);
}

// The grid axis of the atom: the second light direction, turned per atom with the offset
// switch, for the stereo half and for the perspective. The view block is left alone.
void grid_axis(DrawingContext& cx, int32_t atom, bool offset_switch, bool section, float a[3]) {
    const ParameterBlock& pb = picture_words();
    const BallGeometry& s = cx.ball;
    for (int i = 0; i < 3; ++i) a[i] = pb.second_light_direction[i + 1];
    if (offset_switch) {
        // The fraction of (atom + 100) times pi scatters the axes without a random draw, so an
        // atom gets the same turn on each redraw. Atom 1 gives u near 0.30 and a first turn of
        // about 82 degrees.
        const float t = static_cast<float>(atom + 100) * kPi;
        const float u = t - std::floor(t);
        turn_about(a, 1, (1.0f - u * u) * kPi / 2.0f);
        const float w = u * kPi;
        turn_about(a, 3, (w - std::floor(w)) * kTwoPi);
    }
    if (pb.stereo_code != 0) {
        // Only the tens digit of the label word counts, modulo 4: 137 gives 3, an odd quarter
        // turn, so the stereo turn goes about x instead of y.
        const int32_t q = ((pb.label_word_2 % 100) / 10) % 4;
        const bool odd = q == 1 || q == 3;
        if (std::sqrt(a[0] * a[0] + a[2] * a[2]) <= 0.0009f) turn_about(a, odd ? 2 : 1, 0.003f);
        float angle = view_block.stereo.turn_angle;
        if (q == 1 || q == 2) angle = -angle;
        turn_about(a, odd ? 1 : 2, angle);
    }
    if (pb.perspective_flag > 0 && !section && pb.viewing_distance != 0.0f) {
        // The axis leans by the angle at which the ball lies off the line of sight: 45 degrees
        // when rho equals the viewing distance. The lower limit on rho avoids a division by zero
        // for a centred ball.
        const float rho = std::max(std::sqrt(s.x * s.x + s.y * s.y), 1.0e-6f);
        const float u[3] = {s.y / rho, -s.x / rho, 0.0f};
        Rotation(u, -std::atan(rho / pb.viewing_distance)).turn(a);
    }
}

void walk(DrawingContext& cx, const float start[3], const float axis[3], int32_t steps, int kind) {
    BallGeometry& s = cx.ball;
    for (int i = 0; i < 3; ++i) {
        // The ball's walk arrays count from 1, the local vectors from 0.
        s.walk_start[i + 1] = start[i];
        s.cut_axis[i + 1] = axis[i];
    }
    s.walk_steps = steps;
    ELKKS(cx, kind);
}

}  // namespace

GridLines grid_line_count(int32_t n0, int32_t m, bool longitudes, bool coloured) {
    GridLines g;
    int32_t n = saturating_trunc(static_cast<float>(n0) * control_block.grid_factor);
    // Halving and doubling again makes the count even, with at least 2m lines. A start value of 13
    // with grid factor 1 becomes 26 for m = 2 and 12 for m = 1.
    n = (m * n) / 2;
    n = std::max(n, m);
    n = 2 * n;
    if (longitudes) {
        // Longitude counts snap to multiples of 4, 8, ... so that the thinned lines near the
        // poles fall on a regular pattern.
        for (int j = 1; j <= 5; ++j) {
            // A count of 30 goes to 28 at p = 1 and to 24 at p = 2, then stays because 32 is not
            // below 24.
            const int32_t p = 1 << (j - 1);
            if (8 * p < n) n = (n / (4 * p)) * (4 * p);
        }
        const int lo = coloured ? 0 : 2, hi = coloured ? 2 : 5;
        for (int k = 1; k <= 6; ++k) {
            // Each further level rewrites the earlier gaps one larger. A count of 24 reaches three
            // levels, raw 3, 2, 1, which become 4.5, 2, 1 uncoloured and 5.5, 4, 1.5 coloured.
            if (n <= 4 * (1 << (k - 1))) break;
            for (int j = 1; j <= k; ++j) {
                float v = static_cast<float>(k - j + 1);
                if (saturating_trunc(v) > lo) v *= 1.5f;
                if (saturating_trunc(v) > hi) v += 1.0f;
                g.gaps[j - 1] = v;
            }
        }
    }
    g.count = n;
    return g;
}

void GRIDS(DrawingContext& cx, int32_t atom) {
    BallGeometry& s = cx.ball;
    const ParameterBlock& pb = picture_words();
    const bool section = pb.shading_switch < -90;
    if (pb.model_code % 10 != 0 && pb.shading_switch >= -99) {
        int32_t hidden = 0;
        CHKVER(cx, hidden);
        if (hidden != 0) return;
    }
    PREJSW(cx);
    // The device shading code comes back positive on every way out.
    RestoreOnExit<int32_t> keep_code(cx.ball_words.shading_code, std::abs(cx.ball_words.shading_code));
    // Code 2 is made negative so that it takes the coloured path like the codes that are already
    // negative.
    if (cx.ball_words.shading_code == 2) cx.ball_words.shading_code = -2;
    const bool coloured = cx.ball_words.shading_code < 0;

    const int32_t sw = std::abs(pb.shading_switch);
    // The units of sw - 1 choose the lines, 1 for latitudes alone and 2 for longitudes alone; the
    // tens choose the style. A switch of 12 gives latitudes in style 1.
    int32_t line_set = (sw - 1) % 10, style = (sw - 1) / 10;
    // Uncoloured style 0 switches lit_side_off from line to line, so it takes twice the lines.
    int32_t m = style == 0 && !coloured ? 2 : 1;
    bool offset_switch = false;
    GridLines lines;
    float cut_angle = 0.0f;
    if (!section) {
        s.lit_side_off = style % 2;
        s.shadow_grid = style != 2 ? 1 : 0;
        // The code packs three values: 110250 means offset on, spacing mode 1 and factor 2.50.
        const int32_t code = pb.grid_line_code;
        const int32_t spacing_mode = (code / 10000) % 10;
        offset_switch = code / 100000 != 0;
        float factor = static_cast<float>(code % 10000) / 100.0f;
        // FARBE comes first because load_object_shading takes over the shading values it leaves.
        FARBE(cx.colour, 2, atom, picture_words());
        load_object_shading(cx);
        const float radius = saved_radius(atom);
        int32_t n0 = 0;
        if (spacing_mode == 0) {
            const float w = cx.ball_words.shading_code != 0 ? 1.0f : 1.65f;
            const float lw = pb.picture_line_width > 0.0f ? pb.picture_line_width : 1.0f;
            const float k = (0.035f / lw) * (7.25f * cx.colour.shading.base_level + w) * 0.5f;
            if (factor < 0.001f) factor = 1.0f;
            n0 = saturating_trunc(k * factor * radius / 0.32f);
        } else {
            // Here the factor is lines per cm along the arc from pole to pole: radius 1, scale 2
            // and factor 2.5 give 15. A zero factor falls to the minimum in grid_line_count.
            n0 = saturating_trunc(factor * radius * kPi * scale_factor());
        }
        lines = grid_line_count(n0, m, line_set != 1, coloured);
    } else {
        lines.count = 1;
        line_set = 1;
        style = 2;
        s.lit_side_off = 0;
        s.shadow_grid = 0;
        const FixedArray<float, 3>& n = pb.second_light_direction;
        // h is the signed distance of the centre from the plane. At h = 0 the angle is 90 degrees,
        // a great circle; at half the radius it is 120 degrees. The clamp turns a plane that
        // misses the ball into a point at a pole.
        const float h = n[1] * s.x + n[2] * s.y + n[3] * s.z - pb.section_offset;
        cut_angle = std::acos(std::clamp(-h / s.r, -1.0f, 1.0f));
    }
    const int32_t n = lines.count;

    float a[3];
    grid_axis(cx, atom, offset_switch, section, a);
    const float centre[3] = {s.x, s.y, s.z};
    float start[3] = {s.x + s.r * a[0], s.y + s.r * a[1], s.z + s.r * a[2]};
    float normal[3];
    meridian_normal(a, normal);
    s.gap1 = s.gap2 = 0;

    if (line_set != 2) {
        float theta = 0.0f;
        for (int32_t k = 1; k <= n; ++k) {
            if (interrupted(cx)) return;
            const float delta = section ? cut_angle : kPi / static_cast<float>(n);
            if (style == 0) s.lit_side_off = k % 2;
            // The start point keeps its turn from pass to pass, so no pass may be skipped. With n
            // = 12 the circles lie 15 degrees apart, the sixth is the equator and the last shrinks
            // to the far pole.
            Rotation(normal, delta).apply(centre, start);
            theta += delta;
            const int32_t steps = circle_steps(s.r * std::sin(theta));
            walk(cx, start, a, steps + 1, section ? 3 : 2);
        }
    }
    if (line_set != 1) {
        float plane[3] = {normal[0], normal[1], normal[2]};
        // Half a turn is enough for n planes, since a great circle covers both sides of the ball.
        // The start point is still on the axis: the latitude loop, if it ran, has carried it to
        // the opposite pole.
        const Rotation next_plane(a, kPi / static_cast<float>(n));
        for (int32_t k = 1; k <= n; ++k) {
            if (interrupted(cx)) return;
            if (style == 0) s.lit_side_off = k % 2;
            next_plane.turn(plane);
            const int32_t steps = circle_steps(s.r);
            // This is the spacing of neighbouring longitudes at the equator in walk steps, times
            // m: 480 steps, 24 lines and m = 2 give 20.
            const int32_t unit = (m * steps) / (2 * n);
            s.gap1 = s.gap2 = 0;
            for (int j = 1; j <= 6; ++j) {
                const int32_t p = 1 << j;
                // Only the lowest set bit of k matches, so odd lines take the first and widest
                // gap. With unit 20 and gap 4.5, style 0 ends with gap1 60 and gap2 90.
                if (k % p == p / 2) {
                    s.gap1 = saturating_trunc(static_cast<float>(unit) * lines.gaps[j - 1]);
                    s.gap2 = 0;
                    if (style == 0) {
                        s.gap2 = s.gap1;
                        s.gap1 = saturating_trunc(static_cast<float>(s.gap1) / 1.5f);
                    }
                }
            }
            walk(cx, start, plane, steps + 1, 2);
        }
    }
    s.gap1 = s.gap2 = 0;
}

}  // namespace gittron
