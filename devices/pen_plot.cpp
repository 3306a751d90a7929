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

namespace gittron {

GITTRON_BLOCK(PlotLayer, plot_layer);
GITTRON_BLOCK(DotRaster, dot_raster);

namespace {

float scaled_x(float x) { return x * colour_tables.plot_scale + colour_tables.plot_origin_x; }
float scaled_y(float y) { return y * colour_tables.plot_scale + colour_tables.plot_origin_y; }

int32_t trunc_int(float v) {
    if (!(v > -2.0e9f)) return -2000000000;
    if (!(v < 2.0e9f)) return 2000000000;
    return static_cast<int32_t>(v);
}

// Colour number of colour step k of the current main colour.
int32_t step_colour(int32_t k, bool zero_only) {
    if (zero_only ? k == 0 : k <= 0) return 1;
    if (k > parameters.colour_steps) return parameters.palette_size;
    return plot_layer.colour_base + k;
}

void select_step(int32_t k, bool zero_only) {
    pen.pen_word = step_colour(k, zero_only);
    NEWCOL();
}

// PLOTTC: the line through the pending end (draw point) and the new point (move point).
void set_up_line() {
    PlotLayer& p = plot_layer;
    const float dx = pen.move_x - pen.draw_x;
    float dy = pen.move_y - pen.draw_y;
    if (std::fabs(dy) >= std::fabs(dx)) {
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

float distance_from_line(float x, float y) {
    const PlotLayer& p = plot_layer;
    return p.y_major != 0 ? (x - p.slope * y - p.intercept) / p.norm : (y - p.slope * x - p.intercept) / p.norm;
}

void store_raster_byte(int byte) {
    DotRaster& r = dot_raster;
    if (r.row_byte_count < r.row.capacity) {
        ++r.row_byte_count;
        r.row[r.row_byte_count] = static_cast<std::uint8_t>(byte);
    }
}

}  // namespace

void PLOTTA() {
    PlotLayer& p = plot_layer;
    if (p.pen_flag == 0) {
        pen.move_x = scaled_x(p.x);
        pen.move_y = scaled_y(p.y);
        MOVEP();
    } else {
        pen.draw_x = scaled_x(p.x);
        pen.draw_y = scaled_y(p.y);
        DRAWP();
    }
    p.pen_flag = 1;
}

void PLOTTB() {
    PlotLayer& p = plot_layer;
    const bool steps_on = colour_state.colour_step_switch != 0;
    if (p.previous_pen_flag != 0) {
        const float px = scaled_x(p.previous_x), py = scaled_y(p.previous_y);
        if (p.earlier_pen_flag == 0) {
            pen.move_x = px + p.start_offset_x;
            pen.move_y = py + p.start_offset_y;
            MOVEP();
            if (steps_on) select_step(p.previous_step, false);
        }
        if (!(p.pen_flag != 0 && p.current_step == p.previous_step)) {
            if (p.pen_flag != 0) {
                pen.draw_x = px + p.inner_offset_x;
                pen.draw_y = py + p.inner_offset_y;
            } else {
                pen.draw_x = px + p.end_offset_x;
                pen.draw_y = py + p.end_offset_y;
            }
            DRAWP();
            if (steps_on) select_step(p.current_step, false);
        }
    }
    p.previous_x = p.x;
    p.previous_step = p.current_step;
    p.earlier_pen_flag = p.previous_pen_flag;
    p.previous_pen_flag = p.pen_flag;
    p.pen_flag = 0;
}

void PLOTTC() {
    PlotLayer& p = plot_layer;
    const bool steps_on = colour_state.colour_step_switch != 0;
    if (p.polyline_control == -1) {
        DRAWP();
        p.polyline_control = 0;
        return;
    }
    pen.move_x = scaled_x(p.x);
    pen.move_y = scaled_y(p.y);
    if (p.polyline_control > 0) {
        MOVEP();
        p.run_count = 0;
    } else if (p.pen_flag == 0) {
        DRAWP();
        MOVEP();
        p.run_count = 0;
    } else {
        ++p.run_count;
        if (p.run_count == 1) {
            set_up_line();
            if (steps_on) {
                select_step(p.current_step, true);
                p.previous_step = p.current_step;
            }
        } else if (steps_on && p.current_step != p.previous_step) {
            DRAWP();
            select_step(p.current_step, true);
            p.previous_step = p.current_step;
        } else if (std::fabs(distance_from_line(pen.move_x, pen.move_y)) >= colour_tables.collinearity_tolerance) {
            DRAWP();
            p.run_count = 1;
            set_up_line();
        }
    }
    pen.draw_x = pen.move_x;
    pen.draw_y = pen.move_y;
    p.pen_flag = 1;
    p.polyline_control = 0;
}

void PLOTTD() {
    if (device_table.output_class == 0) return;
    if (device_table.palette_class == 1) {
        const int32_t word = colour_state.current_step == -10 ? -10 : std::max(colour_state.current_main_colour, 1);
        if (word != pen.last_colour) {
            pen.last_colour = word;
            dot_raster.pen_colour = word;
            pen.pen_word = word;
            NEWCOL();
        }
        return;
    }
    int32_t c = colour_state.current_main_colour == 100 ? 1 : colour_state.current_main_colour;
    c = std::max(c, 1);
    // A main colour beyond the palette's colours folds back, so the base stays in the palette.
    const int32_t colours = std::max(parameters.main_colour_count, 1);
    if (c > colours) c = (c - 1) % colours + 1;
    plot_layer.colour_base = (c - 1) * parameters.colour_steps + 1;
    const int32_t step = colour_state.current_step;
    int32_t word = 1;
    if (step > parameters.colour_steps) word = parameters.palette_size;
    else if (step > 0) word = plot_layer.colour_base + step;
    else if (step < 0) word = 0;
    dot_raster.dot_colour = word;
    pen.pen_word = word;
    NEWCOL();
}

void PLOTTE() {
    DotRaster& r = dot_raster;
    PlotLayer& p = plot_layer;
    if (r.raster_column == r.row_end_column) {
        if (r.dot_set != 0 && r.row_end_column != r.row_start_column) {
            if (r.mask != 256) store_raster_byte(r.byte);
            HPRAST();
        }
        return;
    }
    if (r.raster_column == r.row_start_column) {
        if (r.origin_source == 0) {
            r.origin_x = trunc_int(scaled_x(p.x));
            r.origin_y = trunc_int(scaled_y(p.y));
        } else {
            r.origin_x = r.dot_x;
            r.origin_y = r.dot_y;
        }
        r.row_byte_count = 0;
        r.mask = 256;
        r.byte = 0;
        r.dot_set = 0;
        r.preview_phase = 0;
        if (device_table.resolution_code > 9 && r.preview_step > 0)
            r.preview_phase = (r.origin_y - 1) % r.preview_step;
    }
    if (r.mask == 1) {
        store_raster_byte(r.byte);
        r.mask = 256;
        r.byte = 0;
    }
    r.mask /= 2;
    if (p.pen_flag != 0) {
        if (r.preview_phase == 0) {
            pen.draw_x = static_cast<float>(r.dot_x) + 0.234f;
            pen.draw_y = static_cast<float>(r.dot_y) + 0.234f;
            SDOTP();
        }
        r.byte += r.mask;
        r.dot_set = 1;
    }
    p.pen_flag = 0;
}

}  // namespace gittron
