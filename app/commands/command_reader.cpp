/*
 * Reads command lines and runs them until a quit command. READCO loops over take_line, which fills
 * the card line from a queued command, a kept rest, the data file or the current input unit, in
 * that order, and run_line, which works through the statements on it. For each statement
 * run_statement has the text split into items, turns the leading words into letter codes, has the
 * arguments decoded and calls dispatch, which hands over to the group of the first letter. The
 * After value tells the loop how to go on, and end_of_command resets the state of one statement
 * before the next. Nearly everything passes through the shared command_reader and item_list
 * blocks, so the order of these steps matters.
 */
#include "app/commands/command_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/manual_pages.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "common/selection_lists.hpp"
#include "devices/text_area.hpp"
#include "panel/page_memory.hpp"
#include "platform/runtime_units.hpp"
#include "analysis/selection.hpp"
#include "shell/character_table.hpp"
#include "app/commands/command_file_group.hpp"
#include "shell/command_table.hpp"
#include "app/commands/echo_commands.hpp"
#include "shell/graphics_window.hpp"
#include "app/commands/group_files.hpp"
#include "app/commands/group_output.hpp"
#include "app/commands/group_parameters.hpp"
#include "app/commands/group_pictures.hpp"
#include "app/commands/group_rotation.hpp"
#include "app/commands/group_view.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

// Slots are the letter codes A = 1 to Z = 26, with 27 and 28 for the two special signs. J, N and V
// have no constant and reach the default case of dispatch.
constexpr int32_t kSlotA = 1, kSlotB = 2, kSlotC = 3, kSlotD = 4, kSlotE = 5, kSlotF = 6, kSlotG = 7, kSlotH = 8,
                  kSlotI = 9, kSlotK = 11, kSlotL = 12, kSlotM = 13, kSlotO = 15, kSlotP = 16, kSlotQ = 17, kSlotR = 18, kSlotS = 19,
                  kSlotT = 20, kSlotU = 21, kSlotW = 23, kSlotX = 24, kSlotY = 25, kSlotZ = 26, kSlotComment = 27,
                  kSlotDollar = 28;

// What the reader does after a statement.
enum class After {
    end_of_command,  // end-of-command step, then the next statement or line
    next_line,       // take the next line at once
    quit,            // leave READCO
};

CommandReaderBlock& R() { return command_reader; }

// Queued lines do not count as file lines, so they are not written to the log with "% " and a
// failed decoding does not set the replay error.
bool from_command_file() { return R().line_source == kLineFromFile; }

// Separator classes packed behind an item: first, second, third.
void separators_of(int32_t type, int32_t& s1, int32_t& s2, int32_t& s3) {
    // Two decimal digits are used per class, the first lowest: 30215 splits into 15, 2 and 3. The
    // sign only tells words from numbers and is dropped.
    const int32_t code = std::abs(type);
    s1 = code % 100;
    s2 = (code / 100) % 100;
    s3 = code / 10000;
}

bool has_separator(int32_t type, int32_t s) {
    int32_t s1, s2, s3;
    separators_of(type, s1, s2, s3);
    // The second class counts only when no third one follows: 2005 has separators 5 and 20, but in
    // 32005 the 20 is not reported.
    return s1 == s || (s2 == s && s3 == 0);
}

// A command of a group that is not built yet: 316 when the table knows it, else 303.
void unbuilt_command() {
    const CommandEntry* entry = find_command(R().command_letters[1], R().command_letters[2]);
    WRITS(entry != nullptr ? kMessageNotPossible : kMessageLabelError);
}

After comment_slot() {
    CommandReaderBlock& r = R();
    // The sign given twice shows the text on the screen. It stays silent after a replay error, at
    // output level 3 and for tiles other than the first.
    if (r.command_letters[2] == 27 && r.replay_error_state == 0 && control_block.screen_output_level != 3 &&
        (panel_state.enhancement_factor == 0 || (panel_state.tile_column == 0 && panel_state.tile_row == 0))) {
        int32_t& level = control_block.screen_output_level;
        const int32_t saved = level;
        // Level 2 is lowered to 1 just for this line and put back afterwards, so the setting
        // survives.
        if (level == 2) level = 1;
        show_line(" " + std::string(r.card_line.slice(4, 78)));
        level = saved;
    }
    // The rest of the line is comment text, so no further statement is looked for on it.
    return After::next_line;
}

