// The pen-plot layer as the drawers of one context see it: the input words they set before
// each primitive, the plot origin (which the highlight passes of the sticks shift for a
// while), and the primitives themselves. Each primitive applies the write-back of the free
// PLOTTx (devices/pen_plot.hpp) to the inputs and hands the call either to a stroke
// recorder, when one is installed, or straight to the pen-plot sink with the inputs and the
// context's colour words. Recording reads and writes no global; only the thread that owns
// the sink (the drawing thread) may draw straight.
#pragma once

#include <cstdint>

#include "common/device_modes.hpp"
#include "devices/pen_plot.hpp"

namespace gittron {

struct ColourState;
class Recorder;

class PenPlotFront {
public:
    explicit PenPlotFront(ColourState& colours) : colours_(colours) {}
    PenPlotFront(const PenPlotFront&) = delete;
    PenPlotFront& operator=(const PenPlotFront&) = delete;

    PenPlotInputs in;            // the point, pen flag, step and run offsets
    DotRasterInputs raster_in;   // the raster column and dot position (PLOTTE)
    float origin_x = 0.0f, origin_y = 0.0f;  // the plot origin the points are drawn with
    Recorder* recorder = nullptr;            // null: straight to the sink (see record_into)
    // Set when a drawer asked for the raster row's byte count: the recording side then took
    // the row as the sink had it when the record began (see Recorder::begin).
    bool raster_row_read = false;

    ColourState& colours() const { return colours_; }

    // Takes the picture's plot origin; at the start of a pass.
    void begin_pass();
    // Sends the primitives, and the colour selections of the colour model (PLOTTD from
    // FARBE), to the recorder r from now on; null sends them straight to the sink again.
    void record_into(Recorder* r);

    void a();  // PLOTTA: move or draw to the current point
    void b();  // PLOTTB: one point of a scan line
    void c();  // PLOTTC: one point of a polyline with collinear merging
    void d();  // PLOTTD: select the colour of the colour words
    void e();  // PLOTTE: one raster column of a PCL raster row
    void start_row();                       // PLOTTB's delay line starts empty
    void set_tolerance(float t);            // PLOTTC's merge tolerance, device units
    void raster_page(PictureControl op);    // raster off or on around an outline pass
    int32_t raster_row_bytes();             // bytes of the raster row so far
    void observe(int32_t atom, float x, float y, int32_t pen);  // the test's point observer

private:
    // Straight to the sink: the device layer reads the plot origin and the steps switch.
    void show_to_devices();
    ColourState& colours_;
};

}  // namespace gittron
