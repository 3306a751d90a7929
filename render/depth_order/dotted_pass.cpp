/*
 * Fills the atoms and bonds of the projected model with rows that are solid, hatched, made of
 * ordered dots or radially shaded. BLAKUS settles the dot level and walks the tables in list order
 * or in depth slices from far to near; both ways hand the shown objects to BLAKHR, which picks
 * ball or stick. The object finds its edges on the rows from for_each_row, and fill_row chooses
 * how a row is drawn. The steps share words in dotted_pass, plot_layer, colour_state and the
 * context, so the bond's two atoms must be stored before BLAKHR gets a bond. Esc shows in
 * status_word().
 */
#include "render/depth_order/dotted_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/device_coordinates.hpp"
#include "common/element_table.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "render/ball/dot_shading.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/emit.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_geometry.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"

namespace gittron {

GITTRON_BLOCK(DottedPassWords, dotted_pass);

namespace {


// Atoms are numbered from 1, and the clamp keeps a count beyond the table from leading a loop or
// an index check past kAtomLimit.
int32_t atoms() { return std::clamp(projected_model.atom_count, 0, kAtomLimit); }
int32_t bonds() { return std::clamp(projected_model.bond_count, 0, kAtomLimit); }

bool atom_shown(int32_t a) {
    // The range test stands first, so the code tables are read only for counted atoms; a negative
    // colour or element code leaves the atom out.
    return a >= 1 && a <= atoms() && projected_model.colour_code[a] >= 0 && projected_model.element_code[a] >= 0;
}

// A bond to fill: drawn, and both its atoms have a colour.
bool bond_shown(int32_t b) {
    const int32_t code = projected_model.bond_code[b];
    if (code < 1) return false;
    const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
    if (a1 < 1 || a1 > atoms() || a2 < 1 || a2 > atoms()) return false;
    // Element codes are not asked here, so a bond can be filled although atom_shown rejects one of
    // its atoms for a negative element code.
    return projected_model.colour_code[a1] >= 0 && projected_model.colour_code[a2] >= 0;
}

// The larger saved depth is the nearer one. A bond between depths 1 and 3 counts as depth 3, so
// the sliced pass paints it over its farther atom.
float bond_near_depth(int32_t b) {
    const int32_t code = projected_model.bond_code[b];
    return std::max(saved_depth(bond_first_atom(code)), saved_depth(bond_second_atom(code)));
}

// ---------------------------------------------------------------------------------------
// Rows of one object.

// What decides the dots of a row: the kind of fill and, for radial shading, its strength.
struct RowFill {
    int32_t level = 0;     // dot level L
    int32_t density = 0;   // picture shading density d
    float strength = 1.0f; // F
    float exponent = 0.0f; // e
    bool jitter = false;
    bool raster_printer = false;
};

// Distance of a row sample from the object's centre line, over its radius (radial shading).
struct RadialMeasure {
    bool ball = true;
    float centre_u = 0.0f;  // ball: x of the centre
    float q = 0.0f;         // ball: squared height of the row above the centre
    float radius = 1.0f;
    // stick: the axis u = a_u + t du, v = a_v + t dv (row frame) and its unit normal
    float a_u = 0.0f, a_v = 0.0f, n_u = 0.0f, n_v = 0.0f;
    // Gives 0 on the centre line and 1 at the edge. For a stick the distance is taken along the
    // unit normal of the axis, so the position along the stick does not matter.
    float rho(float u, float v) const {
        if (ball) return std::sqrt((u - centre_u) * (u - centre_u) + q) / radius;
        return std::fabs((u - a_u) * n_u + (v - a_v) * n_v) / radius;
    }
};

// The point (u along the row, v across the rows) in picture coordinates.
void set_point(int32_t axis, float u, float v) {
    // With axis 2 a row has constant y and u is x; with axis 1 it has constant x and u is y. The
    // row code above this level works in (u, v) alone.
    PlotLayer& p = plot_layer;
    if (axis == 2) {
        p.x = u;
        p.y = v;
    } else {
        p.x = v;
        p.y = u;
    }
}

// The axis number names the coordinate the value belongs to, 1 for x and 2 for y, because the two
// have different plot origins.
int32_t raster_of(float value, int32_t axis_of_value) {
    const float o = axis_of_value == 1 ? plot_origin_x() : plot_origin_y();
    return saturating_trunc(value * plot_scale() + o);
}

// The % operator keeps the sign of a, so left of the origin -1 % 4 is -1; adding m gives 3 and the
// dot pattern continues without a break.
int32_t positive_mod(int32_t a, int32_t m) {
    const int32_t r = a % m;
    return r < 0 ? r + m : r;
}

void solid_row(DrawingContext& cx, int32_t axis, float left, float right, float v) {
    PlotLayer& p = plot_layer;
    set_point(axis, left, v);
    p.pen_flag = 0;
    emit_wire_point(cx);
    set_point(axis, right, v);
    p.pen_flag = 1;
    emit_wire_point(cx);
}

// Dots of one row: ordered (L > 0) or radially shaded (L <= -10).
void dot_row(DrawingContext& cx, const RowFill& f, const RadialMeasure& m, int32_t axis, float left, float right, float v) {
    PlotLayer& p = plot_layer;
    BallGeometry& s = cx.ball;
    // The lower bound keeps the division for the sample count finite when the picture line width
    // is zero.
    const float lw = std::max(picture_words().picture_line_width, 1.0e-4f);
    s.row_axis = axis;
    s.row_left = left;
    s.row_right = right;
    s.sample_step = lw;
    // Both ends count: a row of width 10 with line width 4 has trunc(2.5) + 1 = 3 samples, at 0, 4
    // and 8 from the left.
    s.sample_count = saturating_trunc((right - left) / lw) + 1;
    // The row words above must be filled before this call. Left edge, step and count are read back
    // from s afterwards, not from the arguments, so that changes made by the call take effect.
    ADPBRX(cx, plot_origin_x(), plot_origin_y());
    const int32_t samples = std::clamp(s.sample_count, 1, 100000);
    const int32_t dw = std::max(dot_width(), 1);
    const int32_t other_axis = axis == 2 ? 1 : 2;
    const int32_t raster_v = raster_of(v, axis);
    p.pen_flag = 0;
    // Clearing the remembered pen states keeps a run of dots at the end of the last row from
    // reaching into this one.
    p.previous_pen_flag = 0;
    p.earlier_pen_flag = 0;
    set_point(axis, s.row_left, v);
    p.previous_x = p.x;
    // The scan-line primitive draws the sample before the current one; along a column its
    // y changes from sample to sample.
    float previous_y = p.y;
    if (f.raster_printer) {
        dot_raster.row_start_column = 1;
        dot_raster.row_end_column = samples + 1;
    }
    float u = s.row_left;
    // One pass more than there are samples: the extra one has the pen up and pushes out the run
    // that is still held back.
    for (int32_t k = 1; k <= samples + 1; ++k) {
        if (f.raster_printer) dot_raster.raster_column = k;
        set_point(axis, u, v);
        p.pen_flag = 0;
        if (k <= samples) {
            const int32_t raster_u = raster_of(u, other_axis);
            const int32_t rx = axis == 2 ? raster_u : raster_v, ry = axis == 2 ? raster_v : raster_u;
            dot_raster.dot_x = rx;
            dot_raster.dot_y = ry;
            // Picks one of 16 thresholds, numbered from 1, by the dot cell within a 4 by 4 tile.
            // With dot width 2, raster point (13, 6) is cell (6, 3), so the index is 2 + 4 * 3 + 1
            // = 15.
            const int32_t index = positive_mod(rx / dw, 4) + 4 * positive_mod(ry / dw, 4) + 1;
            if (f.level > 0) {
                // The index is already fixed here, so the threshold belongs to the regular grid
                // position whatever RANPOS does to the plot layer.
                if (f.jitter) RANPOS(cx, colour_state, plot_layer);
                if (dither.values[index] >= f.density) p.pen_flag = 1;
            } else {
                const float rho = m.rho(u, v);
                // The shade falls from F at the centre to 0 at the edge: with exponent 2, strength
                // 1 and rho 0.5 it is 0.25. Exponent 0 gives an even tone. The test on rho keeps
                // pow from getting a negative base.
                const float shade = rho > 1.0f ? 0.0f : std::pow(1.0f - rho, f.exponent) * f.strength;
                if (rho <= 1.0f && shade >= 0.01f) {
                    if (f.jitter) RANPOS(cx, colour_state, plot_layer);
                    RANDOM(colour_state, plot_layer);
                    // Below pattern 2 the random value is compared directly with the shade, so a
                    // darker sample passes for more values. Otherwise DITHER decides, and it needs
                    // the shade and the threshold index stored first.
                    if (picture_words().picture_dot_pattern < 2) {
                        if (p.random_value < shade) p.pen_flag = 1;
                    } else {
                        p.shade_value = shade;
                        colour_state.dither_last_index = index;
                        DITHER(colour_state, plot_layer, dot_raster);
                    }
                }
            }
        }
        // The last sample only finishes the delayed run of the row.
        p.previous_y = previous_y;
        previous_y = p.y;
        emit_row_sample(cx, colour_state, f.raster_printer);
        u += s.sample_step;
    }
}

// One row of the fill from left to right at v (row frame).
void fill_row(DrawingContext& cx, const RowFill& f, const RadialMeasure& m, int32_t axis, float left, float right, float v) {
    // Level 0 or density 0 means solid, unless the fill is radial. Taking density 0 here also
    // keeps the hatch branch from a modulus of zero.
    if (f.level >= -9 && (f.level == 0 || f.density == 0)) {
        solid_row(cx, axis, left, right, v);
    } else if (f.level < 0 && f.level >= -9) {
        // Every -d-th row of the dot raster: the rows lie one dot width apart, so they are
        // counted in dots (counted in device units, a dot width that divides -d would
        // give every row or none).
        const float at = (v * plot_scale() + (axis == 1 ? plot_origin_x() : plot_origin_y())) /
                         static_cast<float>(std::max(dot_width(), 1));
        // With density -3 the rows at dot positions 0, 3 and 6 are drawn and those between are
        // left out. Rounding to the nearest dot absorbs small errors in v.
        if (positive_mod(saturating_trunc(std::floor(at + 0.5f)), -f.density) == 0) solid_row(cx, axis, left, right, v);
    } else {
        dot_row(cx, f, m, axis, left, right, v);
    }
}

bool jitter_flag() {
    // All four conditions must hold. The last one reads the second bit of the jitter code, so
    // codes 2 and 3 switch it on while 1 and 4 do not.
    return colour_capability() == 1 && colour_class() == 2 && colour_state.picture_shading_density != 0 &&
           (picture_words().raster_jitter_code / 2) % 2 != 0;
}

// Rows over [low, high] across the row axis: snapped to the raster in the dot pass, else
// one line width apart. visit(v) gets each row position; false when Esc stopped it.
template <class Visit>
bool for_each_row(DrawingContext& cx, int32_t axis, float low, float high, Visit&& visit) {
    // The limits and the tolerance go in through the context, and ADPBRY leaves the row count and
    // step there. The start and tolerance are also read after the call, so they must not be taken
    // from the arguments.
    BallGeometry& s = cx.ball;
    s.row_axis = axis;
    s.row_low = low;
    s.row_high = high;
    s.row_tolerance = 0.5f;
    ADPBRY(cx, plot_origin_x(), plot_origin_y());
    const int32_t rows = std::clamp(s.row_count, 0, 1000000);
    const float step = s.row_step;
    // The loop adds the step before it visits, so v starts one step early. With low 10, step 1 and
    // tolerance 0.5 after the call, v starts at 9.5 and the first row lies at 10.5.
    float v = s.row_low - s.row_tolerance * step;
    for (int32_t row = 1; row <= rows; ++row) {
        // The keyboard is asked on rows 1, 21, 41 and so on, which lets Esc stop a large object
        // midway. The fills ignore the false result; the passes see the same stop in
        // status_word().
        if (row % 20 == 1) {
            KEYCHK(key_check::escape_only);
            if (status_word() != 0) return false;
        }
        v += step;
        visit(v);
    }
    return true;
}

RowFill row_fill() {
    RowFill f;
    f.level = dotted_pass.dot_level;
    f.density = colour_state.picture_shading_density;
    f.jitter = jitter_flag();
    f.raster_printer = raster_printer_flag() != 0;
    // Level -12 gives exponent 2 and level -10 gives 0. Strength stays 1 here, since it depends on
    // the object and is set by the caller.
    if (f.level <= -10) f.exponent = static_cast<float>(-f.level - 10);
    return f;
}

void fill_ball(DrawingContext& cx, int32_t a) {
    const ParameterBlock& pb = picture_words();
    const ProjectedModel& pm = projected_model;
    const float hw = pb.half_line_width;
    // The radius is drawn in by half a line so that the stroke width stays inside the ball. A ball
    // smaller than one line width is left out.
    const float r = pm.radius[a] - hw;
    if (pb.picture_line_width > r) return;
    const float xa = pm.x[a], ya = pm.y[a];
    const float low = std::max(ya + hw - r, pb.window_y_lo), high = std::min(ya + r, pb.window_y_hi);
    if (!(low < high)) return;
    RowFill f = row_fill();
    if (f.level <= -10) {
        // The absolute value is compared, so the sign mark on an element code does not matter.
        // Hydrogen gets a quarter of the strength and a steeper fall: exponent 3 becomes
        // trunc(4.5) = 4, while 1 stays 1.
        if (std::abs(pm.element_code[a]) == element_code_of_symbol("H")) {
            f.strength = 0.25f;
            f.exponent = static_cast<float>(saturating_trunc(f.exponent * 1.5f));
        }
        // Density 8 scales the strength by 9/17, about 0.53; density 17 brings it to zero, and no
        // sample then reaches the 0.01 limit in dot_row.
        if (f.density != 0) f.strength *= std::fabs(1.0f - static_cast<float>(f.density) / 17.0f);
    }
    RadialMeasure m;
    m.centre_u = xa;
    m.radius = r;
    for_each_row(cx, 2, low, high, [&](float y) {
        float dy = y - ya;
        if (std::fabs(dy) < 1.0e-6f) dy = dy < 0.0f ? -1.0e-6f : 1.0e-6f;
        // A row may land slightly outside the ball after the raster step. The cap then makes the
        // half width 0 instead of the root of a negative number, and the row is dropped by the
        // edge test below.
        m.q = std::min(dy * dy, r * r);
        const float w = std::sqrt(r * r - m.q);
        const float left = std::max(xa + hw - w, pb.window_x_lo), right = std::min(xa + w, pb.window_x_hi);
        if (left >= right) return;
        fill_row(cx, f, m, 2, left, right, y);
    });
}

// The end atoms come from dotted_pass and not from the bond code, so the caller must have stored
// them; b supplies the radius.
void fill_stick(DrawingContext& cx, int32_t b) {
    const ParameterBlock& pb = picture_words();
    const ProjectedModel& pm = projected_model;
    int32_t a1 = dotted_pass.bond_atom_1, a2 = dotted_pass.bond_atom_2;
    if (a1 < 1 || a1 > atoms() || a2 < 1 || a2 > atoms()) return;
    // A stick seen end-on has no direction on the page, and its ball covers the same place, so
    // there is nothing to fill.
    if (std::fabs(pm.x[a1] - pm.x[a2]) < 0.0001f && std::fabs(pm.y[a1] - pm.y[a2]) < 0.0001f) return;
    if (pm.z[a2] < pm.z[a1]) std::swap(a1, a2);  // a1 the farther atom
    const float lw = pb.picture_line_width;
    float rho = stick_fraction(pm.bond_radius[b]);
    StickGeometry& g = cx.stick_geometry;
    g.taper_ratio = 1.0f;
    const float D = pb.viewing_distance;
    if (perspective_applied(pb)) {
        // Perspective enlarges by 1 / f. With viewing distance 10 and depths 0 and 2, f1 is 1 and
        // f2 is 0.8: the near end grows to 1.25 times the radius and the taper ratio is 0.8. An
        // atom at or behind the eye would make f zero or negative, so both corrections are then
        // left out.
        const float f1 = 1.0f - saved_depth(a1) / D, f2 = 1.0f - saved_depth(a2) / D;
        if (f1 > 1.0e-6f && f2 > 1.0e-6f) {
            rho /= f2;
            g.taper_ratio = f2 / f1;
        }
    }
    if (pb.line_width_cue_mode != 0) {
        // The depth cue changes the radius in steps of half a line width: a cue value of 4.3 gives
        // k = 3 and adds 1.5 line widths. The lower limit keeps the radius positive, as it is a
        // divisor later.
        const int32_t k = saturating_trunc(pb.line_width_cue_slope * pm.z[a2] + pb.line_width_cue_offset) - 1;
        rho = std::max(rho + static_cast<float>(k) * lw / 2.0f, 0.0001f);
    }
    g.stick_radius = rho;
    g.plain_stick_radius = rho;
    g.radius_correction = 0.0f;
    g.hiding_margin = 0.0f;
    g.clip_override = 0;
    g.taper_parameter = pb.taper_parameter;
    g.hiding_mode = pb.stick_hiding_mode;
    // The nearer atom goes first, which fixes the corner numbers used below. All geometry words
    // above must be set before this call, and the corners are valid only after it.
    BINKR(cx, 0, a2, a1);
    if (g.hidden_code >= 1) return;
    // Corners 9 and 10 end the stick at the nearer ball, 11 and 12 at the farther one.
    const StickPoint c9 = g.point[9], c10 = g.point[10], c11 = g.point[11], c12 = g.point[12];
    // Too thin for rows: the sliced pass draws one centre line between the middles of the two
    // ends, and the list-order pass draws nothing.
    if (lw >= rho) {
        if (dotted_pass.sliced == 0) return;
        emit_clipped_segment(cx, (c9.x + c10.x) / 2.0f, (c9.y + c10.y) / 2.0f, (c11.x + c12.x) / 2.0f, (c11.y + c12.y) / 2.0f);
        return;
    }
    // The order 9, 11, 12, 10 goes once round the outline, so neighbours in the array are joined
    // by an edge. The row loop relies on this.
    const float corner_x[4] = {c9.x, c11.x, c12.x, c10.x}, corner_y[4] = {c9.y, c11.y, c12.y, c10.y};
    const float ext_x = *std::max_element(corner_x, corner_x + 4) - *std::min_element(corner_x, corner_x + 4);
    const float ext_y = *std::max_element(corner_y, corner_y + 4) - *std::min_element(corner_y, corner_y + 4);
    // Rows cross the stick: at constant x for a stick that runs mostly along x.
    const int32_t axis = (colour_state.picture_shading_density >= 0 && ext_x > ext_y) ? 1 : 2;
    // From here on u runs along the rows and v across them, for the corners, the window and the
    // axis alike, so one loop serves both directions.
    const float* cu = axis == 2 ? corner_x : corner_y;
    const float* cv = axis == 2 ? corner_y : corner_x;
    const float u_lo = axis == 2 ? pb.window_x_lo : pb.window_y_lo, u_hi = axis == 2 ? pb.window_x_hi : pb.window_y_hi;
    const float v_lo = axis == 2 ? pb.window_y_lo : pb.window_x_lo, v_hi = axis == 2 ? pb.window_y_hi : pb.window_x_hi;
    const float low = std::max(*std::min_element(cv, cv + 4), v_lo), high = std::min(*std::max_element(cv, cv + 4), v_hi);
    if (!(low < high)) return;
    RowFill f = row_fill();
    if (f.level <= -10 && f.density != 0) f.strength *= std::fabs(1.0f - static_cast<float>(f.density) / 17.0f);
    RadialMeasure m;
    m.ball = false;
    m.radius = rho;
    const float au = axis == 2 ? pm.x[a1] : pm.y[a1], av = axis == 2 ? pm.y[a1] : pm.x[a1];
    const float du = (axis == 2 ? pm.x[a2] : pm.y[a2]) - au, dv = (axis == 2 ? pm.y[a2] : pm.x[a2]) - av;
    const float len = std::max(std::hypot(du, dv), 1.0e-6f);
    m.a_u = au;
    m.a_v = av;
    // The normal is the direction turned by a quarter: (3, 4) with length 5 gives (-0.8, 0.6).
    // Unit length is needed for rho to come out in radii.
    m.n_u = -dv / len;
    m.n_v = du / len;
    for_each_row(cx, axis, low, high, [&](float v) {
        int crossings = 0;
        float left = 0.0f, right = 0.0f;
        for (int e = 0; e < 4; ++e) {
            const int n = (e + 1) % 4;
            // Edges parallel to the row are skipped, which avoids a division by zero, and a
            // positive product means both ends lie on the same side. A row through a corner meets
            // two edges there; taking the smallest and largest u makes the double hit harmless.
            if (std::fabs(cv[n] - cv[e]) < 1.0e-9f || (cv[e] - v) * (cv[n] - v) > 0.0f) continue;
            // Linear interpolation along the edge: from (0, 0) to (4, 2) the row v = 1 crosses at
            // u = 2.
            const float u = cu[e] + (v - cv[e]) * (cu[n] - cu[e]) / (cv[n] - cv[e]);
            left = crossings == 0 ? u : std::min(left, u);
            right = crossings == 0 ? u : std::max(right, u);
            ++crossings;
        }
        if (crossings < 2) return;
        left = std::max(left, u_lo);
        right = std::min(right, u_hi);
        if (left >= right) return;
        fill_row(cx, f, m, axis, left, right, v);
    });
}

// ---------------------------------------------------------------------------------------
// The two passes.

// Polls the window; true when the pass is to stop.
bool stopped() {
    // Another poll can clear an Esc that came during an object, so the passes read status_word()
    // after drawing and before they call this again.
    WINFUN(WindowService::poll_escape);
    return status_word() != 0;
}

void fill_atom(DrawingContext& cx, int32_t a, int kind) {
    FARBE(colour_state, kind, a, picture_words());
    BLAKHR(cx, 1, a);
}

void fill_bond(DrawingContext& cx, int32_t b, int colour_kind, int fill_kind) {
    const int32_t code = projected_model.bond_code[b];
    // Both the colour choice and the fill come after the atoms are stored, because fill_stick and
    // BLAKHR read them from dotted_pass.
    dotted_pass.bond_atom_1 = bond_first_atom(code);
    dotted_pass.bond_atom_2 = bond_second_atom(code);
    FARBE(colour_state, colour_kind, b, picture_words());
    BLAKHR(cx, fill_kind, b);
}

void list_order_fill(DrawingContext& cx, int m) {
    const ParameterBlock& pb = picture_words();
    dotted_pass.sliced = 0;
    RestoreOnExit<int32_t> keep_main(colour_state.current_main_colour), keep_step(colour_state.current_step);
    if (cx.ball_words.shading_code != 0) {
        // m = 3007 gives c = 3005, main colour 5 and step 3. A colour mode of 0 or more replaces
        // the main colour but leaves the step.
        const int32_t c = m - 2;
        colour_state.current_main_colour = pb.colour_mode >= 0 ? pb.colour_mode : c % 1000;
        int32_t step = c / 1000;
        // Step 0 stands for nine tenths of the colour steps, at least 1: with 15 steps,
        // trunc(13.5) = 13.
        if (step == 0) step = std::max(saturating_trunc(static_cast<float>(colour_step_count()) * 0.9f), 1);
        else if (step == 2) step = 3;
        else if (step >= 999) step = -1;
        // c = 1000 is step 1 with main colour 0; it is handled after the chain, which would leave
        // the step at 1.
        if (c == 1000) step = 0;
        colour_state.current_step = step;
    } else {
        colour_state.current_main_colour = 0;
        colour_state.current_step = raster_printer_flag() != 0 ? -10 : 0;
    }
    PLOTTD(colour_state);
    const bool cue = pb.density_cue_mode != 0;
    for (int32_t a = 1; a <= atoms(); ++a) {
        if (a % 10 == 1 && stopped()) break;
        if (!atom_shown(a)) continue;
        if (cue) FARBE(colour_state, -1, a, picture_words());
        BLAKHR(cx, 1, a);
        if (status_word() != 0) break;  // Esc within the ball
    }
    // Sticks follow only when the balls ended without Esc and the last digit of the model code is
    // 0. In this pass they are painted after all balls, whatever their depth.
    if (status_word() == 0 && pb.model_code % 10 == 0) {
        for (int32_t b = 1; b <= bonds(); ++b) {
            if (b % 10 == 1 && stopped()) break;
            if (!bond_shown(b)) continue;
            const int32_t code = projected_model.bond_code[b];
            dotted_pass.bond_atom_1 = bond_first_atom(code);
            dotted_pass.bond_atom_2 = bond_second_atom(code);
            if (cue) FARBE(colour_state, -5, b, picture_words());
            BLAKHR(cx, 3, b);
            if (status_word() != 0) break;
        }
    }
}

// The fill is a function of its own so that its guards have put the colour words back before
// PLOTTD runs.
void list_order_pass(DrawingContext& cx, int m) {
    list_order_fill(cx, m);  // the kept colour is back
    PLOTTD(colour_state);
}

// The slice of depth z runs from level - t to level with level = lo + s t; a depth on a
// boundary belongs to both slices, as the plain loop finds it.
float slice_level(float lo, float t, int32_t s) { return lo + static_cast<float>(s) * t; }
bool in_slice(float z, float lo, float t, int32_t s) {
    // With lo = 0 and t = 0.5, slice 2 covers 0.5 to 1.0, and depth 0.5 lies in slices 1 and 2.
    const float level = slice_level(lo, t, s);
    return level - t <= z && z <= level;
}

// Items (atoms or bonds) sorted by slice, table order within a slice.
struct SliceBuckets {
    std::vector<int32_t> start;  // start[s] .. start[s + 1] - 1 in items
    std::vector<int32_t> items;
    template <class Depth>
    void build(int32_t count, int32_t slices, float lo, float t, bool (*shown)(int32_t), Depth depth) {
        std::vector<std::pair<int32_t, int32_t>> entries;  // (slice, item)
        for (int32_t i = 1; i <= count; ++i) {
            if (!shown(i)) continue;
            const float z = depth(i);
            // The division finds the slice to within one, and in_slice decides among the
            // neighbours with the same test as the plain loop. For lo = 0, t = 0.5 and z = 1.0 the
            // guess is 3, and slices 2 and 3 both take the item. A depth outside the range gets no
            // slice.
            const int32_t guess = saturating_trunc((z - lo) / t) + 1;
            for (int32_t s = std::max(guess - 1, 1); s <= std::min(guess + 1, slices); ++s)
                if (in_slice(z, lo, t, s)) entries.emplace_back(s, i);
        }
        start.assign(static_cast<std::size_t>(slices) + 2, 0);
        // Counts are stored one place higher, so the running sum turns them into starts. Two items
        // in slice 1 and one in slice 2 give 0, 0, 2, 3: slice 1 holds places 0 and 1, slice 2
        // place 2.
        for (const auto& e : entries) ++start[static_cast<std::size_t>(e.first) + 1];
        for (std::size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
        items.assign(entries.size(), 0);
        // A copy serves as write positions, since start must stay unchanged for visit. Entries
        // come in table order, so the order within a slice matches the plain loop.
        std::vector<int32_t> next(start.begin(), start.end());
        for (const auto& e : entries) items[static_cast<std::size_t>(next[static_cast<std::size_t>(e.first)]++)] = e.second;
    }
    // Visits the items of slice s until Esc stops an object (the next poll would clear it).
    template <class Visit>
    void visit(int32_t s, Visit&& v) const {
        for (int32_t k = start[static_cast<std::size_t>(s)]; k < start[static_cast<std::size_t>(s) + 1]; ++k) {
            v(items[static_cast<std::size_t>(k)]);
            if (status_word() != 0) return;
        }
    }
};

void sliced_pass(DrawingContext& cx) {
    // The pass draws with the picture's words, the shading switch off.
    ParameterBlock& pb = settings_being_made().words;
    dotted_pass.sliced = 1;
    RestoreOnExit<int32_t> keep_shading(pb.shading_switch);
    pb.shading_switch = 0;
    clip_rectangle = {pb.window_x_lo, pb.window_y_lo, pb.window_x_hi, pb.window_y_hi};
    const int32_t n = atoms();
    if (n < 1) return;
    // The range takes in every counted atom, also those that are not shown.
    float hi = saved_depth(1), lo = hi;
    for (int32_t a = 2; a <= n; ++a) {
        hi = std::max(hi, saved_depth(a));
        lo = std::min(lo, saved_depth(a));
    }
    // The margin of 0.01 keeps the extreme atoms off the outer boundaries in spite of rounding.
    // Objects whose depth lies beyond the window's z limits by more than this fall in no slice and
    // are not drawn.
    hi = std::min(hi, pb.window_z_hi) + 0.01f;
    lo = std::max(lo, pb.window_z_lo) - 0.01f;
    // Slices are about half a depth unit thick: depths 0 to 3 give a range of 3.02, hence 6 slices
    // of about 0.503. A range under one unit, or an empty one, still gives one slice.
    const int32_t slices = std::clamp(saturating_trunc((hi - lo) * 2.0f), 1, 1000000);
    const float t = (hi - lo) / static_cast<float>(slices);
    dotted_pass.slice_count = slices;
    const bool sticks = pb.model_code % 10 == 0;
    const bool plain = dotted_pass.use_plain_loop != 0;
    SliceBuckets atom_slices, bond_slices;
    if (!plain) {
        atom_slices.build(n, slices, lo, t, atom_shown, saved_depth);
        if (sticks) bond_slices.build(bonds(), slices, lo, t, bond_shown, bond_near_depth);
    }
    for (int32_t s = 1; s <= slices; ++s) {
        if (s % 2 == 1 && stopped()) return;
        if (plain) {
            for (int32_t a = 1; a <= n && status_word() == 0; ++a)
                if (atom_shown(a) && in_slice(saved_depth(a), lo, t, s)) fill_atom(cx, a, 1);
            // Within a slice the bonds come after the atoms, so a stick is painted over balls of
            // the same slice. The sorted branch keeps the same order.
            for (int32_t b = 1; sticks && b <= bonds() && status_word() == 0; ++b)
                if (bond_shown(b) && in_slice(bond_near_depth(b), lo, t, s)) fill_bond(cx, b, 5, 2);
        } else {
            atom_slices.visit(s, [&cx](int32_t a) { fill_atom(cx, a, 1); });
            if (sticks && status_word() == 0) bond_slices.visit(s, [&cx](int32_t b) { fill_bond(cx, b, 5, 2); });
        }
        if (status_word() != 0) return;
    }
}

}  // namespace

// The drawing atom and bond are put back on return, so a caller in the middle of its own object
// keeps its words. An item outside the table draws nothing.
void BLAKHR(DrawingContext& cx, int kind, int32_t item) {
    BallGeometry& s = cx.ball;
    RestoreOnExit<int32_t> keep_atom(s.drawing_atom), keep_bond(s.drawing_bond);
    if (kind >= 2 && kind <= 4) {
        if (item < 1 || item > bonds()) return;
        s.drawing_atom = dotted_pass.bond_atom_1;
        s.drawing_bond = item;
        fill_stick(cx, item);
    } else {
        if (item < 1 || item > atoms()) return;
        s.drawing_atom = item;
        s.drawing_bond = 0;
        fill_ball(cx, item);
    }
}

void BLAKUS(DrawingContext& cx, int m) {
    ParameterBlock& pb = settings_being_made().words;
    BallGeometry& s = cx.ball;
    DottedPassWords& w = dotted_pass;
    // Devices of colour class 1 take only radial shading, that is levels below -10. This return
    // comes before any word is changed.
    if (colour_class() == 1 && !(w.dot_level < -10)) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    // Every word the pass changes comes back on every way out (Esc included).
    RestoreOnExit<int32_t> keep_level(w.dot_level), keep_dot_pass(pb.dot_pass_switch);
    RestoreOnExit<int32_t> keep_margin(pb.hiding_margin_flag), keep_sliced(w.sliced);
    RestoreOnExit<int32_t> keep_bond_1(w.bond_atom_1), keep_bond_2(w.bond_atom_2);
    if (w.dot_level < -10) {
        pb.dot_pass_switch = 1;
        for (int i = 0; i < 3; ++i) {
            // Base and jitter points start equal, at the plot origin, so no offset from an earlier
            // picture enters the dots.
            s.base_points[i][0] = s.jitter_points[i][0] = plot_origin_x();
            s.base_points[i][1] = s.jitter_points[i][1] = plot_origin_y();
        }
    } else {
        // Pass 1 is solid; otherwise the setting replaces the level. Level -10 is replaced too, as
        // only levels below it count as radial here.
        w.dot_level = m == 1 ? 0 : pb.shading_density_setting;
    }
    pb.hiding_margin_flag = 0;
    // Slicing needs no colour per atom when m is 1; with m = 2 it is used only when shading is on
    // and the colour mode is negative, and the list order serves the rest.
    const bool sliced = m == 1 || (m == 2 && cx.ball_words.shading_code != 0 && pb.colour_mode < 0);
    if (sliced) sliced_pass(cx);
    else list_order_pass(cx, m);
}

}  // namespace gittron
