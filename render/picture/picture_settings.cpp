#include "render/picture/picture_settings.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(PictureSettings, picture_settings_block);

PictureSettings& begin_picture_settings() {
    picture_settings_block.words = parameters;
    // The balls begin with the device shading code and the hatch style of the picture.
    picture_settings_block.shading_code = picture_settings_block.words.shading_mode;
    picture_settings_block.hatch_style = picture_settings_block.words.hatch_style;
    return picture_settings_block;
}

PictureSettings& settings_being_made() { return picture_settings_block; }

}  // namespace gittron
