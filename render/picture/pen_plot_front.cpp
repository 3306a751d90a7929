#include "render/picture/pen_plot_front.hpp"

#include "common/palette.hpp"
#include "devices/colour_state.hpp"
#include "devices/device_layer.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/stroke_record.hpp"

namespace gittron {

void PenPlotFront::begin_pass() {
    origin_x = colour_tables.plot_origin_x;
    origin_y = colour_tables.plot_origin_y;
}

void PenPlotFront::record_into(Recorder* r) {
    recorder = r;
    colours_.plot_to = r;
}

void PenPlotFront::show_to_devices() {
    colour_state.colour_step_switch = colours_.colour_step_switch;
    colour_tables.plot_origin_x = origin_x;
    colour_tables.plot_origin_y = origin_y;
}

void PenPlotFront::a() {
    if (recorder != nullptr) {
        recorder->plotta(in);
    } else {
        show_to_devices();
        pen_plot_sink().plotta(in);
    }
    in.pen_flag = 1;
}

void PenPlotFront::b() {
    if (recorder != nullptr) {
        recorder->plottb(in, colours_);
    } else {
        show_to_devices();
        pen_plot_sink().plottb(in, colours_);
    }
    in.pen_flag = 0;
}

void PenPlotFront::c() {
    const bool flush = in.polyline_control == -1;
    if (recorder != nullptr) {
        recorder->plottc(in, colours_);
    } else {
        show_to_devices();
        pen_plot_sink().plottc(in, colours_);
    }
    if (!flush) in.pen_flag = 1;
    in.polyline_control = 0;
}

void PenPlotFront::d() { PLOTTD(colours_); }

void PenPlotFront::e() {
    const bool row_end = raster_in.raster_column == raster_in.row_end_column;
    if (recorder != nullptr) {
        recorder->plotte(in, raster_in);
    } else {
        show_to_devices();
        pen_plot_sink().plotte(in, raster_in);
    }
    if (!row_end) in.pen_flag = 0;
}

void PenPlotFront::start_row() {
    if (recorder != nullptr) recorder->start_row();
    else pen_plot_sink().start_row();
}

void PenPlotFront::set_tolerance(float t) {
    if (recorder != nullptr) recorder->set_tolerance(t);
    else pen_plot_sink().set_tolerance(t);
}

void PenPlotFront::raster_page(PictureControl op) {
    if (recorder != nullptr) {
        recorder->raster_page(op);
    } else {
        show_to_devices();
        INTEP(op);
    }
}

int32_t PenPlotFront::raster_row_bytes() {
    raster_row_read = true;
    return recorder != nullptr ? recorder->raster_row_bytes() : dot_raster.row_byte_count;
}

void PenPlotFront::observe(int32_t atom, float x, float y, int32_t pen) {
    if (point_observer == nullptr) return;
    if (recorder != nullptr) {
        recorder->observe(atom, x, y, pen);
    } else {
        observed_inputs = &in;
        point_observer(atom, x, y, pen);
    }
}

}  // namespace gittron
