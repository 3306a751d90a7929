/*
 * Writes the log and the Echo file, and starts and ends the levels of command files that are
 * replayed. Each level reads from its own unit, numbered upwards from the base replay unit;
 * start_replay_level stores the caller's Echo words in echo_block and end_command_file brings them
 * back, so the two must stay in step. Log and Echo lines go through write_log_line and
 * write_echo_line, which drop a line when the unit is closed. CORRCO rewrites lines already
 * written by stepping the units back, so it relies on the last record being the one it means.
 */
#include "common/panel_state.hpp"
#include "shell/log_echo.hpp"

#include <cstdlib>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/character_table.hpp"
#include "shell/command_reader.hpp"
#include "shell/command_table.hpp"
#include "shell/file_manager.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

GITTRON_BLOCK(EchoBlock, echo_block);

namespace {

// A text of blanks only gives an empty view, so such a line becomes an empty record instead of a
// row of blanks.
std::string_view trim_right(std::string_view s) {
    const auto p = s.find_last_not_of(' ');
    return p == std::string_view::npos ? std::string_view() : s.substr(0, p + 1);
}

// A negative flag also counts as recording here, while CORRCO tests for a flag above 0 before it
// touches the Echo file in modes 1 and 2.
bool recording() { return control_block.recording_flag != 0; }

// The file-name line of a category: (2X,A), for the Command category (2X,A,2X,3A6).
std::string file_name_line(int category) {
    // An empty result means an unknown category and nothing else: a valid one has at least the two
    // leading blanks and one column of the name. CORRCO relies on this to decide whether there is
    // a line to write.
    if (category < 1 || category > kCategoryCount) return {};
    const FixedText<kFileNameWidth>& name = file_name_block.full_names[category];
    // The length is raised to 1 so that a blank name still asks for the valid range 1 to 1, not 1
    // to 0.
    std::string line = "  " + std::string(name.slice(1, std::max(name.length(), 1)));
    if (category == kCommand) {
        line += "  ";
        for (int i = 1; i <= 3; ++i) line += std::string(file_name_block.echo_parameters[i].full());
    }
    return line;
}

int category_of_letter(int32_t letter) {
    switch (letter) {
        case 'I' - 'A' + 1: return kInpData;
        case 'X' - 'A' + 1: return kXtalDat;
        case 'O' - 'A' + 1: return kOutData;
        case 'C' - 'A' + 1: return kCommand;
        case 'P' - 'A' + 1: return kPrinter;
        case 'W' - 'A' + 1: return kWriting;
        case 'S' - 'A' + 1: return kSaveImg;
        case 'R' - 'A' + 1: return kRestImg;
        case 'E' - 'A' + 1: return kEcho;
        default: return 0;
    }
}

}  // namespace

// start_replay_level advances the next unit before it asks for the level, so the first command
// file runs at level 1 and a file called from it at level 2.
int32_t replay_level() { return control_block.next_replay_unit - command_reader.base_replay_unit; }

void write_log_line(std::string_view line) {
    const int32_t unit = control_block.log_unit;
    if (unit_is_open(unit)) write_record(unit, trim_right(line));
}

void write_echo_line(std::string_view line) {
    const int32_t unit = control_block.echo_record_unit;
    if (unit_is_open(unit)) write_record(unit, trim_right(line));
}

// DATCHK has to run first, as the date and time texts are read from keyboard_block. The leading #
// makes the line a comment for input_entry.
void write_log_header() {
    DATCHK();
    RecordWriter w;
    w.lit("# A GITTRON 99  log file;").x(10).lit("created at: ").a(8, keyboard_block.date_text.full()).x(2)
        .a(8, keyboard_block.time_text.full());
    write_log_line(w.str());
}

void WRTEYW(int k) {
    // The device number is clamped into the table, so a number of 0 or one beyond the last entry
    // still reads a real entry.
    const int32_t device = std::clamp(device_table.device_number, 1, kDeviceEntries);
    const DeviceEntry& entry = device_table.entry[device];
    RecordWriter w;
    w.lit("Y Window ").i(12, entry.x_limit).i(12, entry.y_limit).f(8, 3, stand_in_parameters.picture_left)
        .f(8, 3, stand_in_parameters.picture_right).f(8, 3, stand_in_parameters.picture_bottom)
        .f(8, 3, stand_in_parameters.picture_top);
    // A k of 0 passes both tests and writes to both files. The Echo half also needs the recording
    // flag, so start_echo_recording sets the flag before it calls this with -1.
    if (k >= 0) write_log_line(w.str());
    if (k <= 0 && recording()) write_echo_line(w.str());
}