After quit_slot() {
    const int32_t second = R().command_letters[2];
    // A lone quit leaves the program loop only when typed; in a file or a queued line it does
    // nothing. With X as second letter it leaves from any source.
    if (second == 0) return R().line_source == kLineTyped ? After::quit : After::end_of_command;
    if (second == 'X' - 'A' + 1) return After::quit;
    WRITS(kMessageLabelError);
    return After::end_of_command;
}

// Calls the handler of one group. The result values are a small protocol: kGroupUnrecognised and
// above bring the label error, while some others ask for a follow-up by another group, which is
// why U and W call each other here.
After dispatch(int32_t slot) {
    CommandReaderBlock& r = R();
    // A code outside 1 to 28, such as 0 for a word without a usable letter, is treated as group A.
    if (slot < 1 || slot > 28) slot = 1;
    switch (slot) {
        case kSlotQ:
            return quit_slot();
        case kSlotComment:
            return comment_slot();
        case kSlotDollar:
            if (control_block.card_input_unit != control_block.work_data_set_unit) WRITS(kMessageLabelError);
            return After::end_of_command;
        case kSlotA: {
            int32_t result = kGroupDone;
            RDCO01(result);
            if (result == kGroupReadMore) {
                // Read more: "USE INPTF" with the append marker on its second word.
                const int32_t second_word = r.first_argument_index - 1;
                // The marker can be set only if the second word was really read in this statement;
                // with kept letters the item at that index would be a different one.
                if (r.kept_letter_count == 0 && second_word >= 1 && second_word <= item_list.item_count) {
                    item_list.item_types[second_word] = -kSepPlus;
                }
                r.command_letters[2] = 'I' - 'A' + 1;
                result = kGroupDone;
                // The new result falls through to the two checks below, so errors of the U group
                // are reported as if they came from here.
                run_u_group(result);
            }
            if (result >= kGroupUnrecognised) WRITS(kMessageLabelError);
            if (result == kGroupSelectionRefused) WRITS(kMessageModelLocked);
            return After::end_of_command;
        }
        case kSlotB: run_b_group(); return After::end_of_command;
        case kSlotC: run_c_group(); return After::end_of_command;
        case kSlotD: {
            int32_t result = kGroupDone;
            RDCO04(result);
            if (result != kGroupDone) WRITS(kMessageLabelError);
            return After::end_of_command;
        }
        case kSlotE: run_e_group(); return After::end_of_command;
        case kSlotF: run_f_group(); return After::end_of_command;
        case kSlotG: run_g_group(); return After::end_of_command;
        case kSlotH: run_h_group(); return After::end_of_command;
        case kSlotI: run_i_group(); return After::end_of_command;
        case kSlotK: run_k_group(); return After::end_of_command;
        case kSlotL: run_l_group(); return After::end_of_command;
        case kSlotM: run_m_group(); return After::end_of_command;
        case kSlotO: {
            int32_t result = kGroupDone;
            run_o_group(result);
            if (result >= kGroupUnrecognised) WRITS(kMessageLabelError);
            return After::end_of_command;
        }
        case kSlotP: run_p_group(); return After::end_of_command;
        case kSlotR: run_r_group(); return After::end_of_command;
        case kSlotS: run_s_group(); return After::end_of_command;
        case kSlotT: run_t_group(); return After::end_of_command;
        case kSlotU: {
            int32_t result = kGroupDone;
            run_u_group(result);
            if (result >= kGroupUnrecognised) WRITS(kMessageLabelError);
            // The U group has stored the title text but does not draw it; the W group is called
            // with a new request to do that.
            if (result == kGroupTitleTextSet) {
                result = kGroupDrawTitleText;
                RDCO23(result);
            }
            return After::end_of_command;
        }
        case kSlotW: {
            int32_t result = kGroupDone;
            RDCO23(result);
            // The other way round: the W group needs the text set first, so U runs in between and
            // W is entered a second time only if U reports success.
            if (result == kGroupSetTitleText) {
                run_u_group(result);
                if (result == kGroupTitleTextSet) {
                    result = kGroupDrawTitleText;
                    RDCO23(result);
                }
            }
            if (result >= kGroupUnrecognised) WRITS(kMessageLabelError);
            return After::end_of_command;
        }
        case kSlotX: {
            int32_t result = kGroupDone;
            RDCO24(result);
            if (result >= kGroupUnrecognised) WRITS(kMessageLabelError);
            return After::end_of_command;
        }
        case kSlotY: {
            int32_t result = kGroupDone;
            RDCO25(result);
            if (result >= kGroupUnrecognised) WRITS(kMessageLabelError);
            // The request to end the file is ignored for the keyboard, which has no file to close.
            if (result == kGroupEndCommandFile && control_block.current_input_unit != control_block.keyboard_unit) {
                // Copied before the file is closed, so that command_file_ended gets the state the
                // file ended with.
                const int32_t replay_error = r.replay_error_state;
                end_command_file(false);
                command_file_ended(replay_error);
                return After::next_line;
            }
            return After::end_of_command;
        }
        case kSlotZ: {
            // Starts at 0 so that a command USERZ does not take up ends in the label error.
            int32_t handled = 0;
            USERZ(r.command_letters[2], handled);
            if (handled == 0) WRITS(kMessageLabelError);
            return After::end_of_command;
        }
        default:
            if (!group_exists(slot)) {
                WRITS(kMessageLabelError);
            } else {
                unbuilt_command();
            }
            return After::end_of_command;
    }
}

