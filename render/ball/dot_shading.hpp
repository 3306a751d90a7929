// Dot shading: the program's own random generator, alignment of dot rows to the device
// raster, random jitter of dot positions and the ordered-dither decision.
#pragma once

#include <cstdint>

#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"

namespace gittron {

struct DrawingContext;

// The random value, shade value and pen flag are pen-plot inputs, the dot position a raster
// input; the rows are aligned to the raster of the given plot origin.
void ADPBRY(DrawingContext& cx, float origin_x, float origin_y);  // aligns the visible row range to the raster: row count, row step, low end
void ADPBRX(DrawingContext& cx, float origin_x, float origin_y);  // aligns the row interval to the raster: sample count and step
void RANPOS(DrawingContext& cx, ColourState& c, PenPlotInputs& in);   // jitters the three dot points
void DITHER(ColourState& colours, PenPlotInputs& in, const DotRasterInputs& raster);  // sets the pen flag when the dot is to be set

// Matrix entries (1-based index as in the tables: 4j + i + 1 etc.).
int32_t dither4(int index);
int32_t dither6(int index);
int32_t dither8(int index);

// Advances the seed (set by RANSTT) and the random value; inline, as it runs for most dots.
inline void RANDOM(ColourState& c, PenPlotInputs& in) {
    c.read(kCarriedSeed);
    int32_t& seed = c.random_seed;
    const int64_t next = (static_cast<int64_t>(seed) * 13821 + 1) % 40000;
    seed = static_cast<int32_t>(next < 0 ? next + 40000 : next);
    in.random_value = static_cast<float>(seed) / 40000.0f;
}

}  // namespace gittron