void CORRCO(int mode, int category) {
    CommandReaderBlock& r = command_reader;
    // Only a command typed at the keyboard is corrected; lines that came from a command file leave
    // the log and the Echo file as they are.
    if (control_block.command_input_unit != control_block.keyboard_unit) return;
    const int32_t first = r.command_letters[1];
    if (first != 'U' - 'A' + 1 && first != 'E' - 'A' + 1) return;
    if (first == 'U' - 'A' + 1 && r.command_letters[2] == 'P' - 'A' + 1 && r.integer_arguments[1] == 2) return;
    const int32_t echo_unit = control_block.echo_record_unit;
    if (mode == 1) {
        // The remembered letter goes behind the typed command; the whole line is kept.
        const int32_t c = r.card_line.length();
        // Backspacing puts the unit in front of the command line just written, so the corrected
        // line replaces it. With "U" typed and the remembered letter I, the record becomes "U I".
        const char letter = upper_letter(r.command_letters[2]);
        std::string corrected(r.card_line.slice(1, c));
        corrected += ' ';
        corrected += letter;
        if (c + 1 <= kCardLineWidth) r.card_line.at(c + 1) = ' ';
        if (c + 2 <= kCardLineWidth) r.card_line.at(c + 2) = letter;
        backspace_unit(control_block.log_unit);
        write_log_line(corrected);
        if (control_block.recording_flag > 0) {
            backspace_unit(echo_unit);
            write_echo_line(corrected);
        }
        // A category of 0 or less asks for the one that belongs to the second command letter.
        if (category <= 0) category = category_of_letter(r.command_letters[2]);
    } else if (mode == 2) {
        if (stand_in_parameters.quoted_text_flag > 0) return;
        // The command line is stepped over backwards here and the file-name line below is written
        // in its place. Without a second letter nothing is taken back and the file-name line
        // follows the command.
        if (r.command_letters[2] != 0) {
            backspace_unit(control_block.log_unit);
            if (control_block.recording_flag > 0) backspace_unit(echo_unit);
        }
    } else if (mode == 3) {
        // The E group keeps its own line out of the recording, so the U line found by
        // stepping back would be an earlier command, and the lines after it are not its.
        if (first == 'E' - 'A' + 1) return;
        if (!recording() || !unit_is_open(echo_unit)) return;
        // Step back to the last U command line; it and what follows are replaced.
        for (int guard = 0; guard < 1000000; ++guard) {
            // Each turn goes back one record, reads it and goes back again, so the net move is one
            // record towards the start. When the U line is found the unit stands in front of it,
            // and the next write lands there.
            if (backspace_unit(echo_unit) != Io::ok) return;
            std::string line;
            if (read_record(echo_unit, line) != Io::ok) return;
            backspace_unit(echo_unit);
            const auto p = line.find_first_not_of(' ');
            if (p != std::string::npos && (line[p] == 'U' || line[p] == 'u')) return;
        }
        return;
    } else {
        return;
    }
    const std::string line = file_name_line(category);
    if (line.empty()) return;
    write_log_line(line);
    if (control_block.recording_flag > 0) write_echo_line(line);
}

// Any positive action works on an answer left by yes_no_answer, whose negative answer word is
// minus the length of the typed text and whose message_ints[2] is its first column. An answer in
// columns 3 to 8 gives -6, so columns 3 to 8 are moved.
void SAFIP(int action, int /*flag*/) {
    if (action < 0) return;
    if (action == 0) {
        file_name_block.command_line_word = file_name_block.requested_file_name;
    } else if (answer_word() < 0) {
        const int32_t length = std::min<int32_t>(-answer_word(), kCardLineWidth);
        const int32_t from = std::max(message_block.message_ints[2], 1);
        command_reader.pending_command.assign(file_name_block.requested_file_name.slice(from, from + length - 1));
        command_reader.pending_length = length;
        command_reader.menu_answer_flag = 1;
    }
    // The answer word is cleared for action 0 and above, so the same answer cannot be taken as a
    // command twice.
    answer_word() = 0;
}

