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
#include "common/palette.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"
#include "render/picture/renderer_state.hpp"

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

    // The steps switch of the colour words and the plot origin, as a drawer changes them for
    // a while; drawing straight, the device layer sees them at once (they are the words it
    // reads besides the primitives' own).
    void set_steps(int32_t on) {
        colours_.colour_step_switch = on;
        if (to_ == nullptr) colour_state.colour_step_switch = on;
    }
    void set_origin(float x, float y) {
        origin_x = x;
        origin_y = y;
        if (to_ == nullptr) show_origin();
    }

private:
    void show_origin() {
        colour_tables.plot_origin_x = origin_x;
        colour_tables.plot_origin_y = origin_y;
    }
    void tell_observer(int32_t atom, float x, float y, int32_t pen);
    ColourState& colours_;
    PenPlotCapture* to_ = nullptr;  // the recorder as the pen-plot layer's capture
};

// Switches the colour steps on for a scope when asked, and puts the switch back on every way out.
class StepsScope {
public:
    StepsScope(PenPlotFront& plot, bool on) : plot_(plot), kept_(plot.colours().colour_step_switch) {
        if (on) plot_.set_steps(1);
    }
    ~StepsScope() { plot_.set_steps(kept_); }
    StepsScope(const StepsScope&) = delete;
    StepsScope& operator=(const StepsScope&) = delete;

private:
    PenPlotFront& plot_;
    int32_t kept_;
};

// Puts the plot origin back when the scope ends, on every way out.
class OriginScope {
public:
    explicit OriginScope(PenPlotFront& plot) : plot_(plot), x_(plot.origin_x), y_(plot.origin_y) {}
    ~OriginScope() { plot_.set_origin(x_, y_); }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    PenPlotFront& plot_;
    float x_, y_;
};

// The primitives most drawn, kept inline: one call to the sink as the free PLOTTx make.
inline void PenPlotFront::a() {
    if (to_ != nullptr) {
        to_->plotta(in);
    } else {
        plotta_straight(in);
    }
    in.pen_flag = 1;
}

inline void PenPlotFront::b() {
    if (to_ != nullptr) {
        to_->plottb(in, colours_);
    } else {
        plottb_straight(in, colours_);
    }
    in.pen_flag = 0;
}

inline void PenPlotFront::c() {
    const bool flush = in.polyline_control == -1;
    if (to_ != nullptr) {
        to_->plottc(in, colours_);
    } else {
        plottc_straight(in, colours_);
    }
    if (!flush) in.pen_flag = 1;
    in.polyline_control = 0;
}

inline void PenPlotFront::e() {
    const bool row_end = raster_in.raster_column == raster_in.row_end_column;
    if (to_ != nullptr) {
        to_->plotte(in, raster_in);
    } else {
        plotte_straight(in, raster_in);
    }
    if (!row_end) in.pen_flag = 0;
}

inline void PenPlotFront::start_row() {
    if (to_ != nullptr) to_->start_row();
    else pen_plot_sink().start_row();
}

inline void PenPlotFront::observe(int32_t atom, float x, float y, int32_t pen) {
    if (point_observer != nullptr) tell_observer(atom, x, y, pen);
}

}  // namespace gittron
