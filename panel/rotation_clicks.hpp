// Clicks on the rotation panel: which fields a click may use while the model moves, and the
// pointer poll of the rotation loops that turns a click into an action code.
#pragma once

#include <cstdint>

namespace gittron {

// What decides whether a rotation-panel field takes a click.
struct RotationClickState {
    int32_t display_state = 0;
    int32_t magnification_flag = 0;
    bool moving = false;        // continuous mode on, or the last poll brought an action
    float step_angle = 0.0f;
    int32_t held_group = 0;
};

// True when the field at half column c of row r (0: the leave field of row 4) refuses a
// left press in state s.
bool rotation_field_disabled(int32_t row, int32_t c, const RotationClickState& s);

}  // namespace gittron