// The rest starts at the scan column of the card line. Setting the scan column to 81 then marks
// the current line as used up, since columns run from 1 to 80.
void COMSAV(int32_t letter1, int32_t letter2) {
    CommandReaderBlock& r = command_reader;
    const int32_t scan = item_list.scan_column;
    // Nothing is left behind the statement, so the index 0 says that no rest is kept.
    if (scan > kCardLineWidth) {
        r.kept_rest_index = 0;
        item_list.scan_column = 81;
        return;
    }
    const int32_t resume = item_list.resume_mode;
    r.kept_rest_index = resume + 1;
    r.kept_rest_chain = r.repeat_chain;
    r.kept_rest.clear();
    int32_t column = 1;
    // The letters are put back in front so that the rest can be read as a command of its own.
    // Resume mode 1 keeps only the first letter and the rest begins in column 3; mode 2 keeps
    // both, in columns 1 and 3, and the rest begins in column 5; mode 0 blanks them all and the
    // rest begins in column 1.
    if (letter1 > 0) {
        r.kept_rest.at(1) = lower_letter(letter1);
        r.kept_rest.at(3) = lower_letter(letter2);
        column = 2 * resume + 1;
        // Columns behind the kept letters are blanked before the rest follows.
        r.kept_rest.at(2) = ' ';
        r.kept_rest.at(4) = ' ';
        for (int32_t c = column; c <= 4; ++c) r.kept_rest.at(c) = ' ';
        if (resume == 1) r.kept_rest.at(3) = ' ';
    }
    for (int32_t c = scan; c <= kCardLineWidth; ++c, ++column) r.kept_rest.at(column) = r.card_line.at(c);
    item_list.scan_column = 81;
}

// The order matters: the header is written before the recording flag is set, and the window line
// after it, because WRTEYW drops the Echo line while the flag is 0.
void start_echo_recording() {
    CommandReaderBlock& r = command_reader;
    MACH(10 + kEcho);
    // Without an open Echo unit, or with an error status or a replay error, the routine leaves
    // before the flag is set, so nothing is recorded.
    if (control_block.status != 0 || !unit_is_open(control_block.echo_record_unit) || r.replay_error_state != 0) {
        return;
    }
    // Each record reaches the file at once, as the log's do: a crash keeps the recording (a
    // new one under its name, one that replaces a file in the unfinished file beside it).
    set_unit_flush(control_block.echo_record_unit, true);
    DATCHK();
    RecordWriter w;
    w.lit("# A GITTRON 99 echo file;").x(10).lit("created at ").a(8, keyboard_block.date_text.full()).x(2)
        .a(8, keyboard_block.time_text.full());
    write_echo_line(w.str());
    // The panel's first groups are painted again once the recording has its header.
    hooks.SFREPA();
    control_block.recording_flag = 1;
    WRTEYW(-1);
    panel_state.system_echo_call_flag = 1;
    // end_command_file compares this with the next unit after it has counted back, so the queued
    // reset file ends without a timing message.
    echo_block.timing_suppress_unit = control_block.next_replay_unit;
    const std::string_view reset = "U C \"$reset 1\"";
    queue_command(reset);
    // The reset command is queued for this run and also written to the Echo file, so a later
    // replay starts with the same reset.
    write_echo_line(reset);
    park_kept_rest();
    // Tells start_replay_level not to call PCERS(0) for the queued file; end_command_file clears
    // the mark.
    echo_block.kept_text_window_mark = 1;
    WRITS(kMessageReloadInputFile);
}

void stop_echo_recording() {
    const int32_t unit = control_block.echo_record_unit;
    // The last record is taken back first, so the return command written by end_echo_file stands
    // in its place.
    backspace_unit(unit);
    end_echo_file();
    CLOSEF(unit);
    control_block.recording_flag = 0;
}

void end_echo_file() {
    const int32_t unit = control_block.echo_record_unit;
    if (!unit_is_open(unit)) return;
    // The name of the return command is looked up by its group and description rather than written
    // out here. The first match is used; if the table has none, the file is still cut at this
    // place.
    for (const CommandEntry& entry : command_table()) {
        if (entry.group == 'Y' && entry.description.starts_with("return")) {
            write_record(unit, entry.name);
            break;
        }
    }
    endfile_unit(unit);
}

// Takes the next free unit as input and advances the counter. With a base unit of 50, the first
// file reads unit 50 and the counter becomes 51, which is level 1; a nested file reads unit 51 at
// level 2.
void start_replay_level(int32_t integer_argument_1) {
    EchoBlock& e = echo_block;
    if (e.w_text_window_mark != 0) {
        hooks.TXTWDW(1);
    } else if (e.kept_text_window_mark == 0) {
        hooks.PCERS(0);
    }
    // While a mark is set, the extents saved earlier are kept, because end_command_file still
    // needs them to restore the picture.
    if (stand_in_parameters.window_adaptation_mark == 0) {
        e.saved_picture_extents[1] = stand_in_parameters.picture_right;
        e.saved_picture_extents[2] = stand_in_parameters.picture_top;
    }
    control_block.current_input_unit = control_block.next_replay_unit;
    control_block.next_replay_unit += 1;
    if (integer_argument_1 > 0) e.replay_level_argument = integer_argument_1;
    const int32_t level = replay_level();
    // The replay command refuses a level beyond the table, so every level's words are kept.
    if (level >= 1 && level <= kMaxReplayDepth) {
        for (int i = 1; i <= 3; ++i) e.level_parameter_words[level][i] = file_name_block.echo_parameters[i];
    }
    if (level >= 2 && level <= kMaxReplayDepth) {
        // The caller's words go into entry level - 1, where end_command_file looks once it has
        // counted back to the caller's level. Level 1 has no calling file, so nothing is saved for
        // it.
        e.saved_level_words[level - 1] = {e.device_skip, e.parameter_skip, e.device_branch, e.parameter_branch};
    }
    e.device_skip = e.parameter_skip = e.device_branch = e.parameter_branch = 0;
    // Only the outermost file starts the clock and takes the count of unwritten files; a nested
    // file would otherwise shorten the reported time.
    if (control_block.current_input_unit == command_reader.base_replay_unit) {
        TIMCHK(0);
        e.replay_start_time = control_block.clock;
        e.files_not_written_at_start = files_not_written();
        hooks.SFINTA(PanelStatus::busy);
    }
}

