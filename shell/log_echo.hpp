// Log file and Echo files: log header, window line, Echo recording, replay levels and the
// end of a command file, and the small routines CORRCO, SAFIP and COMSAV.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/control_block.hpp"
#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

// The Echo-level words of a replay level that called another one, kept until it returns.
struct SavedLevelWords {
    int32_t device_skip = 0;
    int32_t parameter_skip = 0;
    int32_t device_branch = 0;
    int32_t parameter_branch = 0;
};

struct EchoBlock {
    int32_t replay_start_time = 0;      // clock (ms) when replay from level 0 began
    int32_t files_not_written_at_start = 0;  // files not written in the run when it began
    int32_t no_clear_flag = 0;
    int32_t replay_level_argument = 0;  // 1: window lines of this level are ignored
    FixedArray<float, 2> saved_picture_extents{};  // right, top
    int32_t saved_data_line_mode = 0;
    int32_t timing_suppress_unit = 0;

    // Echo-level words of the current level.
    int32_t device_skip = 0;
    int32_t parameter_skip = 0;
    int32_t device_branch = 0;
    int32_t parameter_branch = 0;
    // Kept for every level that may be nested (entry L for level L).
    FixedArray<SavedLevelWords, kMaxReplayDepth> saved_level_words{};
    FixedArray<FixedArray<FixedText<6>, 3>, kMaxReplayDepth> level_parameter_words{};

    int32_t w_text_window_mark = 0;     // the W group marked the text window
    int32_t kept_text_window_mark = 0;  // a queued system file keeps the text window

    // Data file that took over the command input (commands after a data set).
    int32_t data_file_saved_next_unit = 0;
    int32_t data_file_saved_input_unit = 0;
};

extern EchoBlock echo_block;

// Replay level: next free Echo unit minus the base replay unit (0 = keyboard).
int32_t replay_level();

// Writes the log header (date and time from DATCHK).
void write_log_header();
// k >= 0 window line to the log; k <= 0 to the Echo file while recording.
void WRTEYW(int k);
// Corrects the logged U or E command line (mode 1 letter appended, 2 replaced by the
// file-name line, 3 step back to the last U line of the Echo file; not for the E group).
void CORRCO(int mode, int category);
// action 0 keeps the requested file name; > 0 moves a command typed as an answer into
// the pending command buffer; the answer word becomes 0.
void SAFIP(int action, int flag);
// Keeps the rest of the current line after the current statement.
void COMSAV(int32_t letter1, int32_t letter2);

// Lines of the log and the Echo file.
void write_log_line(std::string_view line);
void write_echo_line(std::string_view line);   // only while a recording is open

// Recording (called by the Echo recording command from the keyboard).
void start_echo_recording();
void stop_echo_recording();
// Writes the return command at the current place of the recorded Echo file and cuts the file
// there: its replay then ends on that line, not at the end of the file (message 302).
void end_echo_file();

// Starts a replay level; the command file is open on the next free Echo unit.
// integer_argument_1 > 0 becomes the replay level argument.
void start_replay_level(int32_t integer_argument_1);
// Ends the current command file (end of file: message 302 first).
void end_command_file(bool end_of_file);

}  // namespace gittron
