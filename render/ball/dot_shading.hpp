// Dot shading: the program's own random generator, alignment of dot rows to the device
// raster, random jitter of dot positions and the ordered-dither decision.
#pragma once

#include <cstdint>

namespace gittron {

struct ColourState;
struct DotRasterInputs;
struct DrawingContext;
struct PenPlotInputs;

// The random value, shade value and pen flag are pen-plot inputs, the dot position a raster
// input; the rows are aligned to the raster of the given plot origin.
void RANDOM(ColourState& c, PenPlotInputs& in);   // advances the seed (set by RANSTT) and the random value
void ADPBRY(DrawingContext& cx, float origin_x, float origin_y);  // aligns the visible row range to the raster: row count, row step, low end
void ADPBRX(DrawingContext& cx, float origin_x, float origin_y);  // aligns the row interval to the raster: sample count and step
void RANPOS(DrawingContext& cx, ColourState& c, PenPlotInputs& in);   // jitters the three dot points
void DITHER(ColourState& colours, PenPlotInputs& in, const DotRasterInputs& raster);  // sets the pen flag when the dot is to be set

// Matrix entries (1-based index as in the tables: 4j + i + 1 etc.).
int32_t dither4(int index);
int32_t dither6(int index);
int32_t dither8(int index);

}  // namespace gittron