// Closes the file, goes back one unit and restores the caller's state. When the last level has
// ended, input returns to the keyboard and the outcome of the whole replay is shown.
void end_command_file(bool end_of_file) {
    EchoBlock& e = echo_block;
    CommandReaderBlock& r = command_reader;
    if (end_of_file) WRITS(kMessageReadOrFileError);
    if (control_block.current_input_unit != control_block.keyboard_unit) CLOSEF(control_block.current_input_unit);
    // A data set that took over the command input is not a replay level, so its saved units are
    // put back instead of counting down.
    if (control_block.current_input_unit == control_block.work_data_set_unit) {
        control_block.next_replay_unit = e.data_file_saved_next_unit;
        control_block.current_input_unit = e.data_file_saved_input_unit;
    } else {
        int32_t& mark = stand_in_parameters.window_adaptation_mark;
        // The mark is compared before the counter goes down, so it matches the level that is
        // ending. A negative mark is only cleared; a positive one also restores the right and top
        // extents.
        if (mark != 0 && mark == -control_block.next_replay_unit) {
            mark = 0;
        } else if (mark != 0 && mark == control_block.next_replay_unit) {
            mark = 0;
            stand_in_parameters.picture_right = e.saved_picture_extents[1];
            stand_in_parameters.picture_top = e.saved_picture_extents[2];
            hooks.CHAPAR(90);
        }
        control_block.next_replay_unit -= 1;
        control_block.current_input_unit -= 1;
        e.replay_level_argument = 0;
        panel_state.system_echo_call_flag = 0;
    }
    if (control_block.next_replay_unit <= r.base_replay_unit) {
        control_block.next_replay_unit = r.base_replay_unit;
        control_block.current_input_unit = control_block.keyboard_unit;
        r.replay_error_state = 0;
        TIMCHK(0);
        // The clock counts milliseconds, so a difference of 2500 is shown as 2.50 seconds.
        message_block.message_reals[1] = static_cast<float>(control_block.clock - e.replay_start_time) / 1000.0f;
        if (e.timing_suppress_unit != control_block.next_replay_unit) {
            if (files_not_written() != e.files_not_written_at_start) {
                // A file of the replay could not be written: the replay says so instead of
                // "Complete".
                show_timed_outcome("Failed", message_block.message_reals[1], "  (a file was not written)");
            } else {
                WRITS(kMessageComplete);
            }
            hooks.SFINTA(PanelStatus::idle);
        }
        // The suppression holds for one return to the keyboard, so the next replay reports its
        // time again.
        e.timing_suppress_unit = 0;
        if (e.no_clear_flag == 0) hooks.PCERS(1);
    }
    // input_entry and CORRCO test this unit to tell typed commands from replayed ones, so it must
    // follow the unit just restored.
    control_block.command_input_unit = control_block.current_input_unit;
    r.data_line_mode = e.saved_data_line_mode;
    r.kept_rest_index = std::abs(r.kept_rest_index);
    if (e.w_text_window_mark != 0) {
        hooks.TXTWDW(0);
        e.w_text_window_mark = 0;
    }
    e.kept_text_window_mark = 0;
    // The level is now the caller's. When level 2 ends this gives 1, and entry 1 holds the words
    // that were saved when level 2 began.
    const int32_t level = replay_level();
    if (level > 0 && level <= kMaxReplayDepth) {
        for (int i = 1; i <= 3; ++i) file_name_block.echo_parameters[i] = e.level_parameter_words[level][i];
        const SavedLevelWords& saved = e.saved_level_words[level];
        e.device_skip = saved.device_skip;
        e.parameter_skip = saved.parameter_skip;
        e.device_branch = saved.device_branch;
        e.parameter_branch = saved.parameter_branch;
    } else {
        e.device_skip = e.parameter_skip = e.device_branch = e.parameter_branch = 0;
    }
}

}  // namespace gittron
