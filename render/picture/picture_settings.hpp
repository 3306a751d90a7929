// The parameter words as the picture being drawn sees them. A picture takes them from the
// parameter block when it begins (GRAFEX) and adapts its own copy to the device and the
// picture (the picture copies, the forced shading, the line widths of a scaled Echo, the
// label placement word, the eye of a stereo pair); the set-up of every pass adds the pass's
// words (drawing limits in model units, light, depth-cue maps, hiding margins) and its finish
// gives them back for the next pass. Every drawer reads them here; the user's parameter block
// is only read while a picture is drawn, and what a picture leaves behind comes back to it
// with the picture's result when the picture ends.
#pragma once

#include "common/parameter_block.hpp"
#include "render/picture/ball_words.hpp"

namespace gittron {

struct PictureSettings {
    ParameterBlock words;
    // The device shading code and hatch style of the picture, as every ball begins with them
    // (a ball changes its own copy, in its drawing context, for a while).
    int32_t shading_code = 0, hatch_style = 0;
};

// The settings of the picture being drawn (after a picture: of the last one). Written only
// through the two routines below.
extern PictureSettings picture_settings_block;
inline const PictureSettings& picture_settings() { return picture_settings_block; }
inline const ParameterBlock& picture_words() { return picture_settings_block.words; }
inline int32_t picture_shading_code() { return picture_settings_block.shading_code; }

// The ball words a drawing context begins a pass with.
inline BallWords first_ball_words() {
    BallWords w;
    w.shading_code = picture_settings_block.shading_code;
    w.hatch_style = picture_settings_block.hatch_style;
    return w;
}

// For the picture driver and its set-up, which make the settings before the atom loop reads
// them: begin_picture_settings() takes them from the parameter block as it is, with the ball
// words the balls begin with (the tests of single drawers begin them too).
PictureSettings& begin_picture_settings();
PictureSettings& settings_being_made();  // also the dotted pass, for its own words

}  // namespace gittron
