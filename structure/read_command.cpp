#include "structure/read_command.hpp"

#include <algorithm>
#include <cstdint>

#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/hooks.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "structure/dataset_reader.hpp"

namespace gittron {

namespace {

constexpr int32_t kLastForeignFormat = 6;  // "Use Xtaldataf" 0 to 6: SHELX atoms ... CIF
constexpr int32_t kLargestReadCode = 999;  // "USE INPTF": format, mode and continuation digits

// A read code that names no format is refused before any file is opened.
void refuse_read_code(int message, int32_t previous_letter) {
    WRITS(message);
    command_reader.remembered_file_letter = previous_letter;
    status_word() = 1;
    if (replay_level() > 0) command_reader.replay_error_state = status_word();
}

}  // namespace

void read_structure_command(int32_t second_letter, int32_t previous_letter) {
    CommandReaderBlock& r = command_reader;
    int64_t code = r.integer_arguments[1];
    if (second_letter == letter_code('X')) {
        if (code > kLastForeignFormat) {
            refuse_read_code(kMessageReadCodeRefused, previous_letter);
            return;
        }
        code = code < 0 ? code - 10 : 10 * (code + 1);
    } else if (code > kLargestReadCode) {
        refuse_read_code(-kMessageReadCodeRefused, previous_letter);
        return;
    }
    // The file-name step reads the read code from the command's first argument: the format
    // row of a foreign file's prefix and extension is the one its format digit names.
    const int32_t argument = static_cast<int32_t>(std::clamp<int64_t>(code, INT32_MIN, INT32_MAX));
    r.integer_arguments[1] = argument;
    if (argument < 0) {
        if (argument < -10) {
            // The XtalDat report and setting: format row |argument + 10|.
            r.integer_arguments[1] = argument + 10;
            MACH(20 + kXtalDat);
        } else {
            MACH(20 + kInpData);
        }
        return;
    }
    // '+' behind the second command word appends the data set.
    const int32_t second_word = r.first_argument_index - 1;
    const int32_t append = (r.kept_letter_count == 0 && second_word >= 1 && second_word <= item_list.item_count &&
                            item_list.item_types[second_word] == -kSepPlus)
                               ? 1
                               : 0;
    control_block.card_input_unit = control_block.work_data_set_unit;
    const bool replaying = replay_level() > 0;
    if (r.integer_arguments[2] >= 0) {
        if ((argument % 100) / 10 != 0) {
            // The converter writes its cards into the program's own work file and reads
            // them from there: no data-set name is asked, and nothing asks before that
            // scratch file is overwritten.
            MACH(10 + kXtalDat);
            if (status_word() != 0) {
                r.remembered_file_letter = previous_letter;
                return;
            }
            // As for every open of the work data-set unit, an output data set is closed.
            CLOSEF(control_block.output_data_set_unit);
        } else {
            MACH(10 + kInpData);
        }
        if (status_word() != 0) {
            r.remembered_file_letter = previous_letter;
            if (replaying) r.replay_error_state = status_word();
            return;
        }
        if (r.replay_error_state != 0 && argument != 5) return;
    }
    COMSAV(-1, 0);
    hooks.PCERS(0);
    const int32_t kept = r.kept_rest_index;
    const FixedText<kKeptRestWidth> kept_rest = r.kept_rest;
    int32_t call_code = 10 * argument + append;
    READPD(call_code);
    r.kept_rest_index = kept;
    r.kept_rest = kept_rest;
    hooks.PCERS(1);
    if (reader_state.keep_position_flag != 0) {
        // The rest of the data file is read as command lines; its end returns here.
        echo_block.data_file_saved_next_unit = control_block.next_replay_unit;
        echo_block.data_file_saved_input_unit = control_block.current_input_unit;
        control_block.current_input_unit = control_block.work_data_set_unit;
    }
}

}  // namespace gittron
