// The colour model: HLS to RGB, the palette of main-colour ramps (or a rainbow), the colour
// commands, and the colour and shading parameters of one object for the renderers.
#pragma once

#include <cstdint>

namespace gittron {

struct ParameterBlock;

// Converts the colour entry (index, H 0..359, L 0..100, S 0..100) in place to R, G, B.
void HLSRGB();
// Builds and sends the palette; k < 0 asks for the rainbow.
void SETMAP(int k);
// Writes the ramp of main colour m with hue h and saturation s after the colour entry's index.
void SETHUE(int m, int h, int s);
// Colour commands (arguments rewritten with the values used).
void GRAE(int& p, int& a, int& b);  // palette layout and lighting
void GRAG(int& a, int& b, int& c);  // background
void GRAH(int& m, int& h, int& s);  // one main colour or one lightness value
// Colour (1, 5), shading parameters (2, 6) or second colour (3, 4, 7, 8) of atom or bond n;
// a negative kind only sets the depth cue. The parameter words are the picture's.
void FARBE(int kind, int n, const ParameterBlock& words);
// Draws the colour disc.
void HLSDMO();

// Shading parameters that FARBE fills for the renderers.
struct ShadingParameters {
    float base_level = 0.0f;
    float diffuse_level = 0.0f;
    float cue_offset = 0.0f;
    float cue_factor = 0.0f;      // after FARBE: the highlight slope
    float peak_level = 0.0f;
    float highlight_level = 0.0f;
    float highlight_width = 0.0f;
    float step_weight = 0.0f;
    float density_slope = 0.0f;
    float density_limit = 0.0f;
    int32_t d1 = 0, d0 = 0, d2 = 0;  // option digits
    int32_t dot_multiplicity = 1;
    float mean_level = 0.0f;
};
extern ShadingParameters shading;

// Ball shading values that FARBE writes.
struct BallShadingValues {
    float rim_width = 0.0f;
    float rim_slope = 0.0f;
    float rim_level = 0.93f;
    float rim_level_squared = 0.8649f;
};
extern BallShadingValues ball_shading;

}  // namespace gittron
