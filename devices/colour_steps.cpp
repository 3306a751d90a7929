/*
 * Settles main colours and colour steps, and maps pen numbers to palette indices. GRAA works from
 * the depth cue and passes its choice to PLOTTD, while GRAB only normalises a given pair,
 * returning the colour through m. Both leave everything untouched when the output class is 0.
 */
#include "devices/colour_steps.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/device_table.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"
#include "devices/depth_cue_words.hpp"

namespace gittron {

GITTRON_BLOCK(DitherMatrix, dither);

namespace {

int32_t trunc_int(float v) {
    // The negated test also catches NaN; casting NaN or an out-of-range float would be undefined.
    if (!(v > -2.0e9f)) return -2000000000;
    if (!(v < 2.0e9f)) return 2000000000;
    return static_cast<int32_t>(v);
}

int fold_main_colour(int m) {
    const int mains = std::max(parameters.main_colour_count, 1);
    // With 8 main colours, 9 folds to 1; 0 stays 0.
    return (m - 1) % mains + 1;
}

}  // namespace

void GRAA(ColourState& c, float& cue, const ParameterBlock& words) {
    if (device_table.output_class == 0) return;
    const int steps = words.colour_steps;
    // Must precede the writes below, since read() only notes words not yet written.
    c.read(kCarriedMainColour);
    if (device_table.palette_class == 1) {
        c.current_main_colour = std::max(c.current_main_colour, 1);
        c.wrote(kCarriedMainColour);
    } else if (c.current_main_colour == 100 || device_table.shading_units != 0) {
        c.wrote(kCarriedMainColour | kCarriedStep);
        c.current_main_colour = 0;
        c.current_step = steps + 1;
        if (cue < 0.99f) c.current_step = std::max(trunc_int(static_cast<float>(steps + 1) * cue), 1);
    } else {
        int step = steps / 2 + 1;
        if (words.shading_mode == 0) {
            if (c.current_main_colour < 2) step = trunc_int(static_cast<float>(steps) * 0.667f + 1.0f);
        } else {
            if (std::fabs(cue - 1.0f) > 0.0001f) {
                // Compresses large cues in the caller's variable too: 5 becomes about 1.7, and 10
                // is capped at 1.9.
                if (cue > 1.0f) cue = std::min(std::log10(cue) + 1.0f, 1.9f);
                step = std::max(trunc_int(static_cast<float>(step) * cue), 1);
            }
            if (c.current_main_colour <= 0) {
                // A cue of 1 gives r = 3, so step 8 drops to 2; on a bright background r is halved
                // to 1.5 and the step is 5.
                float r = 1.0f - (cue - 2.0f) * 2.0f;
                if (words.background_brightness > 200 && r > 2.0f) r *= 0.5f;
                const bool keep = words.shading_switch > 0 && words.dot_shading_word >= 0 &&
                                  words.model_code < 10;
                if (!keep && r != 0.0f) step = trunc_int(static_cast<float>(step) / r);
            }
        }
        c.current_step = step;
        c.wrote(kCarriedStep);
    }
    PLOTTD(c);
}

void GRAB(ColourState& c, int& m, int s) {
    if (device_table.output_class == 0) return;
    const int steps = parameters.colour_steps;
    if (device_table.palette_class == 2) {
        if (parameters.colour_mode >= 100) {
            m = 0;
            c.current_step = steps + 1;
            c.wrote(kCarriedStep);
            return;
        }
        int step = std::min(s, steps);
        if (s == 0) step = steps / 2 + 1;
        // Colour 0 has no ramp position, but a negative step is kept.
        if (m == 0 && step >= 0) step = 0;
        c.current_step = step;
        c.wrote(kCarriedStep);
        if (m != 0) m = fold_main_colour(m);
    } else {
        if (parameters.colour_mode == 0 || parameters.colour_mode >= 100) m = 1;
        else if (m != 0) m = fold_main_colour(m);
    }
}


void GRAJ(int& n) {
    if (n == -10) {
        n = 0;
        return;
    }
    if (n <= 0) return;
    const int code = std::abs(device_table.screen_colour_code);
    // Lands mid-ramp, past two reserved entries: with code 16000, pens 1 and 2 give 10 and 26.
    n = (n - 1) * (code / 1000) + code / 2000 + 2;
}

}  // namespace gittron
