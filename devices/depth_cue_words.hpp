// Words shared by the colour model and the renderer: the depth-cue input and output, the
// random-dot seed, and the control panel's light levels that FARBE reads.
#pragma once

#include <cstdint>

namespace gittron {

// Depth-cue block: FARBE writes the input depth and reads the colour cue.
struct DepthCueWords {
    float input_depth = 0.0f;
    float colour_cue = 1.0f;
    int32_t random_seed = 0;  // seed of the random-dot generator (RANSTT)
};
extern DepthCueWords depth_cue;

// Sets the seed of the random-dot generator.
void RANSTT(int n);

// Light mode and the three fixed levels of the control panel that FARBE reads.
struct PanelLightWords {
    int32_t light_mode = 0;
    float fixed_base = 0.0f;
    float fixed_total = 0.0f;
    float fixed_peak = 0.0f;
};
extern PanelLightWords panel_light;

}  // namespace gittron
