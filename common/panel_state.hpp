// The panel state block: words of the control panel that every subsystem reads or writes
// (the panel active flag that makes RDIN read through the panel, the answer kind of a waiting
// prompt, the mouse words, the tile words of a Resolution Enhancement ...), and the panel's
// own words that the painter, the input loop and the status indicator share.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

// Panel mode words (index into PanelState::mode).
inline constexpr int kModeKeyGrid = 1;       // 0 none, 1 shown, 2 with its digit row
inline constexpr int kModeChoicePage = 2;
inline constexpr int kModeSliderPage = 3;
inline constexpr int kModeSlotCount = 4;     // numeric slots shown
inline constexpr int kModeCommandList = 5;   // 0 closed, 1 open, 2 open on a later section
inline constexpr int kModeStatusState = 6;

// Input change flags (index into PanelState::changed).
inline constexpr int kChangedCommandFile = 1;
inline constexpr int kChangedSlotDown = 2;
inline constexpr int kChangedSlotUp = 3;
inline constexpr int kChangedSlotValue = 4;
inline constexpr int kChangedChoice = 5;
inline constexpr int kChangedSlider = 6;
inline constexpr int kChangedKeyGrid = 7;
inline constexpr int kChangedKeyboard = 8;

struct PanelState {
    // 0 panel off; 1 shown and taking input (RDIN reads through the panel); -1 while painting.
    int32_t panel_active = 0;
    // Kind of line being typed: 0 command line, 1 yes/no, 2 data line, 3 file name, 4 answer,
    // 5 label, 6 short answer (set by the message routine while a prompt waits).
    int32_t answer_kind = 0;
    int32_t system_echo_call_flag = 0;
    int32_t mouse_x = 0, mouse_y = 0;   // pixels, y upwards from the bottom
    int32_t released_button = 0;        // 12 left, 13 right, 0 none
    int32_t pictures_per_page = 0;
    int32_t page_counter_1 = 0, page_counter_2 = 0;
    int32_t enhancement_factor = 0, tile_column = 0, tile_row = 0;
    int32_t pcx_default_flag = 0;       // 1 when the SaveImg extension set first was ".pcx"
    int32_t text_pick_word = 0;
    // Label choice of code 56 with '!': its quarter turns also turn the offset of a text or
    // point placed at the centroid of selected atoms.
    int32_t label_choice_word = 0;
    float progress_fraction = 0.0f;     // progress bar of a long operation (0 to 1)
    // The last unrolling: its two integer arguments and 1000 x its radius, for its page.
    int32_t rolling_kind = 3, rolling_mode = 3, rolling_radius = 3000;

    // The panel's own words.
    int32_t file_request_flag = 0;      // 1: a file name comes from the panel (no file prompt status)
    int32_t frame_flag = 0;             // 1 while a frame file of the rotation opens: no panel
                                        // status, no question before it replaces a file
    int32_t cursor_mode_word = 0;       // 1 while the panel waits for a key or click; -1, -2 auto-repeat
    int32_t width_class = 0;            // 0 from 1200 pixels, 1 from 900, 2 below
    int32_t exit_left = 0, exit_right = 0, exit_bottom = 0, exit_top = 0;  // cursor exit field
    FixedArray<int32_t, 6> mode{};      // panel mode words (kMode...)
    FixedArray<int32_t, 8> changed{};   // input change flags (kChanged...)
    int32_t status_value = 0;
    FixedArray<int32_t, 3> strip_shown{};  // colour-strip rows 1-3 shown
    int32_t user_field_limit = 0;       // picture's left pixel edge - 3
    int32_t background_fill_flag = 0;   // set when the panel was switched off by its own cell
    int32_t background_fill_companion = 0;
    int32_t panel_shown_before = 0;     // 1 once the panel was painted since it was last off
};

extern PanelState panel_state;

}  // namespace gittron
