// Words of the parameter block and of the control panel's state block that the shell reads
// or writes, with the panel never active. The routines of higher layers that lower ones call
// are in shell/hooks.hpp.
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

// Words of the panel state block that the shell reads or writes.
struct StandInPanelWords {
    int32_t panel_active = 0;           // 1: RDIN reads through the panel
    int32_t answer_kind = 0;            // kind of line being typed (0 command line ...)
    int32_t system_echo_call_flag = 0;
    int32_t mouse_x = 0, mouse_y = 0;   // pixels, y upwards from the bottom
    int32_t released_button = 0;        // 12 left, 13 right, 0 none
    int32_t pictures_per_page = 0;
    int32_t page_counter_1 = 0, page_counter_2 = 0;
    int32_t enhancement_factor = 0, tile_column = 0, tile_row = 0;
    int32_t pcx_default_flag = 0;       // 1 when the SaveImg extension set first was ".pcx"
    int32_t text_pick_word = 0;
    float progress_fraction = 0.0f;     // progress bar of a long operation (0 to 1)
    // The last unrolling: its two integer arguments and 1000 x its radius, for its page.
    int32_t rolling_kind = 3, rolling_mode = 3, rolling_radius = 3000;
};
extern StandInPanelWords stand_in_panel;

}  // namespace gittron