// The end-of-command step; true when the next statement of the same line follows.
bool end_of_command() {
    CommandReaderBlock& r = R();
    remember_page_values(r.command_letters[1], r.command_letters[2]);
    // Hidden items carry negative codes for the length of one statement. Mark 1 restores atoms
    // only, 2 bonds only, and any other non-zero value both.
    if (r.hide_mark != 0) {
        if (r.hide_mark != 2) {
            for (int32_t i = 1; i <= atom_table.count(); ++i) {
                atom_table.element_code[i] = std::abs(atom_table.element_code[i]);
            }
        }
        if (r.hide_mark != 1) {
            for (int32_t i = 1; i <= std::min(bond_table.bond_count, kAtomLimit); ++i) {
                bond_table.bond_code[i] = std::abs(bond_table.bond_code[i]);
            }
        }
    }
    // Letters are dropped first and taken over from resume_mode only if the line goes on, so a
    // finished line leaves none behind.
    r.kept_letter_count = 0;
    r.menu_answer_flag = 0;
    control_block.recorded_line_count = 0;
    control_block.recording_flag = std::abs(control_block.recording_flag);
    if (item_list.scan_column > kCardLineWidth) return false;
    r.kept_letter_count = item_list.resume_mode;
    return true;
}

// One statement, tokenized from the scan column. Returns what follows.
After run_statement() {
    CommandReaderBlock& r = R();
    item_list.comma_statement_flag = 1;
    // Cleared before splitting, so that a quoted text from the statement before cannot pass for
    // one of this statement.
    stand_in_parameters.quoted_text_flag = 0;
    file_name_block.quoted_text.clear();
    INTPRT(0);
    item_list.comma_statement_flag = 0;
    const int32_t count = item_list.item_count;
    if (count == 0 && item_list.navigation_selector < 0) return After::next_line;
    // While a condition skips, only lines whose first word has code 25 (Y) are run, since they can
    // end the skip. Column 82 marks the line as used up.
    if ((echo_block.device_skip != 0 || echo_block.parameter_skip != 0) &&
        (count == 0 || first_letter_code(item_list.item_values[1]) != 25)) {
        item_list.scan_column = 82;
        return After::next_line;
    }
    if (control_block.line_echo_mode < 0 && from_command_file()) {
        write_log_line("% " + std::string(r.card_line.slice(1, 77)));
    }

    r.hide_mark = 0;
    r.hide_mark_copy = 0;
    r.selection_first = 1;
    r.selection_last = atom_table.atom_count;
    // Kept letters replace words: with none kept the arguments start at item 3, with one at item 2
    // and with both at item 1.
    r.first_argument_index = 3 - r.kept_letter_count;
    r.negated_word_flag = 0;

    // Menu: an empty statement, or one that starts with a number.
    if (count == 0 || (r.kept_letter_count == 0 && item_list.item_types[1] > 0)) {
        // A typed line that only opens the menu is taken back from the echo record by stepping
        // back one record.
        if (control_block.recording_flag != 0 && r.line_source == kLineTyped) {
            backspace_unit(control_block.echo_record_unit);
        }
        PCERS(0);
        MENU();
        PCERS(1);
        SAFIP(1, 0);
        return After::end_of_command;
    }

    // Command letters from the first two word items.
    const int32_t words = std::min(r.first_argument_index - 1, count);
    for (int32_t i = 1; i <= words; ++i) {
        const double value = item_list.item_values[i];
        // A negative word value means the word was negated; one such word is enough to turn a
        // condition round.
        if (value < 0.0) r.negated_word_flag = 1;
        // New words go behind the kept ones: with one letter kept, the first item becomes the
        // second command letter.
        r.word_codes[r.kept_letter_count + i] = first_letter_code(value);
        if (r.word_codes[1] == 27) continue;
        if (r.word_codes[1] == 28) {
            r.command_letters[1] = 28;
            return dispatch(kSlotDollar);
        }
        // A number where a command letter is due drops the whole line, as the statements behind it
        // could no longer be trusted to start in the right place.
        if (item_list.item_types[i] >= 0) {
            WRITS(kMessageLabelError);
            return After::next_line;
        }
    }

    // Old arguments must go, because handlers read fixed positions such as integer_arguments[1]
    // without first checking the count.
    r.real_arguments.fill(0.0f);
    r.integer_arguments.fill(0);
    r.argument_operators.fill(0);
    r.argument_count = 0;
    r.command_variant_flag = 0;
    const int32_t last_word = r.first_argument_index - 1;
    if (last_word >= 1 && last_word <= count && has_separator(item_list.item_types[last_word], kSepBang)) {
        r.command_variant_flag = 1;
    }
    r.extra_word_count = 0;

    r.command_letters[1] = r.word_codes[1];
    // With a single word there is no second letter, and 0 stands for that; a letter left from an
    // earlier command must not show through.
    r.command_letters[2] = r.first_argument_index - 1 > count ? 0 : r.word_codes[2];
    if (r.kept_letter_count == 2) r.command_letters[2] = r.word_codes[2];
    const int32_t first = r.command_letters[1];
    // Only 27 can arrive here, as 28 has already left from the loop above.
    if (first > 26) return dispatch(kSlotComment);

    const bool has_arguments = count >= r.first_argument_index;
    // A separator of class 20 on the last item has the arguments decoded even though none was
    // written.
    const bool asks = r.command_letters[2] != 0 && has_separator(item_list.item_types[count], 20);
    if (has_arguments || asks) {
        // Picking starts with an empty chain; the picking listing command lists it.
        picked_chain.length = 0;
        // The listing is switched on only for L G without arguments; every other command switches
        // it off.
        picked_chain.listing_switch = first == kSlotL && r.command_letters[2] == 'G' - 'A' + 1 && !has_arguments ? 1 : 0;
        // The H group is entered before decoding, so its handler finds the argument arrays still
        // empty.
        if (first == kSlotH) return dispatch(first);
        // Set to 0 so that a non-zero value after DECAST belongs to this statement. For a file
        // line it becomes the replay error.
        control_block.status = 0;
        DECAST(0);
        if (from_command_file() && control_block.status != 0) r.replay_error_state = control_block.status;
        // C with '!' goes on even when nothing was selected; for other commands an empty selection
        // ends the statement here.
        if (!(first == 3 && r.command_variant_flag != 0)) {
            if (r.no_selection_flag != 0) {
                // Words behind a file command's numbers are a selection, not a file name.
                if ((first == kSlotU || first == kSlotE) && stand_in_parameters.quoted_text_flag <= 0) {
                    WRITS(kMessageNameNotQuoted);
                }
                return After::end_of_command;
            }
            if (stand_in_parameters.selection_switch != 0) r.hide_mark_copy = r.hide_mark;
        }
    }
    return dispatch(first);
}

