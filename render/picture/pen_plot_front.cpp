/*
 * Routes calls to the installed recorder or, without one, to the device layer and its globals.
 */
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
    to_ = r;
    // PLOTTD gets only the colour words, so they carry the recorder too; otherwise colour
    // selections would bypass the record.
    colours_.plot_to = r;
}

void PenPlotFront::d() { PLOTTD(colours_); }

void PenPlotFront::set_tolerance(float t) {
    if (to_ != nullptr) to_->set_tolerance(t);
    else pen_plot_sink().set_tolerance(t);
}

void PenPlotFront::raster_page(PictureControl op) {
    if (to_ != nullptr) {
        to_->raster_page(op);
    } else {
        // INTEP receives only op, so the switch and origin must reach the globals before it.
        colour_state.colour_step_switch = colours_.colour_step_switch;
        show_origin();
        INTEP(op);
    }
}

int32_t PenPlotFront::raster_row_bytes() {
    raster_row_read = true;
    return to_ != nullptr ? to_->raster_row_bytes() : dot_raster.row_byte_count;
}

void PenPlotFront::tell_observer(int32_t atom, float x, float y, int32_t pen) {
    if (recorder != nullptr) {
        recorder->observe(atom, x, y, pen);
    } else {
        observed_inputs = &in;
        // The observer is called unchecked, since observe() has already found it set.
        point_observer(atom, x, y, pen);
    }
}

}  // namespace gittron
