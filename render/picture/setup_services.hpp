// The services of the other subsystems that a picture calls, gathered in one place:
// scale fitting, stereo words, model turns (structure), graphics mode (devices), and the
// command reader's words that the picture commands leave for the driver.
#pragma once

#include <cstdint>

#include "devices/device_layer.hpp"
#include "shell/keyboard.hpp"
#include "structure/picture_scale.hpp"
#include "structure/view_geometry.hpp"

namespace gittron {

// Asks the command reader to make every element and bond code positive after the
// command (its selection state 3). The picture itself marks only its projected copy.
void request_positive_codes_after_command();

// Words of the current drawing command, set by the W and X groups before GRAFEX.
struct PictureCommandWords {
    int32_t first_integer = 0;     // the command's first integer argument
    int32_t selection_active = 0;  // the command's arguments selected atoms (shown inverted)
    int32_t command_form = 0;      // command-form flag of the other drawing group
    float label_offset_x = 0.0f, label_offset_y = 0.0f;  // cm, from the command's reals
    float label_request = 0.0f;    // -1 redraw stored labels only, 0 place, 1 place and store only
};
extern PictureCommandWords picture_command;

}  // namespace gittron