// Runs the statements of the card line; false when the quit command ran.
bool run_line() {
    CommandReaderBlock& r = R();
    item_list.scan_column = 1;
    item_list.letter_limit = 2;
    // Carried letters apply to the first statement of one line, so they are moved and cleared at
    // once.
    r.kept_letter_count = r.carried_letters;
    r.carried_letters = 0;
    for (;;) {
        const After after = run_statement();
        if (after == After::quit) return false;
        if (after == After::next_line) return true;
        if (!end_of_command()) return true;
    }
}

// Keyboard prompt before a typed line.
void prompt_for_line() {
    CommandReaderBlock& r = R();
    if (shell_words.text_area_switch != 0 && text_lines.text_restart_flag != 0) {
        WRITS(kMessageEmptyPrompt);
        return;
    }
    // A mark below 0.5 starts the prompt count afresh.
    if (text_lines.text_page_mark < 0.5f) {
        r.prompt_counter = 0;
        text_lines.text_page_mark = 1.0f;
    }
    r.prompt_counter += 1;
    // From the fourth prompt on, a line counter that moved by just one since the last prompt
    // brings the call to PCERS; other output in between prevents it.
    if (r.prompt_counter >= 4 && text_lines.line_counter == r.prompt_line_counter + 1) PCERS(0);
    r.prompt_line_counter = text_lines.line_counter;
    WRITS(kMessagePrompt);
}

