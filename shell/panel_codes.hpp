// The codes every layer passes to the control panel through its hooks (shell/hooks.hpp):
// the status entry's codes (SFINTA) and the painter's actions (SURFAC). They live here, below
// the panel, because the shell, structure, devices and analysis call the panel only through
// the hooks.
#pragma once

namespace gittron {

// Codes of SFINTA: 10 x type + sub, the sign a variant. Type 0 sets the status indicator
// (a repeated code repaints nothing), type 1 the control-word cells, type 2 opens the answer
// group or the command-file menu, type 3 the phase of a long operation (with its progress
// bar), type 4 the input-line field, type 5 the rotation panel. Below 50 nothing happens
// while the on-screen rotation runs.
struct PanelStatus {
    static constexpr int idle = 0;              // waiting for the next command
    static constexpr int manual_page = 1;       // a manual page waits for the reader
    static constexpr int file_name_prompt = 2;  // a file name is asked
    // A command runs that may wait for data, a click or a key (the panel's input loop puts
    // the indicator back to idle when it reads).
    static constexpr int command_waits = 3;
    static constexpr int busy = -3;                 // work that wants no input
    static constexpr int nested_prompt_starts = 4;  // a question inside a prompt (overwrite?)
    static constexpr int nested_prompt_ends = -4;
    static constexpr int screen_mode_on = 11;     // the screen switch's control-word cells
    static constexpr int screen_mode_held = -11;
    static constexpr int device_selected = 12;    // SETDEV: the device's control-word cells
    static constexpr int typed_data_starts = 21;  // cards come from the keyboard: the answer group
    static constexpr int typed_data_ends = -21;   // back to the group the panel left
    static constexpr int label_typing_starts = 22;  // a label is typed: the command-file menu
    static constexpr int label_typing_ends = -22;
    static constexpr int rotation_starts = 23;  // the rotation panel replaces the normal strip
    static constexpr int rotation_ends = -23;   // the normal strip returns
    // The device command queued the device's begin file: the open group's items, which
    // depend on the device, are painted again.
    static constexpr int device_chosen_by_command = 24;
    // Phases of long operations (the word the status panel shows).
    static constexpr int raster_save_starts = 31;      // "save"
    static constexpr int raster_restore_starts = -31;  // "rest."
    static constexpr int packing_starts = 32;          // "cell"
    static constexpr int bond_search_starts = 33;      // "bonds"
    static constexpr int distance_search_starts = -33;  // "Bonds"
    static constexpr int grouping_starts = 34;         // "group"
    static constexpr int building_starts = -34;        // "build"
    static constexpr int printer_copy_starts = 35;     // "copy"
    static constexpr int progress = 38;  // the progress fraction was set: the bar follows it
    static constexpr int long_work_ends = 39;  // the phase display is removed
    // The line just put into the message line is shown in the panel's input-line field.
    static constexpr int show_message_line = 41;
    static constexpr int rotation_panel_changed = 51;  // repaint the rotation panel
};

// Actions of SURFAC, the panel painter; a negative action is a variant of |action|. Every
// sequence of paint actions is bracketed by enter and leave.
struct PanelAction {
    static constexpr int lay_out = 0;  // read the menu file and lay the panel out
    static constexpr int enter = 1;    // begin painting: the screen device's settings in place
    static constexpr int leave = 2;    // end painting: the picture's settings come back
    static constexpr int group_row = 3;      // the groups of the group range words
    static constexpr int control_cells = 4;  // the control-word cells of the key-grid range words
    static constexpr int ok_fields = 5;      // the "[OK]" fields
    static constexpr int item_column = 6;    // the item column of the open group
    static constexpr int item_column_below_list = -6;  // only its rows a command-file list covered
    static constexpr int rotation_panel = 7;
    static constexpr int command_file_cells = 8;
    static constexpr int key_grid = 9;
    static constexpr int key_grid_digit_row = -9;  // the digit row under the key grid, or its blank
    static constexpr int slot_columns = 15;        // the numeric slot columns of a parameter page
    static constexpr int slot_columns_again = -16;  // the same, after slot 1 set the page up again
    static constexpr int picture_background = 19;  // the picture area, while the panel is shown
    static constexpr int slot_value_framed = -20;    // the current value field, its text in at signs
    static constexpr int slider_value_framed = -21;  // the same for a slider page's value field
    static constexpr int slot_step = 24;             // apply the clicked slot's step
    static constexpr int data_entry_field = 26;      // the item's letter and whether it is set
    static constexpr int command_file_list = 27;     // the command-file menu in the item column
    static constexpr int status_row = 28;            // the status panel (or the user fields)
    static constexpr int panel_off = 29;
    static constexpr int input_line_field = 30;
};

// Modes of SURFIN, which paints the whole panel: from the menu file (read again, group 1
// opened), or with the layout it has (the open group stays).
struct PanelRebuild {
    static constexpr int from_menu_file = 0;
    static constexpr int whole_panel = 1;
};

}  // namespace gittron
