// Depth cueing: maps a depth to the line width, the colour cue and the picture shading
// density, with maps prepared once per picture.
#pragma once

#include <cstdint>

namespace gittron {

struct ColourState;
struct ParameterBlock;

struct DepthCueBlock {
    int32_t line_width_mode = 0;  // channel modes (absolute values of the parameter modes)
    int32_t colour_mode = 0;
    int32_t density_mode = 0;
    float line_width_high = 0, line_width_low = 0;
    float colour_high = 0, colour_low = 0;
    float density_high = 0, density_low = 0;
};
extern DepthCueBlock depth_cue_block;

// The depth-cue map: k = 0 the line width only, any other k the colour cue and the
// density (each when its channel is on), written to c. The input depth is c.input_depth;
// the end values and the maps are the picture's parameter words.
void BROADV(ColourState& c, int k, const ParameterBlock& words);

// Prepares the slope, offset and thresholds of one channel (0 line width, 1 colour cue,
// 2 density) for the depth range [lo, hi]; equal limits are widened first. The slope and
// offset go into the given (the picture's) parameter words.
void prepare_depth_cue_channel(int channel, int32_t mode, float lo, float hi, ParameterBlock& words);

}  // namespace gittron
