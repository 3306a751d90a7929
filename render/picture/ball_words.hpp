// Words that the drawing of one ball (with its sticks, or its label) sets for itself: the
// rows in which the ball can still show a point, the section-plane flag, the spacing of its
// outline copies, and the device shading code and hatch style as its drawing changes them
// for a while. They live in the drawing context; the picture's own shading code and hatch
// style are in its settings (picture_settings.hpp).
#pragma once

#include <cstdint>

namespace gittron {

struct BallWords {
    float visible_row_low = 0.0f, visible_row_high = 0.0f;
    int32_t section_plane_flag = 0;  // 1: the ball is drawn as its cut by the section plane
    float hatch_spacing = 0.0f;      // spacing of the outline copies (e)
    // The device shading code of the picture, -2 while a ball is shaded in colour steps.
    int32_t shading_code = 0;
    int32_t hatch_style = 0;         // the picture's hatch style, 2 during a stick's outline pass
};

}  // namespace gittron
