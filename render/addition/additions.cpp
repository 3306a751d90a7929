/*
 * Draws the additions to a picture: the frame with its scale of ticks, the program's mark, and,
 * handed on to other functions, point lists and texts. ADDPL is the entry. It adjusts the line
 * width and text parameters for the call, picks the coordinate units, dispatches on the mode, and
 * scope guards put the shared words back on return. The frame and the mark work in picture units
 * or cm and go through the plot scale and origin; point lists and texts work in device units with
 * that scale at 1. The clip rectangle must match the units in use, so it is set again for each
 * mode.
 */
#include "common/device_kind.hpp"
#include "common/panel_state.hpp"
#include "render/addition/additions.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "render/addition/addition_internal.hpp"
#include "render/picture/emit.hpp"
#include "render/ball/outline_polygon.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/scope_guard.hpp"
#include "render/addition/stroke_font.hpp"
#include "shell/command_reader.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/picture_scale.hpp"

namespace gittron {

// The additions draw between the passes, on the drawing thread, with the passes' context.
DrawingContext& addition_context() { return pass_context(); }

// Keeps text positions and the pitch switch between calls, so that a later text can start on the
// next line or at an offset from the last anchor.
GITTRON_BLOCK(AdditionState, addition_state);

namespace {

// Base length for ticks, in the units the frame is drawn in; tick() uses multiples of it.
constexpr float kTick = 0.075f;
// Bounds the index loop along an edge, so a very long edge stops getting ticks instead of looping
// on.
constexpr int32_t kTickLimit = 10000;
constexpr float kMarkGlyphSize = 0.0125f;  // cm per grid unit
// A glyph spanning -8..8 is 16 * 0.0125 = 0.2 cm wide, so this advance leaves about 0.11 cm
// between such glyphs.
constexpr float kMarkAdvance = 0.31f;      // cm
// The program's mark: G I T T R O N.
constexpr int32_t kMarkGlyphs[7] = {30017, 30019, 30030, 30030, 30028, 30025, 30024};

// Truncates toward zero and saturates at two thousand million either way, since casting a float
// outside the int32_t range is undefined. The negated test also catches NaN, which gives the
// negative limit.
int32_t trunc_int(float v) {
    if (!(v > -2.0e9f && v < 2.0e9f)) return v > 0.0f ? 2000000000 : -2000000000;
    return static_cast<int32_t>(v);
}

// The drawing window (the drawing limits within the picture frame), in cm.
void drawing_window(float& x0, float& y0, float& x1, float& y1) {
    // Takes the tighter of the two limits on each side. If they do not overlap, a low bound comes
    // out above its high bound; nothing here corrects that.
    const ParameterBlock& p = parameters;
    const PictureFrame& f = device_table.frame;
    x0 = std::max(p.window_x_lo, f.lower_left_x);
    y0 = std::max(p.window_y_lo, f.lower_left_y);
    x1 = std::min(p.window_x_hi, f.upper_right_x);
    y1 = std::min(p.window_y_hi, f.upper_right_y);
}

// Moves (pen 0) or draws (pen 1) to (x, y).
void pen_to(float x, float y, int32_t pen) {
    DrawingContext& cx = addition_context();
    PlotLayer& p = plot_layer;
    p.x = x;
    p.y = y;
    p.pen_flag = pen;
    emit_wire_point(cx);
}

// One tick across the edge at `along` (x for the bottom and top edges, y for the sides).
// `out` is the outward direction (-1 or +1) across the edge at `edge`.
void tick(bool horizontal_edge, float along, float edge, float out, int32_t index) {
    DrawingContext& cx = addition_context();
    // Ticks whose index is a multiple of 10 also stick out of the frame by 0.075, and index 0 by
    // 0.15; the others start on the edge itself.
    const float start = edge + out * kTick * ((index % 10 == 0 ? 1.0f : 0.0f) + (index == 0 ? 1.0f : 0.0f));
    // Inward length is 0.1125, or 0.1875 for multiples of 5.
    const float end = edge - out * kTick * (1.5f + (index % 5 == 0 ? 1.0f : 0.0f));
    if (horizontal_edge) emit_clipped_segment(cx, along, start, along, end);
    else emit_clipped_segment(cx, start, along, end, along);
}

// Ticks of one frame: every step-th index of unit u along the four edges.
void ticks(float x1, float y1, float x2, float y2, float e, int32_t step, float u, bool command_form) {
    for (int side = 0; side < 2; ++side) {
        const bool horizontal = side == 0;  // bottom and top edges run along x
        const float lo = horizontal ? x1 : y1, hi = horizontal ? x2 : y2;
        // The inset e moves both edges inward, so each repeated frame line carries its own ticks
        // and they thicken along with it.
        const float low_edge = (horizontal ? y1 : x1) + e, high_edge = (horizontal ? y2 : x2) - e;
        for (int32_t i = 1; i <= kTickLimit; ++i) {
            // The command form counts from the page corner, starting at 1. Otherwise counting
            // starts at the truncated lower end: lo = 2.6 with u = 1 starts at 2, which the range
            // test below drops, so the first tick is at 3.
            const int32_t index = command_form ? i : trunc_int(lo * u) + i - 1;
            const float along = static_cast<float>(index) / u + e;
            if (along > hi) break;
            if (along < lo || index % step != 0) continue;
            tick(horizontal, along, low_edge, -1.0f, index);
            tick(horizontal, along, high_edge, 1.0f, index);
        }
    }
}

// Mode 1: the frame around the model, with a scale of ticks when i3 is not 0.
void frame_and_scale(const AdditionCall& call) {
    const CommandReaderBlock& r = command_reader;
    ParameterBlock& p = parameters;
    if (colour_capability() == 1) INTEP(PictureControl::mark);
    GRAFTM(GraphicsService::on);
    select_addition_colour();
    const bool command_form = r.command_variant_flag != 0;
    // These go back when the function returns, after the closing FACBER(2), so the command form
    // can overwrite them freely.
    RestoreOnExit<float> keep_origin_x(colour_tables.plot_origin_x), keep_origin_y(colour_tables.plot_origin_y);
    RestoreOnExit<float> keep_scale(colour_tables.plot_scale);
    FACBER(1);
    bool failed = status_word() != 0;
    if (!failed) {
        SIZEXY();
        failed = status_word() != 0;
    }
    // A failure is remembered in the local flag only; the frame is still drawn, and the status
    // must not reach later steps.
    status_word() = 0;
    // Guards the divisions by m below against a zero or tiny scale.
    float m = scale_factor() > 0.0001f ? scale_factor() : 1.0f;
    float ox = picture_origin_x(), oy = picture_origin_y();
    if (command_form) {
        // The whole window, in cm from the page corner.
        m = 1.0f;
        ox = oy = 0.0f;
        colour_tables.plot_scale = picture_scale();
        colour_tables.plot_origin_x = -control_block.plot_shift[0];
        colour_tables.plot_origin_y = -control_block.plot_shift[1];
    }
    float a1 = r.real_arguments[1];
    // The margin around the model is given in cm and divided by m to get picture units: an
    // argument of 0 means 1 cm, which is 0.5 units at m = 2. A second argument near 0 takes over
    // the first margin.
    if (std::fabs(a1) < 0.0001f) a1 = 1.0f;
    const float a2 = r.real_arguments[2];
    const float mx = a1 / m, my = std::fabs(a2) > 0.001f ? a2 / m : mx;
    // Without known model extents these wide limits leave the drawing window to decide the frame.
    float xmin = -10000.0f, ymin = -10000.0f, xmax = 10000.0f, ymax = 10000.0f;
    if (!failed) {
        xmin = p.model_extent_xy[1];
        ymin = p.model_extent_xy[2];
        xmax = p.model_extent_xy[3];
        ymax = p.model_extent_xy[4];
    }
    const int32_t n = call.lines;
    // Spreads n lines over the requested width and centres them on the frame: a count of 2.5 gives
    // 3 lines spaced 0.83 line widths apart, at offsets -0.83, 0 and 0.83. One line gets offset 0.
    const float d = (p.line_work_count / static_cast<float>(n)) * (call.line_width / m);
    const float o = (static_cast<float>(1 - n) / 2.0f) * d;
    float wx0 = 0.0f, wy0 = 0.0f, wx1 = 0.0f, wy1 = 0.0f;
    drawing_window(wx0, wy0, wx1, wy1);
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    int32_t i3 = r.integer_arguments[3];
    if (command_form) {
        x1 = wx0;
        y1 = wy0;
        x2 = wx1 - call.line_width;
        y2 = wy1 - call.line_width;
        // Turns the ticks on whatever the argument says, with step 1; as m is 1 here, that is one
        // per cm.
        i3 = -1;
    } else {
        // Window limits are brought from cm into picture units, then the frame takes whichever is
        // tighter, the window or the model plus margin. The upper sides give up one line width to
        // stay inside the window.
        x1 = std::max((wx0 - ox) / m, xmin - mx);
        y1 = std::max((wy0 - oy) / m, ymin - my);
        x2 = std::min((wx1 - ox - call.line_width) / m, xmax + mx);
        y2 = std::min((wy1 - oy - call.line_width) / m, ymax + my);
    }
    OutlinePolygon& g = outline_polygon;
    g.x[1] = x1, g.y[1] = y1;
    g.x[2] = x2, g.y[2] = y1;
    g.x[3] = x2, g.y[3] = y2;
    g.x[4] = x1, g.y[4] = y2;
    // Ticks are cut at the drawing window, in the frame's units.
    ClipRectangle& c = clip_rectangle;
    c.low_x = (wx0 - ox) / m;
    c.low_y = (wy0 - oy) / m;
    c.high_x = (wx1 - ox) / m;
    c.high_y = (wy1 - oy) / m;
    // A positive i3 counts ticks in picture units; a negative one counts in cm on the page,
    // because index / m picture units are index cm once scaled.
    const float u = i3 > 0 ? 1.0f : m;
    for (int32_t k = 1; k <= n; ++k) {
        const float e = static_cast<float>(k - 1) * d + o;
        pen_to(x1 + e, y2 - e, 0);
        pen_to(x1 + e, y1 + e, 1);
        pen_to(x2 - e, y1 + e, 1);
        pen_to(x2 - e, y2 - e, 1);
        pen_to(x1 + e, y2 - e, 1);
        if (i3 != 0) ticks(x1, y1, x2, y2, e, std::abs(i3) == INT32_MIN ? 1 : std::max(std::abs(i3), 1), u, command_form);
    }
    GRAFTM(GraphicsService::off);
    FACBER(2);
}

// Mode 2: the program's mark in the lower left corner of the page.
void program_mark(const AdditionCall& call) {
    DrawingContext& cx = addition_context();
    ControlBlock& cb = control_block;
    // Counts every call, including those that return below without drawing.
    cb.mark_counter += 1;
    const int32_t v = trunc_int(scale_words.saved_origin_x + 0.234f);
    const float m = scale_words.saved_scale;
    if (v > 1001 && m > 0.001f) return;
    const int32_t ppp = panel_state.pictures_per_page;
    // With several pictures to a page, only the tile at column 0, row 0 gets the mark.
    if (ppp != 0 && (panel_state.tile_column != 0 || panel_state.tile_row != 0)) return;
    if (colour_capability() == 1) {
        // On this kind of output the mark is drawn on the first call only, unless the saved origin
        // truncates to 1001 with a usable scale.
        if (!(cb.mark_counter <= 1 || (v == 1001 && m > 0.001f))) return;
        INTEP(PictureControl::mark);
    }
    GRAFTM(GraphicsService::on);
    select_addition_colour();
    StrokeText& t = stroke_text;
    BallGeometry& s = cx.ball;
    s.x = s.y = s.z = 0.0f;
    t.m11 = t.m22 = kMarkGlyphSize;
    t.m12 = t.m21 = 0.0f;
    // Strokes thicken with the number of pictures per page; 0 still gives one line.
    t.copy_count = t.line_width_dots = std::max(1, ppp);
    t.step_x = t.step_y = call.line_width;
    t.quarter_turns = 0;
    t.slant = 0;
    const DeviceEntry& e = selected_entry();
    const PictureFrame& f = device_table.frame;
    // The loop advances before drawing, so the first glyph stands at 0.75 + 0.31 = 1.06 cm from
    // the margin, less the tile shift.
    t.base_x = e.x_margin - f.tile_shift_x + 0.75f;
    t.base_y = e.y_margin - f.tile_shift_y + 0.65f;
    for (const int32_t glyph : kMarkGlyphs) {
        t.base_x += kMarkAdvance;
        t.glyph_code = glyph;
        CHARAC(cx, 0, nullptr);
    }
    GRAFTM(GraphicsService::off);
}

}  // namespace

// Number of parallel lines for a line-work count: 1.1 gives 1, 2.5 gives 3, and anything up to 1
// gives 1.
int32_t line_work_lines() {
    const float p = parameters.line_work_count;
    return p > 1.0f ? std::clamp(trunc_int(p + 0.8f), 1, 1000) : 1;
}

// Acts only while colour_mode is negative; otherwise the current colour stays.
void select_addition_colour() {
    const ParameterBlock& p = parameters;
    if (p.colour_mode >= 0) return;
    int m = p.addition_main_colour;
    GRAB(colour_state, m, p.addition_step);
    PLOTTD(colour_state);
}

// While this holds, the text code ignores its special meanings of -3 and -4 and does not use the
// cursor form.
bool atoms_selected() { return command_reader.hide_mark == 1 || command_reader.hide_mark == 3; }

bool second_letter_is(char c) { return command_reader.command_letters[2] == letter_code(c); }

void set_addition_clip(float scale) {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    drawing_window(x0, y0, x1, y1);
    ClipRectangle& c = clip_rectangle;
    c.low_x = x0 * scale;
    c.low_y = y0 * scale;
    c.high_x = x1 * scale;
    c.high_y = y1 * scale;
    // In device units nothing reaches beyond the device's own extent.
    const DrawingArea& a = device_table.area;
    // The device area is in device units, so it can only be compared with scaled limits; an empty
    // area is ignored.
    if (scale != 1.0f && a.x_max > a.x_min && a.y_max > a.y_min) {
        c.low_x = std::max(c.low_x, static_cast<float>(a.x_min));
        c.low_y = std::max(c.low_y, static_cast<float>(a.y_min));
        c.high_x = std::min(c.high_x, static_cast<float>(a.x_max));
        c.high_y = std::min(c.high_y, static_cast<float>(a.y_max));
    }
}

// Sets where a text with first argument -3 begins. Adding 0.234 before truncating takes 7.8 to 8
// but 7.7 to 7.
void set_text_position(float x_cm, float y_cm) {
    const float ps = picture_scale();
    addition_state.next_line_x = static_cast<float>(trunc_int(x_cm * ps + 0.234f));
    addition_state.next_line_y = static_cast<float>(trunc_int(y_cm * ps + 0.234f));
}

// The sign of the mode is ignored, and 0 or anything above 10 means the frame. Modes 3, 4, 7 and 9
// return before any state is touched.
void ADDPL(int mode) {
    AdditionCall call;
    call.mode = std::abs(mode);
    if (call.mode == 0 || call.mode > 10) call.mode = 1;
    if (call.mode == 3 || call.mode == 4 || call.mode == 7 || call.mode == 9) return;
    ParameterBlock& p = parameters;
    DeviceTable& t = device_table;
    // Words changed for the call come back on every way out.
    RestoreOnExit<float> keep_line_width(t.line_width);
    RestoreOnExit<float> keep_count(p.line_work_count), keep_across(p.text_copies_across), keep_up(p.text_copies_up);
    RestoreOnExit<float> keep_spacing(p.character_spacing), keep_arrow(p.arrow_width_term);
    RestoreOnExit<float> keep_scale(colour_tables.plot_scale);
    RestoreOnExit<float> keep_origin_x(colour_tables.plot_origin_x), keep_origin_y(colour_tables.plot_origin_y);
    RestoreOnExit<float> keep_magnification(scale_factor());
    RestoreOnExit<float> keep_picture_x(picture_origin_x()), keep_picture_y(picture_origin_y());

    // Must follow the guards above, since it changes the line width that call.line_width and
    // call.w are taken from.
    const bool widened = call.mode == 1 || (call.mode > 5 && !second_letter_is('R'));
    if (widened) {
        const DeviceKind device = selected_device_kind();
        if ((device == DeviceKind::hpgl || device == DeviceKind::pcl5) && t.resolution_code > 19) {
            t.line_width *= 2.0f;
        } else if (device == DeviceKind::postscript) {
            t.line_width *= 0.66f;
        }
    }
    call.line_width = t.line_width;
    // Line width in whole device units, at least 1, so offsets counted in line widths never
    // collapse to zero.
    call.w = std::max(1, trunc_int(t.line_width * picture_scale() + 0.234f));
    // Taken before the panel scaling below, so the panel changes the spacing of the lines, not
    // their number: a count of 4 at a fit of 0.5 still draws 4 lines, half a line width apart.
    call.lines = line_work_lines();
    if (panel_state.panel_active != 0 && p.scaled_echo_level > 0) {
        p.line_work_count *= p.frame_fit_x;
        p.text_copies_across *= p.frame_fit_x;
        p.text_copies_up *= p.frame_fit_y;
        p.character_spacing *= p.frame_fit_x;
        p.arrow_width_term *= p.frame_fit_x;
    }

    switch (call.mode) {
        case 1:
            frame_and_scale(call);
            break;
        case 2:
            set_addition_clip(1.0f);
            // The mark is placed in cm from the page corner, so the picture's own scale and origin
            // are neutralised; the guards restore them.
            scale_factor() = 1.0f;
            picture_origin_x() = picture_origin_y() = 0.0f;
            colour_tables.plot_scale = picture_scale();
            colour_tables.plot_origin_x = -control_block.plot_shift[0];
            colour_tables.plot_origin_y = -control_block.plot_shift[1];
            program_mark(call);
            break;
        default: {
            // With the control panel on (not while it paints itself), points can come from
            // the selected atoms: the picture's scale and origin are fixed for them, and put
            // back afterwards.
            const bool panel = panel_state.panel_active > 0;
            if (panel) {
                // Has to run before the plot scale is set to 1 below, and is paired with FACBER(2)
                // after drawing. The status is cleared because draw_text stops on a nonzero one.
                FACBER(1);
                status_word() = 0;
            }
            // Point lists and texts work in device units.
            colour_tables.plot_scale = 1.0f;
            colour_tables.plot_origin_x = colour_tables.plot_origin_y = 0.0f;
            set_addition_clip(picture_scale());
            if (call.mode == 10) addition_text(call);
            else addition_point_list(call);
            if (panel) FACBER(2);
            break;
        }
    }
}

}  // namespace gittron
