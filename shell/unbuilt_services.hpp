// Words of the parameter block that the shell reads or writes. The routines of higher
// layers that lower ones call are in shell/hooks.hpp.
#pragma once

#include <cstdint>

namespace gittron {

// Words of the parameter block that the shell reads or writes.
struct StandInParameterWords {
    int32_t quoted_text_flag = 0;       // 1 a quoted text came with the line; 10 reuse the stored name
    float picture_left = 0.0f;          // picture extents (left, right, bottom, top)
    float picture_right = 24.0f;
    float picture_bottom = 0.0f;
    float picture_top = 18.0f;
    int32_t window_adaptation_mark = 0; // -unit: the window line matched; +unit: adapted
    int32_t text_mode_switch = 0;
    int32_t page_length = 20;
    int32_t selection_switch = 0;
    int32_t recorded_width = 0;         // W div 100000 and H div 100000 of a window line
    int32_t recorded_height = 0;
};
extern StandInParameterWords stand_in_parameters;

}  // namespace gittron
