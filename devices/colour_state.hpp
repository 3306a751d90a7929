// The colour words of the object being drawn: the main colour and step that the colour model
// chose for it (FARBE, GRAA, GRAB, GRAD) and the pen-plot layer selects (PLOTTD), its second
// colour, the dither flag of its shading, the shading density as the density depth cue left
// it, and whether its runs change colour step from point to point. They are drawing state,
// not parameters: every object sets them afresh.
#pragma once

#include <cstdint>

namespace gittron {

struct ColourState {
    int32_t current_main_colour = 0;
    int32_t current_step = 0;
    int32_t main_colour_word = 0;         // object main colour
    int32_t second_main_colour = 0;
    int32_t two_colour_flag = 0;          // second-colour flag
    int32_t dither_flag = 0;              // colour-ramp dither flag
    int32_t colour_step_switch = 0;       // 1: the runs of PLOTTB and PLOTTC change colour step
    int32_t picture_shading_density = 0;  // the picture's shading density, changed per object by the density cue
};
extern ColourState colour_state;

}  // namespace gittron
