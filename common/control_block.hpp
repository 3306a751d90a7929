// The control block: limits, the unit table of file channels, the status word, the
// input and output switches, system values and the clock. One record shared by every
// subsystem. Also the shell words (window sizes, sleeper, start-up state) kept beside it.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace gittron {

// Status word values that have a fixed meaning for every caller.
inline constexpr int32_t kStatusOk = 0;
inline constexpr int32_t kStatusFailed = 1;        // failure, Esc, window resize
inline constexpr int32_t kStatusNoName = -1;       // the file-name step ended without a name
// Returned by the file manager when a command was typed in place of a file name: the
// caller must return at once (the command runs next). Distinct from 0 so no caller goes on
// with a file that was never opened.
inline constexpr int32_t kStatusCommandTyped = -2;

// Unit numbers (their initial values in the unit table).
inline constexpr int32_t kKeyboardUnit = 5;
inline constexpr int32_t kBaseReplayUnit = 25;     // first Echo (command file) unit
// Each replay level reads its command file on a unit of its own, from unit 25 upwards; the
// tile files of a merge take the units from 50 on. A command file may call others down to
// the last unit below those, which also ends a command file that calls itself.
inline constexpr int32_t kReplayUnitsEnd = 50;     // first unit above the replay units
inline constexpr int32_t kMaxReplayDepth = kReplayUnitsEnd - kBaseReplayUnit;  // nested replay levels

struct ControlBlock {
    // Unit table, first part.
    int32_t keyboard_unit = 5;
    int32_t screen_unit = 6;
    int32_t output_data_set_unit = 10;
    int32_t work_data_set_unit = 11;
    int32_t foreign_file_unit = 12;        // foreign structure file or raster file
    int32_t next_replay_unit = 25;         // next free Echo unit; level = this - 25
    int32_t system_text_unit = 13;         // gtn99.gwy, listings

    // Limits.
    int32_t atom_limit = kAtomLimit;
    int32_t work_list_base = kWorkListBase;
    int32_t bond_code_factor = kBondCodeFactor;

    int32_t line_echo_mode = 0;     // 1 show every line; negative log every replayed line
    int32_t status = 0;             // status word: result of the last operation

    int32_t current_input_unit = 5;  // unit the next command line is read from
    int32_t command_input_unit = 5;  // unit the current command line came from
    int32_t card_input_unit = 11;    // unit the data-set reader takes cards from

    // Unit table, second part.
    int32_t extra_data_unit = 9;
    int32_t plot_file_unit = 8;
    int32_t space_group_unit = 15;
    int32_t card_scratch_unit = 14;
    int32_t begin_file_unit = 16;
    int32_t menu_file_unit = 19;     // menu and manual files
    int32_t log_unit = 18;
    int32_t echo_record_unit = 22;   // the recorded Echo file
    int32_t unused_unit = 0;
    int32_t spare_unit_1 = 20;
    int32_t spare_unit_2 = 21;

    int32_t screen_output_level = 0;  // 0/1 output lines drawn and counted; 2+ not drawn
    int32_t protocol_switch = 0;      // nonzero: every output line also goes to the log
    int32_t recording_flag = 0;       // >0 recording an Echo file; <0 suspended for one command

    // Words of the command reader, the cursor and the device layer.
    int32_t recorded_line_count = 0;  // cursor lines recorded during the current command
    int32_t cursor_mode = 1;
    int32_t reader_word = 0;
    float device_factors[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    float mouse_pause = 1.0f;          // seconds MOUSEP waits when the pause switch is negative
    int32_t renderer_words[2] = {0, 0};
    int32_t file_question_state = 0;   // set by the plot-file openers before asking for a name
    int32_t device_colour_word = 0;
    int32_t mouse_pause_switch = 3;    // negative: MOUSEP pauses before each poll
    int32_t system_code = 5;           // kind of operating system
    int32_t raster_system_word = 1;    // read by the raster saver
    int32_t panel_system_word = 1;     // read by the control panel
    int32_t machine_speed = 0;         // sine evaluations per second; 0 = too fast to measure

    int32_t rotation_state = 0;        // nonzero while the on-screen rotation mode runs
    int32_t stepping_mode = 0;         // kind of stepped rotation
    float text_offset_x = 0.0f;        // pixel offsets of the text area
    float text_offset_y = 0.0f;

    int32_t last_interaction_code = 0;  // last nonzero status KEYCHK set
    FixedArray<int32_t, 9> category_name_flags{};  // 1 once a name of the category was chosen

    int32_t second_scratch_unit = 23;  // unit table, last entry

    float rotation_step = 1.0f;        // degrees per step, sign = direction

    // Words of other subsystems kept here.
    int32_t screen_mode_word = 0;      // at least 2 while a picture is on the screen
    int32_t mark_counter = 0;
    float grid_factor = 1.0f;
    int32_t rainbow_switch = 0;
    int32_t pixel_error_word = 0;
    float speed_factor = 0.0f;
    float model_scale_factor = 0.0f;   // magnification of the model; < 0.001 automatic
    float light_angles[6] = {0, 0, 0, 0, 0, 0};
    int32_t default_shading_code = 0;
    float picture_origin[2] = {0.0f, 0.0f};
    float plot_shift[2] = {0.0f, 0.0f};
    float frame_permission = 0.0f;
    int32_t raster_printer_flag = 0;
    float reference_direction_1[3] = {1.0f, 0.0f, 0.0f};
    float reference_direction_2[3] = {0.0f, 1.0f, 0.0f};

    int32_t clock = 0;                 // milliseconds since an arbitrary origin (TIMCHK)
    int32_t clock_mark = 0;            // a saved clock value
};

extern ControlBlock control_block;

// Shortcut for the status word, the most-used field.
inline int32_t& status_word() { return control_block.status; }

// The shell's own state kept beside the control block.
struct ShellWords {
    int32_t key_code = 0;              // last key read by KEYCHK; -v presets 1
    int32_t start_width = 0;           // asked-for start size, 0 = automatic
    int32_t start_height = 0;
    int32_t window_mode = 3;           // odd: frame allowance; >1 resizable region
    int32_t input_enable = 0;          // 1 once the graphics window exists
    int32_t file_part_selector = 0;    // begin file or menu file chosen for MACH 4 / 5
    int32_t screen_width = 0;
    int32_t screen_depth = 0;
    int32_t window_width = 0;          // graphics region, multiples of 4
    int32_t window_depth = 0;
    int32_t window_control = 0;        // leave-open control of the graphics window
    int32_t window_size_choice = 0;    // 0 nothing, 1 list entry, 2 typed width
    int32_t resize_flag = 0;           // set after a resize; KEYCHK turns it into status 1
    int32_t sleeper_state = -1;        // -2 indicator mode, -1 never, 0 armed, 1 suspended
    int32_t sleeper_time = 0;          // idle milliseconds before the sleep window; -1001 off
    int32_t idle_limit = 0;
    int32_t editor_flag = 0;           // 1 when the settings file names an external editor
    int32_t pixel_warning_count = 0;   // -1 = silenced
    int32_t indicator_suppression = 0;
    int32_t sleeper_poll_divider = 0;
    int32_t last_activity_time = 0;
    int32_t indicator_control = 0;
    int32_t window_handle = 0;
    int32_t font_scaled = 0;
    FixedText<20> find_string;
    FixedText<80> editor_command;

    int32_t text_area_switch = 1;      // 1 text lines drawn in the graphics window
    int32_t new_input_file_flag = 0;   // of the file dialog
};

extern ShellWords shell_words;

}  // namespace gittron
