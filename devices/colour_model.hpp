// The colour model: HLS to RGB, the palette of main-colour ramps (or a rainbow), the colour
// commands, and the colour and shading parameters of one object for the renderers.
#pragma once

#include <cstdint>

namespace gittron {

struct ColourState;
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
// a negative kind only sets the depth cue. The parameter words are the picture's; the
// colour words written are those of c.
void FARBE(ColourState& c, int kind, int n, const ParameterBlock& words);
// Empties this thread's memo of shading parameters, so that FARBE works them all out again.
void forget_shading_memo();
// Draws the colour disc.
void HLSDMO();

}  // namespace gittron
