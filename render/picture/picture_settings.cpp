#include "render/picture/picture_settings.hpp"

#include "common/blocks.hpp"
#include "render/picture/ball_words.hpp"

namespace gittron {

GITTRON_BLOCK(PictureSettings, picture_settings_block);

PictureSettings& begin_picture_settings() {
    picture_settings_block.words = parameters;
    // The balls begin with the device shading code and the hatch style of the picture.
    ball_words.shading_code = picture_settings_block.words.shading_mode;
    ball_words.hatch_style = picture_settings_block.words.hatch_style;
    return picture_settings_block;
}

PictureSettings& settings_being_made() { return picture_settings_block; }

}  // namespace gittron
