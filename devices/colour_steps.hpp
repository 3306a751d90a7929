// Colour steps: shade value to colour step of the current main colour, with random or
// ordered dither, and pen numbers to screen palette indices.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_state.hpp"
#include "devices/depth_cue_words.hpp"
#include "devices/pen_plot.hpp"

namespace gittron {

// Step for a whole object from the colour cue, with the given parameter words; selects it.
void GRAA(ColourState& c, float& cue, const ParameterBlock& words);
void GRAB(ColourState& c, int& m, int s);  // normalise main colour m and step s; sets the current step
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

// Shared by GRAC and GRAX: the shade value to a step, then the dither. Inline: it runs for
// every dot of a shaded line.
[[gnu::always_inline]] inline void quantise_shade(ColourState& c, PenPlotInputs& in, const DotRasterInputs& raster,
                                                  bool dot_shading) {
    auto trunc_int = [](float v) {
        return !(v > -2.0e9f) ? -2000000000 : !(v < 2.0e9f) ? 2000000000 : static_cast<int32_t>(v);
    };
    auto mod4 = [](int v) { return ((v % 4) + 4) % 4; };
    const int steps = parameters.colour_steps;
    in.shade_value *= static_cast<float>(steps + 1);
    const float sv = in.shade_value;
    int k = std::max(trunc_int(sv), 0);
    const int d2 = c.shading.d2;
    const bool stop = dot_shading ? d2 < 0 : panel_light.light_mode < 0;
    if (!stop) {
        const float random = in.random_value;
        if (d2 == 0 && c.dither_flag == 0) {
            if (sv - static_cast<float>(k) > random) ++k;
        } else if (d2 == 0) {
            const int i = mod4(raster.dot_x) + 4 * mod4(raster.dot_y) + 1;
            c.dither_last_index = i;
            c.wrote(kCarriedDitherIndex);
            if (trunc_int((sv - static_cast<float>(k)) * 16.0f + random) > dither.values[i]) ++k;
        } else {
            k = (k / d2) * d2;
            if ((sv - static_cast<float>(k)) / static_cast<float>(d2) > random) k += d2;
        }
    }
    in.current_step = k;
}

// The shade value, random value and step are pen-plot inputs; the dither cell is the dot
// position of the raster inputs.
inline void GRAC(ColourState& c, PenPlotInputs& in, const DotRasterInputs& raster) {  // quantise the shade value with dither
    quantise_shade(c, in, raster, false);
}
inline void GRAX(ColourState& c, PenPlotInputs& in, const DotRasterInputs& raster) {  // as GRAC for dot shading
    quantise_shade(c, in, raster, true);
}

}  // namespace gittron