// Takes the next line into the card line buffer; false when there is none this pass.
bool take_line() {
    CommandReaderBlock& r = R();
    // Queued commands come first, before a kept rest and before new input. The length is set to 0
    // once copied, so a command runs once.
    if (r.pending_length > 0) {
        r.card_line.clear();
        const int32_t n = std::min(r.pending_length, kCardLineWidth);
        for (int32_t c = 1; c <= n; ++c) r.card_line.at(c) = r.pending_command.at(c);
        r.pending_length = 0;
        r.line_source = kLineQueued;
        // A chain already under way keeps its unit, so a repeat inside a repeat does not move the
        // point where the chain ends.
        if (r.repeat_queued != 0 && r.repeat_chain == 0) r.repeat_chain = control_block.next_replay_unit;
        r.repeat_queued = 0;
        return true;
    }
    if (r.kept_rest_index > 0) {
        r.line_source = kLineQueued;
        r.repeat_chain = r.kept_rest_chain;
        if (r.kept_rest.length() <= kCardLineWidth) {
            r.card_line.assign(r.kept_rest.slice(1, kCardLineWidth));
            r.kept_rest_index = 0;
            return true;
        }
        // A rest that fills the whole line with its kept letters in front: the letters are
        // carried as kept letters, the rest itself becomes the line.
        const int32_t resume = std::clamp(r.kept_rest_index - 1, 0, 2);
        // The letters stand in every second column: with two to resume they are read from columns
        // 1 and 3, and the line itself starts at column 5.
        for (int32_t i = 1; i <= resume; ++i) {
            const CharInfo info = classify_character(r.kept_rest.at(2 * i - 1));
            r.word_codes[i] = info.kind == CharClass::letter ? info.code : 0;
        }
        r.carried_letters = resume;
        r.card_line.assign(r.kept_rest.slice(2 * resume + 1, kKeptRestWidth));
        r.kept_rest_index = 0;
        return true;
    }
    // Data lines are drawn right here and never reach run_line, so the result is false and READCO
    // asks again.
    if (r.data_line_mode != 0) return draw_next_data_line();
    const bool keyboard = control_block.current_input_unit == control_block.keyboard_unit;
    if (keyboard) prompt_for_line();
    WINFUN(WindowService::arm_sleeper);
    WRITS(kMessageReadCommandLine);
    WINFUN(WindowService::suspend_sleeper);
    r.line_source = keyboard ? kLineTyped : kLineFromFile;
    // A typed line, or a line of the command file where the repeat was given, ends its chain.
    if (keyboard || control_block.next_replay_unit <= r.repeat_chain) r.repeat_chain = 0;
    control_block.command_input_unit = control_block.current_input_unit;
    // A non-zero value in either word after the read ends the command file instead of giving a
    // line. The next pass then reads from whichever unit is current.
    if (!keyboard && (message_block.message_ints[3] != 0 || message_block.message_ints[4] != 0)) {
        const int32_t replay_error = r.replay_error_state;
        end_command_file(message_block.message_ints[3] != 0);
        command_file_ended(replay_error);
        return false;
    }
    if (control_block.line_echo_mode == 1) show_line(" " + std::string(r.card_line.slice(1, 77)));
    return true;
}

}  // namespace

