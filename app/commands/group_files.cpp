/*
 * Sorts the U group's commands by their second letter, runs those for the selection switch, title,
 * font label and plot file, and passes the rest to RDCO21, which makes its own line-end check. The
 * result argument works both ways: the caller's hand-over code must be saved before it is
 * overwritten with kGroupDone. A hand-over from the text-line command goes to the title whatever
 * the second letter is. Letters, arguments and quoted text come from shared blocks, so a caller
 * inside the program has to set them first.
 */
#include "app/commands/group_files.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/plot_file_command.hpp"
#include "shell/command_reader.hpp"
#include "app/commands/echo_commands.hpp"
#include "shell/file_categories.hpp"
#include "shell/file_manager.hpp"
#include "app/commands/group_services.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

CommandReaderBlock& R() { return command_reader; }

constexpr int32_t code(char c) { return c - 'A' + 1; }

// A U command must end its line and cannot follow a data set.
bool not_last_statement() {
    // A scan column from 2 to 80 counts as a line with more to come: 40 refuses the command, 1 or
    // 81 lets it run.
    return control_block.current_input_unit == control_block.work_data_set_unit ||
           (item_list.scan_column >= 2 && item_list.scan_column <= 80);
}

void set_command_input_unit() {
    control_block.command_input_unit = control_block.current_input_unit;
    const int32_t i2 = R().integer_arguments[2];
    if (i2 == 1 || i2 == 3) {
        control_block.command_input_unit = control_block.keyboard_unit;
    } else if (stand_in_parameters.window_adaptation_mark != 0) {
        control_block.command_input_unit = std::abs(stand_in_parameters.window_adaptation_mark) - 1;
    }
}

bool plus_behind_second_word() {
    // The item just before the first argument is the separator behind the second word. The range
    // check keeps the look-up inside the items of this line.
    const int32_t i = R().first_argument_index - 1;
    return R().kept_letter_count == 0 && i >= 1 && i <= item_list.item_count && item_list.item_types[i] == -kSepPlus;
}

// U T: the title text (set or, with '+', appended).
void title_text(int32_t& result) {
    CommandReaderBlock& r = R();
    if (!plus_behind_second_word()) parameters.title_length = 0;
    // A full title ends the command here, with no prompt and no message.
    if (parameters.title_length >= kTitleWidth) return;
    parameters.title_length = std::max(parameters.title_length, 0);
    if (parameters.title_length == 0) r.title_buffer.clear();
    if (stand_in_parameters.quoted_text_flag <= 0) {
        WRITS(kMessageAskTextLine);
        WRITS(kMessageReadAnswer);
    }
    // Columns count from 1: with 12 characters present, appending starts at column 13. Text that
    // would pass kTitleWidth is cut off.
    const int32_t start = parameters.title_length + 1;
    const FixedText<kFileNameWidth>& text = file_name_block.quoted_text;
    for (int32_t c = start, i = 1; c <= kTitleWidth && i <= kFileNameWidth; ++c, ++i) r.title_buffer.at(c) = text.at(i);
    parameters.title_length = r.title_buffer.length();
    if (r.command_letters[1] == code('W')) result = kGroupTitleTextSet;
}

// U F: the font label.
void font_label() {
    if (stand_in_parameters.quoted_text_flag > 0) {
        group_words.font_label.assign(file_name_block.quoted_text.slice(1, 6));
        return;
    }
    WRITS(kMessageEnterFontLabel);
    WRITS(kMessageReadLabel);
    group_words.font_label = file_name_block.label_text;
}

// U P: plot file and printer. hand_over -12 comes from the K group's screen switch.
void plot_file(int32_t hand_over) {
    CommandReaderBlock& r = R();
    const int32_t argument = r.integer_arguments[1];
    if (argument < 0) {
        MACH(argument < -100 ? -25 : 20 + kPrinter);
        return;
    }
    note_group_call("plot_file_command", argument);
    plot_file_command(argument);
    if (argument != 0 || hand_over != kGroupPlotFileFromScreenSwitch || !file_device() || device_table.palette_class != 2) return;
    const int32_t word = parameters.repeat_word;
    // The word is packed as device * 1000000 + b * 1000 + a. For 12007045 this gives a = 45, b = 7
    // and device 12, and the line starts "S C   45   7". Nothing is queued when a is 0 or another
    // device is selected by now.
    const int32_t a = word % 1000;
    const int32_t b = (word / 1000) % 1000;
    if (!selected_device_is(word / 1000000) || a == 0) return;
    COMSAV(r.command_letters[1], r.command_letters[2]);
    char line[64];
    std::snprintf(line, sizeof line, "S C %4d%4d: X R ! : S C -1", static_cast<int>(a), static_cast<int>(b));
    queue_command(line);
    r.pending_length = kRepeatColourLineLength;
}

}  // namespace

// run_u_group reads letter and argument from the shared block, so both are set as if the command
// had been typed. The caller's second letter is lost.
void plot_file_from_screen_switch() {
    R().integer_arguments[1] = 0;
    R().command_letters[2] = code('P');
    int32_t result = kGroupPlotFileFromScreenSwitch;
    run_u_group(result);
}

void run_u_group(int32_t& result) {
    CommandReaderBlock& r = R();
    const int32_t hand_over = result;
    result = kGroupDone;
    const int32_t second = r.command_letters[2];
    if (hand_over == kGroupSetTitleText) {
        title_text(result);
        return;
    }
    if (second == code('M')) {
        // Argument 0 sets the switch to 1, and argument 1 sets it to 0, the value at which
        // run_c_group answers that the model is locked.
        stand_in_parameters.selection_switch = 1 - r.integer_arguments[1];
        return;
    }
    // Unlike F and P, the title command is not held to the line-end rule.
    if (second == code('T')) {
        set_command_input_unit();
        title_text(result);
        return;
    }
    if (second == code('F') || second == code('P')) {
        if (hand_over != kGroupPlotFileFromScreenSwitch && not_last_statement()) {
            result = kGroupUnrecognised;
            return;
        }
        set_command_input_unit();
        if (second == code('F')) {
            font_label();
            return;
        }
        if (stand_in_parameters.quoted_text_flag > 0) file_name_block.requested_file_name = file_name_block.quoted_text;
        plot_file(hand_over);
        return;
    }
    RDCO21(result);
}

}  // namespace gittron
