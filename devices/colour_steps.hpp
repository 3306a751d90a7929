// Colour steps: shade value to colour step of the current main colour, with random or
// ordered dither, and pen numbers to screen palette indices.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"

namespace gittron {

// Step for a whole object from the colour cue, with the given parameter words; selects it.
void GRAA(ColourState& c, float& cue, const ParameterBlock& words);
void GRAB(ColourState& c, int& m, int s);  // normalise main colour m and step s; sets the current step
// The shade value, random value and step are pen-plot inputs; the dither cell is the dot
// position of the raster inputs.
void GRAC(ColourState& c, PenPlotInputs& in, const DotRasterInputs& raster);  // quantise the shade value with dither
void GRAX(ColourState& c, PenPlotInputs& in, const DotRasterInputs& raster);  // as GRAC for dot shading
void GRAJ(int& n);  // pen number to screen palette index

// Quantises the shade value without dither (inline: it runs for most points of a shaded line).
inline void GRAD(ColourState& c, PenPlotInputs& in) {
    const float v = std::min(in.shade_value, 1.0f) * static_cast<float>(parameters.colour_steps + 1);
    const int32_t step = !(v > -2.0e9f) ? -2000000000 : !(v < 2.0e9f) ? 2000000000 : static_cast<int32_t>(v);
    in.current_step = step;
    c.current_step = step;
    c.wrote(kCarriedStep);
}

// The 4 x 4 ordered-dither matrix (row = y mod 4, column = x mod 4), row by row. The index
// of the element used last is ColourState::dither_last_index.
struct DitherMatrix {
    FixedArray<int32_t, 16> values{{1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6}};
};
extern DitherMatrix dither;

}  // namespace gittron
