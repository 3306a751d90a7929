// The colour words of the object being drawn: the main colour and step that the colour model
// chose for it (FARBE, GRAA, GRAB, GRAD) and the pen-plot layer selects (PLOTTD), its second
// colour, the dither flag of its shading, the shading density as the density depth cue left
// it, whether its runs change colour step from point to point, its shading parameters, the
// depth-cue words (input depth, colour cue, line width), the random-dot seed and the dither
// entry used last. They are drawing state, not parameters: every object sets them afresh.
//
// The drawing context of the ball pass keeps its own; everything else (commands, the panel,
// the additions, the serial passes) works on the global colour_state. A pass copies the
// global into its context when it starts and back when it ends.
#pragma once

#include <cstdint>

namespace gittron {

class PenPlotCapture;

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

// Ball shading values that FARBE writes.
struct BallShadingValues {
    float rim_width = 0.0f;
    float rim_slope = 0.0f;
    float rim_level = 0.93f;
    float rim_level_squared = 0.8649f;
};

// The words of ColourState that one ball can leave to the next, as bits of its masks.
enum CarriedColourWord : std::uint32_t {
    kCarriedSeed = 1u << 0,         // random_seed (RANDOM before RANSTT)
    kCarriedDitherIndex = 1u << 1,  // dither_last_index (DITHER mode 2 before quantise)
    kCarriedMainColour = 1u << 2,   // current_main_colour (GRAA, PLOTTD)
    kCarriedStep = 1u << 3,         // current_step (PLOTTD)
    kCarriedSecondColour = 1u << 4, // second_main_colour (second colour, shading parameters)
    kCarriedTwoColourFlag = 1u << 5 // two_colour_flag (second colour, shading parameters)
};

struct ColourState {
    int32_t current_main_colour = 0;
    int32_t current_step = 0;
    int32_t main_colour_word = 0;         // object main colour
    int32_t second_main_colour = 0;
    int32_t two_colour_flag = 0;          // second-colour flag
    int32_t dither_flag = 0;              // colour-ramp dither flag
    int32_t colour_step_switch = 0;       // 1: the runs of PLOTTB and PLOTTC change colour step
    int32_t picture_shading_density = 0;  // the picture's shading density, changed per object by the density cue
    ShadingParameters shading;
    BallShadingValues ball_shading;
    float input_depth = 0.0f;             // depth-cue input (FARBE, BROADV)
    float colour_cue = 1.0f;              // depth-cue output: colour cue
    float line_width = 1.0f;              // depth-cue output: line width (BROADV(0))
    int32_t random_seed = 0;              // seed of the random-dot generator (RANSTT, RANDOM)
    int32_t dither_last_index = 0;        // ordered-dither entry quantise used last (DITHER mode 2)

    // Which carried words (CarriedColourWord bits) the ball being drawn has written, and
    // which it read before writing them: those it took from the ball before.
    std::uint32_t written = 0;
    std::uint32_t read_first = 0;
    void begin_ball() { written = read_first = 0; }
    void wrote(std::uint32_t words) { written |= words; }
    void read(std::uint32_t words) {
        if ((written & words) != words) read_first |= words & ~written;  // mostly written already
    }

    // Where the colour selections of these words (PLOTTD) go while a ball is recorded; null:
    // to the installed capture or the sink. Not a colour word: whoever copies words into a
    // context's (the atom loop) keeps the context's own.
    PenPlotCapture* plot_to = nullptr;
};
extern ColourState colour_state;

// Sets the seed of the random-dot generator.
void RANSTT(ColourState& c, int n);

}  // namespace gittron
