// Pen-plot primitives: the renderers hand every point in picture coordinates to these; they
// scale it with the plot scale and origin and end in the device layer.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

void PLOTTA();  // move or draw to the current point
void PLOTTB();  // one point of a scan line; draws with one point of delay
void PLOTTC();  // one point of a polyline with collinear merging
void PLOTTD();  // select the colour for the current main colour and step
void PLOTTE();  // one raster column of a PCL raster row

// Plot-layer state, shared with the renderers.
struct PlotLayer {
    int32_t pen_flag = 0;           // 0: the next point starts a new line
    int32_t previous_pen_flag = 0;  // PLOTTB's delay line
    int32_t earlier_pen_flag = 0;
    float previous_x = 0.0f;        // x of the point before (PLOTTB)
    float previous_y = 0.0f;        // y of the scan line (set by the caller)
    float shade_value = 0.0f;
    float random_value = 0.0f;
    int32_t current_step = 0;       // 0..steps; above steps = last entry; negative = background
    int32_t previous_step = 0;
    int32_t polyline_control = 0;   // PLOTTC: -1 flush, positive new line, 0 continue
    int32_t hidden = 0;             // 1 when the current point is hidden
    float x = 0.0f, y = 0.0f, depth = 0.0f;  // current point
    float start_offset_x = 0.0f, start_offset_y = 0.0f;  // run offsets after scaling
    float inner_offset_x = 0.0f, inner_offset_y = 0.0f;
    float end_offset_x = 0.0f, end_offset_y = 0.0f;
    // PLOTTC's line through the pending end.
    int32_t run_count = 0;
    int32_t y_major = 0;
    float slope = 0.0f, intercept = 0.0f, norm = 1.0f;
    // Palette index of step 0 of the main colour PLOTTD last selected: the colour steps of
    // PLOTTB and PLOTTC count from it.
    int32_t colour_base = 0;
};
extern PlotLayer plot_layer;

// Dot-raster words (PCL raster rows).
struct DotRaster {
    int32_t pcl_resolution = 300;
    int32_t preview_step = 1;
    int32_t raster_column = 0, row_start_column = 0, row_end_column = 0;
    int32_t origin_source = 0;
    int32_t origin_x = 0, origin_y = 0;
    int32_t row_byte_count = 0;
    int32_t pen_colour = 0, dot_colour = 0;
    int32_t dot_x = 0, dot_y = 0;   // dot position written by the dot shaders
    int32_t mask = 256, byte = 0, dot_set = 0, preview_phase = 0;
    FixedArray<std::uint8_t, 1024> row{};  // bytes of the raster row
};
extern DotRaster dot_raster;

}  // namespace gittron
