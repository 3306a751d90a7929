// The control panel's own state: what the menu file gave (group row, cells, the open group's
// items), the geometry of the current window, the field being painted, the ranges the next
// paint actions cover, the page of an open item and the saved command line.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"
#include "panel/panel_geometry.hpp"
#include "panel/panel_menu.hpp"

namespace gittron {

inline constexpr int kSavedLineWidth = 80;
inline constexpr int kSlotTypingWidth = 40;
inline constexpr int kCommandMenuEntries = 22;
inline constexpr int kCommandMenuShown = 20;

struct CommandFileMenu {
    int32_t count = 0;                  // entries in use (at most 20)
    int32_t wanted_section = 0;
    int32_t current_section = 0;
    int32_t next_section = 0;           // 1 when a later section exists
    int32_t row = 0, column = 0;        // the cell whose file is listed
    FixedArray<FixedText<6>, kCommandMenuEntries> names{};
    FixedArray<FixedText<72>, kCommandMenuEntries> texts{};
};

struct PanelBlock {
    MenuLayout layout;
    MenuItems items;                    // the open group's item column
    int32_t open_group = 1;
    int32_t remembered_group = 1;       // group to reopen after the answer group or a menu
    PanelGeometry geometry;
    int32_t geometry_ready = 0;         // 1 once action 0 has laid the panel out

    // The field being painted: pixel box, colour number and shade.
    PixelBox box;
    int32_t colour = 1;
    float shade = 0.5f;
    int32_t highlight = 0;              // 0 normal label, 1-3 other label colours
    static constexpr int32_t highlight_colour = 5;

    // Ranges of the next paint actions.
    int32_t first_group = 1, last_group = 19;
    int32_t first_key_row = 1, last_key_row = 2, first_cell = 1, last_cell = 5;
    int32_t cell_range_first = 1, cell_range_last = 24, cell_range_x = 11;

    // Labels of the key grid (rows 2-3, ten keys) and of the answer keys.
    FixedArray<FixedArray<FixedText<2>, 10>, 2> key_labels{};
    FixedText<13> answer_labels{"?0-<+=>99n*"};

    // The item whose page is open: its code digits d1-d9 and its letter.
    FixedArray<int32_t, 9> digits{};
    char item_letter = ' ';
    int32_t letter_flag = 0;
    int32_t input_mode = 0;             // 0 normal, 1 data entry

    // The line built last (offered again by the next call) and the length of its command part.
    FixedText<kSavedLineWidth> saved_line;
    int32_t command_part_length = 0;
    FixedText<kSlotTypingWidth> slot_typing;
    int32_t slot_typing_count = 0;

    CommandFileMenu menu;

    // Kept between calls of the input loop.
    int32_t first_key = 0;
    int32_t last_help_row = 0, last_help_half = 0;
    int32_t help_lines_shown = 0;       // lines of the last rotation-panel help
    int32_t suffix_mode = 0;            // 0 none, 1, 2
    int32_t key_grid_used = 0;          // a key-grid key was the last thing added
    int32_t key_grid_length = 0;        // line length before that key
    int32_t key_grid_five = 0;          // that key was key 5 (the joining key)
    int32_t last_type0_code = 999;      // status codes repeated are not painted again

    int32_t slot_code = 0;              // slot action of the last arrow click
    int32_t input_line_shown = 0;       // the input-line field stands in row 4

    // Slider page: the hue (0-360) and saturation (0-100) the lower strips are drawn at, and
    // whether the saturation slider was used (the lightness slider follows it).
    int32_t slider_hue = 0, slider_saturation = 0;
    int32_t saturation_set = 0;
    int32_t choice_made = 0;            // a colour of the choice row was chosen

    // Painting: 1 between enter and leave.
    int32_t painting = 0;
};

extern PanelBlock panel_block;

}  // namespace gittron
