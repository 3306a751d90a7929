/*
 * Turns points in picture coordinates into pen, colour, dot and raster calls of the device layer.
 * The free PLOTTx hand the global words either to an installed capture or to the _on functions,
 * and then reset the pen flag and polyline control the same way on both routes. PenPlotSink runs
 * the same _on functions on the words it was built with. Polylines and raster rows are held back
 * between calls: a polyline needs a flush or a new line's first point to draw its last stretch, a
 * raster row needs its end column to be sent.
 */
#include "devices/pen_plot.hpp"

#include <algorithm>
#include <cmath>

#include "common/blocks.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_state.hpp"
#include "devices/device_layer.hpp"
#include "devices/hpgl_writer.hpp"
#include "devices/pen_plot_scan_line.hpp"

namespace gittron {

GITTRON_BLOCK(PlotLayer, plot_layer);
GITTRON_BLOCK(DotRaster, dot_raster);

GITTRON_BLOCK(PenPlotCapture*, pen_plot_capture);

namespace {

using pen_plot_logic::plottb_on;
using pen_plot_logic::scaled_x;
using pen_plot_logic::scaled_y;
using pen_plot_logic::select_step;

PenPlotSink sink_on_globals(plot_layer, dot_raster);

int32_t trunc_int(float v) {
    // The negated tests also catch NaN, which ends here as -2000000000, so the cast below stays
    // defined.
    if (!(v > -2.0e9f)) return -2000000000;
    if (!(v < 2.0e9f)) return 2000000000;
    return static_cast<int32_t>(v);
}

// The pen-plot logic on a given set of words, always inlined: the free PLOTTx below then act
// on the global words as directly as one routine per primitive would, PenPlotSink on its own.

// PLOTTC: the line through the pending end (draw point) and the new point (move point).
void set_up_line(PenPlotOutputs& p) {
    // The line is solved along its longer axis, which keeps the slope within -1 to 1. From (0, 0)
    // to (2, 4), y leads: slope 0.5, intercept 0, norm sqrt(1.25).
    const float dx = pen.move_x - pen.draw_x;
    float dy = pen.move_y - pen.draw_y;
    if (std::fabs(dy) >= std::fabs(dx)) {
        // Two coincident points would divide 0 by 0; with this they give slope 0, a vertical line
        // through the point.
        if (std::fabs(dy) < 1e-6f) dy = 1e-6f;
        p.y_major = 1;
        p.slope = dx / dy;
        p.intercept = pen.draw_x - p.slope * pen.draw_y;
    } else {
        p.y_major = 0;
        p.slope = dy / dx;
        p.intercept = pen.draw_y - p.slope * pen.draw_x;
    }
    p.norm = std::sqrt(p.slope * p.slope + 1.0f);
}

[[gnu::always_inline]] inline float distance_from_line(const PenPlotOutputs& p, float x, float y) {
    // Signed perpendicular distance. With slope 0.5, intercept 0 and y leading, the point (3, 4)
    // gives (3 - 2) / 1.118, about 0.89.
    return p.y_major != 0 ? (x - p.slope * y - p.intercept) / p.norm : (y - p.slope * x - p.intercept) / p.norm;
}

[[gnu::always_inline]] inline void store_raster_byte(DotRaster& r, int byte) {
    // The count is raised before the store, so bytes occupy indexes 1 to capacity; bytes beyond
    // that are dropped.
    if (r.row_byte_count < r.row.capacity) {
        ++r.row_byte_count;
        r.row[r.row_byte_count] = static_cast<std::uint8_t>(byte);
    }
}

[[gnu::always_inline]] inline void plotta_on(const PenPlotInputs& in) {
    if (in.pen_flag == 0) {
        pen.move_x = scaled_x(in.x);
        pen.move_y = scaled_y(in.y);
        MOVEP();
    } else {
        pen.draw_x = scaled_x(in.x);
        pen.draw_y = scaled_y(in.y);
        DRAWP();
    }
}

// Holds back the end of a straight run in pen.draw and draws only when a point leaves the run's
// line. With tolerance 0.5 and device points (0, 0), (10, 0), (20, 0.2), (30, 3), the third is
// merged; the fourth is 3 away, so the pen draws to (20, 0.2) and a new line starts there. With
// tolerance 0 every such point ends the run.
[[gnu::always_inline]] inline void plottc_on(PenPlotOutputs& p, const PenPlotInputs& in, const ColourState& colours) {
    const bool steps_on = colours.colour_step_switch != 0;
    // A flush brings no new point: it draws to the pending end and leaves the run words as they
    // are.
    if (in.polyline_control == -1) {
        DRAWP();
        return;
    }
    // The new point goes into the move words first, because pen.draw must keep the previous end
    // until the branches below have drawn to it.
    pen.move_x = scaled_x(in.x);
    pen.move_y = scaled_y(in.y);
    if (in.polyline_control > 0) {
        MOVEP();
        p.run_count = 0;
    } else if (in.pen_flag == 0) {
        // The line before is still pending here, so it is drawn out before the pen moves to the
        // new start.
        DRAWP();
        MOVEP();
        p.run_count = 0;
    } else {
        ++p.run_count;
        if (p.run_count == 1) {
            set_up_line(p);
            if (steps_on) {
                select_step(p, in.current_step, true);
                p.previous_step = in.current_step;
            }
        } else if (steps_on && in.current_step != p.previous_step) {
            // The stretch up to the pending end belongs to the old step, so it is drawn before the
            // colour changes.
            DRAWP();
            select_step(p, in.current_step, true);
            p.previous_step = in.current_step;
        } else if (std::fabs(distance_from_line(p, pen.move_x, pen.move_y)) >= p.collinearity_tolerance) {
            DRAWP();
            // The new point already defines the new line, so it counts as the first of the run.
            p.run_count = 1;
            set_up_line(p);
        }
    }
    pen.draw_x = pen.move_x;
    pen.draw_y = pen.move_y;
}

[[gnu::always_inline]] inline void plottd_on(PenPlotOutputs& out, DotRaster& raster, const ColourState& colours) {
    if (device_table.output_class == 0) return;
    if (device_table.palette_class == 1) {
        const int32_t word = colours.current_step == -10 ? -10 : std::max(colours.current_main_colour, 1);
        // NEWCOL is called only on a change here, so pen.last_colour must match what the device
        // last received.
        if (word != pen.last_colour) {
            pen.last_colour = word;
            raster.pen_colour = word;
            pen.pen_word = word;
            NEWCOL();
        }
        return;
    }
    int32_t c = colours.current_main_colour == 100 ? 1 : colours.current_main_colour;
    c = std::max(c, 1);
    // A main colour beyond the palette's colours folds back, so the base stays in the palette.
    const int32_t main_colours = std::max(parameters.main_colour_count, 1);
    // With 6 main colours, 8 becomes 7 % 6 + 1 = 2. With 40 steps its base is then 41, and step 5
    // selects 46.
    if (c > main_colours) c = (c - 1) % main_colours + 1;
    out.colour_base = (c - 1) * parameters.colour_steps + 1;
    const int32_t step = colours.current_step;
    // Step 0 keeps word 1, a negative step gives 0, and a step above the range takes the palette's
    // last entry.
    int32_t word = 1;
    if (step > parameters.colour_steps) word = parameters.palette_size;
    else if (step > 0) word = out.colour_base + step;
    else if (step < 0) word = 0;
    raster.dot_colour = word;
    pen.pen_word = word;
    NEWCOL();
}

// Packs one column per call, leftmost in the high bit. A mask of 256 means the byte holds no
// column yet; each column halves the mask first, so the first gets 128 and the eighth gets 1.
[[gnu::always_inline]] inline void plotte_on(DotRaster& r, const PenPlotInputs& in, const DotRasterInputs& raster_in) {
    // The end column carries no dot. It is tested before the start column, so a row whose two
    // columns are equal never reaches the reset, and dot_set may belong to an earlier row; hence
    // the second test below.
    if (raster_in.raster_column == raster_in.row_end_column) {
        if (r.dot_set != 0 && raster_in.row_end_column != raster_in.row_start_column) {
            // A partly filled byte goes out with zeros in its low bits: 10 columns make two bytes,
            // the second using only 128 and 64. A row without dots is not sent.
            if (r.mask != 256) store_raster_byte(r, r.byte);
            HPRAST();
        }
        return;
    }
    if (raster_in.raster_column == raster_in.row_start_column) {
        if (raster_in.origin_source == 0) {
            r.origin_x = trunc_int(scaled_x(in.x));
            r.origin_y = trunc_int(scaled_y(in.y));
        } else {
            r.origin_x = raster_in.dot_x;
            r.origin_y = raster_in.dot_y;
        }
        r.row_byte_count = 0;
        r.mask = 256;
        r.byte = 0;
        r.dot_set = 0;
        r.preview_phase = 0;
        // Only rows with phase 0 show their dots: with a step of 3, those at y 1, 4 and 7.
        if (device_table.resolution_code > 9 && r.preview_step > 0)
            r.preview_phase = (r.origin_y - 1) % r.preview_step;
    }
    // A full byte is stored when the next column arrives; if the row ends first, the end branch
    // stores it.
    if (r.mask == 1) {
        store_raster_byte(r, r.byte);
        r.mask = 256;
        r.byte = 0;
    }
    r.mask /= 2;
    if (in.pen_flag != 0) {
        if (r.preview_phase == 0) {
            pen.draw_x = static_cast<float>(raster_in.dot_x) + 0.234f;
            pen.draw_y = static_cast<float>(raster_in.dot_y) + 0.234f;
            SDOTP();
        }
        r.byte += r.mask;
        r.dot_set = 1;
    }
}

}  // namespace

PenPlotSink& pen_plot_sink() { return sink_on_globals; }

void PenPlotSink::plotta(const PenPlotInputs& in) { plotta_on(in); }
void PenPlotSink::plottb(const PenPlotInputs& in, const ColourState& colours) { plottb_on(out_, in, colours); }
void PenPlotSink::plottc(const PenPlotInputs& in, const ColourState& colours) { plottc_on(out_, in, colours); }
void PenPlotSink::plottd(const ColourState& colours) { plottd_on(out_, raster_, colours); }
void PenPlotSink::plotte(const PenPlotInputs& in, const DotRasterInputs& raster_in) { plotte_on(raster_, in, raster_in); }

void PLOTTA() {
    if (pen_plot_capture != nullptr) pen_plot_capture->plotta(plot_layer);
    else plotta_on(plot_layer);
    // Set on the capture route too, so a renderer sees the same flag whether or not strokes are
    // being recorded.
    plot_layer.pen_flag = 1;
}

namespace {

// The device layer's steps switch follows the words the drawing side hands to the sink.
[[gnu::always_inline]] inline void show_steps_to_devices(const ColourState& c) {
    colour_state.colour_step_switch = c.colour_step_switch;
}

}  // namespace

void plotta_straight(const PenPlotInputs& in) { plotta_on(in); }

void plottb_straight(const PenPlotInputs& in, const ColourState& c) { plottb_on(plot_layer, in, c); }

void plottc_straight(const PenPlotInputs& in, const ColourState& c) { plottc_on(plot_layer, in, c); }

void plotte_straight(const PenPlotInputs& in, const DotRasterInputs& raster_in) { plotte_on(dot_raster, in, raster_in); }

void PLOTTB(const ColourState& c) {
    if (pen_plot_capture != nullptr) {
        pen_plot_capture->plottb(plot_layer, c);
    } else {
        show_steps_to_devices(c);
        plottb_on(plot_layer, plot_layer, c);
    }
    plot_layer.pen_flag = 0;
}

void PLOTTC(const ColourState& c) {
    const bool flush = plot_layer.polyline_control == -1;
    if (pen_plot_capture != nullptr) {
        pen_plot_capture->plottc(plot_layer, c);
    } else {
        show_steps_to_devices(c);
        plottc_on(plot_layer, plot_layer, c);
    }
    // A flush added no point, so the flag still describes the last real one.
    if (!flush) plot_layer.pen_flag = 1;
    plot_layer.polyline_control = 0;
}

void PLOTTD(ColourState& c) {
    c.read(kCarriedMainColour | kCarriedStep);
    // Colour words with their own target go there even while a capture is installed, and leave the
    // global steps switch alone.
    if (c.plot_to != nullptr) {
        c.plot_to->plottd(c);
    } else if (pen_plot_capture != nullptr) {
        pen_plot_capture->plottd(c);
    } else {
        show_steps_to_devices(c);
        plottd_on(plot_layer, dot_raster, c);
    }
}

void PLOTTE() {
    const bool row_end = dot_raster.raster_column == dot_raster.row_end_column;
    if (pen_plot_capture != nullptr) pen_plot_capture->plotte(plot_layer, dot_raster);
    else plotte_on(dot_raster, plot_layer, dot_raster);
    // The end column plotted nothing, so the flag is left as the caller set it.
    if (!row_end) plot_layer.pen_flag = 0;
}

void start_plot_row() {
    if (pen_plot_capture != nullptr) pen_plot_capture->start_row();
    else sink_on_globals.start_row();
}

void set_collinearity_tolerance(float t) {
    if (pen_plot_capture != nullptr) pen_plot_capture->set_tolerance(t);
    else sink_on_globals.set_tolerance(t);
}

void plot_raster_page(PictureControl op) {
    if (pen_plot_capture != nullptr) pen_plot_capture->raster_page(op);
    else INTEP(op);
}

int32_t raster_row_bytes() {
    return pen_plot_capture != nullptr ? pen_plot_capture->raster_row_bytes() : dot_raster.row_byte_count;
}

}  // namespace gittron