// The next line of the Writing text file, drawn by the W group's text-line command.
// Lines ending in the continuation character go on in the next record (160 columns).
bool draw_next_data_line() {
    // Returns false on every path, because the record has been drawn, or the file has ended, and
    // no card line was filled.
    CommandReaderBlock& r = R();
    const int32_t unit = control_block.work_data_set_unit;
    r.title_buffer.clear();
    int32_t start = 1;
    for (;;) {
        std::string record;
        if (read_record(unit, record) != Io::ok) {
            r.data_line_mode = 0;
            echo_block.saved_data_line_mode = 0;
            TXTWDW(0);
            // Column 81 makes end_of_command see a used-up line, so it resets the statement state
            // and expects nothing more.
            item_list.scan_column = 81;
            end_of_command();
            return false;
        }
        // Each record fills up to 80 columns from start, cut off at the width of the title buffer;
        // short records are padded with blanks.
        const int32_t end = std::min(start + 79, kTitleWidth);
        for (int32_t c = start; c <= end; ++c) {
            const std::size_t i = static_cast<std::size_t>(c - start);
            r.title_buffer.at(c) = i < record.size() ? record[i] : ' ';
        }
        int32_t last = 0;
        for (int32_t c = end; c >= start && last == 0; --c) {
            if (r.title_buffer.at(c) != ' ') last = c;
        }
        if (last == 0 || r.title_buffer.at(last) != character_table.chars.at(kContinuationPosition) || end >= kTitleWidth) break;
        // The next record overwrites the continuation character: with that sign in column 70 it
        // fills columns 70 to 149.
        start = last;
    }
    // Mode 1 means the first line, which may use the position given with the command; later lines
    // fall to the other branch and get fixed arguments.
    if (r.data_line_mode == 1) {
        if (r.data_line_position_mode == 0) {
            // Without a position the file begins at the text position.
            r.integer_arguments[1] = -3;
            r.real_arguments[1] = -3.0f;
        } else {
            r.integer_arguments[3] = -1;
        }
    } else {
        r.integer_arguments[3] = 0;
        r.integer_arguments[1] = -3;
        r.real_arguments[1] = -3.0f;
        r.real_arguments[2] = 0.0f;
    }
    // Moves off 1 after the first line, so the given position is used once.
    r.data_line_mode += 1;
    // The command W T is put together by hand and dispatched without splitting any text, so all
    // the words and flags it reads must be set here.
    r.command_letters[1] = kSlotW;
    r.command_letters[2] = 'T' - 'A' + 1;
    stand_in_parameters.quoted_text_flag = 0;
    r.line_source = kLineQueued;
    item_list.scan_column = 81;
    dispatch(kSlotW);
    end_of_command();
    return false;
}

void READCO() {
    CommandReaderBlock& r = command_reader;
    // Notes the replay unit in use at entry, before any command can change it.
    r.base_replay_unit = control_block.next_replay_unit;
    r.pending_length = 0;
    r.kept_rest_index = 0;
    r.data_line_mode = 0;
    echo_block.saved_data_line_mode = 0;
    r.replay_error_state = 0;
    control_block.rotation_state = 0;
    r.remembered_file_letter = 9;
    r.kept_letter_count = 0;
    r.prompt_counter = 0;

    write_log_header();
    WRTEYW(1);

    // Builds the command U C with the single argument -10 as though it had been typed, and
    // dispatches it directly. Column 81 again keeps end_of_command from looking for more
    // statements.
    if (control_block.status == 0) {
        // The start-up command file is already open on the first Echo unit.
        r.real_arguments.fill(0.0f);
        r.integer_arguments.fill(0);
        r.real_arguments[1] = -10.0f;
        r.argument_count = 1;
        item_list.navigation_selector = -1;
        item_list.scan_column = 81;
        r.command_letters[1] = kSlotU;
        r.command_letters[2] = 'C' - 'A' + 1;
        r.line_source = kLineTyped;
        control_block.command_input_unit = control_block.keyboard_unit;
        if (dispatch(kSlotU) == After::quit) return;
        end_of_command();
    }

    for (;;) {
        // A false result is not an end: a data line was drawn or a command file was closed, and
        // the next pass tries the sources again. Only a quit from run_line leaves the loop.
        if (!take_line()) continue;
        if (!run_line()) return;
    }
}

}  // namespace gittron
