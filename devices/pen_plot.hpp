// Pen-plot primitives: the renderers hand every point in picture coordinates to these; they
// scale it with the plot scale and origin and end in the device layer.
//
// The words are split by who writes them. The renderer writes the inputs (the point, its
// pen, step and run offsets, the raster column) and reads back only the pen flag and the
// polyline control, which the primitives reset in a fixed way (see the free PLOTTx below).
// The pen-plot layer alone keeps its outputs (the delay line, the pending polyline run, the
// colour base, the tolerance of the collinear merge, the raster row): they carry from one
// call to the next and, for the colour base and the tolerance, from one ball to the next.
#pragma once

#include <cstdint>

#include "common/device_modes.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

struct ColourState;

// The words the renderer sets before each primitive.
struct PenPlotInputs {
    int32_t pen_flag = 0;           // 0: the next point starts a new line
    float previous_y = 0.0f;        // y of the scan line (set by the caller)
    float shade_value = 0.0f;
    float random_value = 0.0f;
    int32_t current_step = 0;       // 0..steps; above steps = last entry; negative = background
    int32_t polyline_control = 0;   // PLOTTC: -1 flush, positive new line, 0 continue
    int32_t hidden = 0;             // 1 when the current point is hidden
    float x = 0.0f, y = 0.0f, depth = 0.0f;  // current point
    float start_offset_x = 0.0f, start_offset_y = 0.0f;  // run offsets after scaling
    float inner_offset_x = 0.0f, inner_offset_y = 0.0f;
    float end_offset_x = 0.0f, end_offset_y = 0.0f;
};

// The pen-plot layer's own words.
struct PenPlotOutputs {
    int32_t previous_pen_flag = 0;  // PLOTTB's delay line (reset by the caller at a row start)
    int32_t earlier_pen_flag = 0;
    float previous_x = 0.0f;        // x of the point before (PLOTTB)
    int32_t previous_step = 0;
    // PLOTTC's line through the pending end.
    int32_t run_count = 0;
    int32_t y_major = 0;
    float slope = 0.0f, intercept = 0.0f, norm = 1.0f;
    // Palette index of step 0 of the main colour PLOTTD last selected: the colour steps of
    // PLOTTB and PLOTTC count from it.
    int32_t colour_base = 0;
    float collinearity_tolerance = 0.0f;  // device units: PLOTTC merges points nearer its line
};

// Plot-layer state, shared with the renderers.
struct PlotLayer : PenPlotInputs, PenPlotOutputs {};
extern PlotLayer plot_layer;

// The dot-raster words the renderer sets before PLOTTE.
struct DotRasterInputs {
    int32_t raster_column = 0, row_start_column = 0, row_end_column = 0;
    int32_t origin_source = 0;
    int32_t dot_x = 0, dot_y = 0;   // dot position written by the dot shaders
};

// Dot-raster words (PCL raster rows).
struct DotRaster : DotRasterInputs {
    int32_t pcl_resolution = 300;
    int32_t preview_step = 1;
    int32_t origin_x = 0, origin_y = 0;
    int32_t row_byte_count = 0;
    int32_t pen_colour = 0, dot_colour = 0;
    int32_t mask = 256, byte = 0, dot_set = 0, preview_phase = 0;
    FixedArray<std::uint8_t, 1024> row{};  // bytes of the raster row
};
extern DotRaster dot_raster;

// The pen-plot logic acting on one set of outputs and raster words, and through them on the
// device layer. The inputs are only read; the caller applies the write-backs.
class PenPlotSink {
public:
    PenPlotSink(PenPlotOutputs& out, DotRaster& raster) : out_(out), raster_(raster) {}
    void plotta(const PenPlotInputs& in);
    void plottb(const PenPlotInputs& in, const ColourState& colours);
    void plottc(const PenPlotInputs& in, const ColourState& colours);
    void plottd(const ColourState& colours);
    void plotte(const PenPlotInputs& in, const DotRasterInputs& raster_in);
    // A renderer's start of a dot row: PLOTTB's delay line starts empty.
    void start_row() { out_.previous_pen_flag = out_.earlier_pen_flag = 0; }
    void set_tolerance(float t) { out_.collinearity_tolerance = t; }
    // The outputs, for the inline form of PLOTTB (devices/pen_plot_scan_line.hpp).
    PenPlotOutputs& outputs() { return out_; }

private:
    PenPlotOutputs& out_;
    DotRaster& raster_;
};

// The sink on plot_layer and dot_raster, in front of the real device layer.
PenPlotSink& pen_plot_sink();

// Takes the primitives instead of the sink while it is installed (a stroke recorder); each
// gets the words the sink would read.
class PenPlotCapture {
public:
    virtual void plotta(const PenPlotInputs& in) = 0;
    virtual void plottb(const PenPlotInputs& in, const ColourState& colours) = 0;
    virtual void plottc(const PenPlotInputs& in, const ColourState& colours) = 0;
    virtual void plottd(const ColourState& colours) = 0;
    virtual void plotte(const PenPlotInputs& in, const DotRasterInputs& raster_in) = 0;
    virtual void start_row() = 0;
    virtual void set_tolerance(float t) = 0;
    virtual void raster_page(PictureControl op) = 0;
    // The byte count of the raster row so far, as the sink will have it at this point.
    virtual int32_t raster_row_bytes() const = 0;

protected:
    ~PenPlotCapture() = default;
};
extern PenPlotCapture* pen_plot_capture;  // null: the primitives go to pen_plot_sink()

// The primitives on plot_layer, dot_raster and the given colour words, each with its
// write-back to the inputs: PLOTTA sets the pen flag, PLOTTB and PLOTTE clear it (PLOTTE not
// at the row end), PLOTTC clears the polyline control and sets the pen flag unless it flushed.
// The device layer reads the steps switch of the global colour_state (the metafile packs
// lines by it), so PLOTTB, PLOTTC and PLOTTD going to the sink bring it up to the words given.
void PLOTTA();                         // move or draw to the current point
void PLOTTB(const ColourState& c);     // one point of a scan line; draws with one point of delay
void PLOTTC(const ColourState& c);     // one point of a polyline with collinear merging
void PLOTTD(ColourState& c);           // select the colour for the current main colour and step
void PLOTTE();                         // one raster column of a PCL raster row

// The primitives straight to the sink on the global outputs, for a drawer that keeps its own
// inputs and colour words (the pen-plot front of a drawing context); no write-back. The
// caller keeps the device layer's steps switch and plot origin up to date.
void plotta_straight(const PenPlotInputs& in);
void plottb_straight(const PenPlotInputs& in, const ColourState& c);
void plottc_straight(const PenPlotInputs& in, const ColourState& c);
void plotte_straight(const PenPlotInputs& in, const DotRasterInputs& raster_in);

void start_plot_row();                      // PLOTTB's delay line starts empty
void set_collinearity_tolerance(float t);   // PLOTTC's merge tolerance, device units
void plot_raster_page(PictureControl op);   // INTEP raster on or off around an outline pass
int32_t raster_row_bytes();                 // bytes of the raster row so far

}  // namespace gittron
