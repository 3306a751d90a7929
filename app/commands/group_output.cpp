/*
 * Runs the command groups that show or arrange output: viewing files, help, screen and plot
 * control, listings and the text window. The second letter and the arguments come from the shared
 * command_reader block. The K, L and P groups ask built_command_or_refuse before their switch, so
 * a refused letter has already been answered when they return. A command that belongs to another
 * group is run by rewriting the letters in that block and calling the group. Redraw and repeat
 * sequences are only placed in the pending command, for the reader to run afterwards.
 */
#include "app/commands/group_output.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/device_layer.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/text_area.hpp"
#include "shell/command_reader.hpp"
#include "shell/command_table.hpp"
#include "shell/hooks.hpp"
#include "app/commands/echo_commands.hpp"
#include "app/commands/group_files.hpp"
#include "app/commands/group_parameters.hpp"
#include "shell/file_names.hpp"
#include "shell/file_viewer.hpp"
#include "analysis/manual_pages.hpp"
#include "analysis/model_listings.hpp"
#include "analysis/neighbour_listing.hpp"
#include "analysis/parameter_listing.hpp"
#include "analysis/parameter_changer.hpp"
#include "app/commands/group_services.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "platform/runtime_units.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

CommandReaderBlock& R() { return command_reader; }

constexpr int32_t code(char c) { return c - 'A' + 1; }

// Runs a command of another inline group in place of the current one.
void run_as(char group_letter, char letter, void (*group)()) {
    // The other group finds its command through these letters, so they must be set before the
    // call. They are not put back; code after the call must not rely on them.
    R().command_letters[1] = code(group_letter);
    R().command_letters[2] = code(letter);
    group();
}

// Runs the U group's command of the given letter (its common steps included).
void run_u_command(char letter) {
    R().command_letters[2] = code(letter);
    // Starting from kGroupDone means no special hand-over, so the line-end rule applies as for a
    // typed U command.
    int32_t result = kGroupDone;
    run_u_group(result);
    // The K and L groups return no result to the reader, so an unrecognised command has to be
    // answered here.
    if (result >= kGroupUnrecognised) WRITS(kMessageLabelError);
}

// K R: queue the redraw sequence.
void redraw_sequence() {
    CommandReaderBlock& r = R();
    if (file_device()) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    COMSAV(r.command_letters[1], r.command_letters[2]);
    queue_command(kRedrawSequence);
    // Counted from 1, column 18 is the second blank behind "X R", so the line becomes "Y C:S C 0
    // -1:X R !:S C 1000" and keeps its length of 28. A change to the sequence text must keep this
    // column and the length in step.
    if (r.command_variant_flag != 0) r.pending_command.at(18) = '!';
    r.pending_length = 28;
    group_words.k_repeat_mark = 1;
}

// K L: draw the last picture again.
void repeat_picture() {
    CommandReaderBlock& r = R();
    if (system_printer_selected()) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    if (file_device()) {
        note_group_call("INTEP", 5);
        INTEP(PictureControl::erase_current);
        return;
    }
    // The repeat line is the whole line of the last picture command, so it may hold this
    // command too: a repeat inside what a repeat runs would run for ever.
    if (r.repeat_chain != 0) {
        WRITS(kMessageNotPossible);
        return;
    }
    // Columns 1-70 still hold the repeat line of the last W or X picture.
    COMSAV(r.command_letters[1], r.command_letters[2]);
    r.repeat_queued = 1;
    const char* tail = ":S C 1000 ";
    // The ten characters of the tail fill columns 71 to 80 exactly, overwriting whatever the
    // repeat line held there.
    for (int32_t c = 71; c <= 80; ++c) r.pending_command.at(c) = tail[c - 71];
    r.pending_length = 80;
}

}  // namespace

void screen_switch() {
    CommandReaderBlock& r = R();
    if (r.argument_count > 0) {
        const int32_t i1 = r.integer_arguments[1];
        // The absolute value of INT32_MIN does not fit into 32 bits, so the largest value stands
        // in for it.
        const int32_t magnitude = i1 == INT32_MIN ? INT32_MAX : std::abs(i1);
        // Only a magnitude of 1 gives mode 1; 0, 2 and above give 0. An argument of 3 sets the
        // hold word as well, -3 does not.
        control_block.screen_mode_word = std::min(magnitude, 2) % 2;
        parameters.screen_hold_word = i1 > 2 ? 1 : 0;
        if (i1 < -1) echo_block.no_clear_flag = 1;
        if (magnitude == 1) hooks.SFINTA(PanelStatus::screen_mode_on);
        if (magnitude == 3) hooks.SFINTA(PanelStatus::screen_mode_held);
        // Only argument 1 goes on to clear the screen or start the plot file, as the command
        // without arguments does; -1 sets the same mode and stops here.
        if (i1 != 1) return;
    }
    // After an argument above 2 the hold stays on, and the command without arguments does nothing
    // until another argument resets it.
    if (parameters.screen_hold_word != 0) return;
    if (file_device()) {
        // A flag above 0 makes run_u_group take the quoted text as the requested file name, so it
        // must be set before the call.
        stand_in_parameters.quoted_text_flag = 10;
        control_block.file_question_state = 1;
        plot_file_from_screen_switch();
        return;
    }
    note_group_call("GRAFTM", 1);
    GRAFTM(GraphicsService::on);
    GRAFTM(GraphicsService::clear);
    GRAFTM(GraphicsService::off);
}

void run_e_group() {
    CommandReaderBlock& r = R();
    if (r.replay_error_state != 0) return;
    if (control_block.recording_flag != 0 && line_was_typed()) {
        drop_typed_line_from_echo();
        // The flag stays different from 0, so echo_recording still treats the Echo file as open.
        control_block.recording_flag = -1;
    }
    if (stand_in_parameters.quoted_text_flag > 0) file_name_block.requested_file_name = file_name_block.quoted_text;
    control_block.command_input_unit = control_block.current_input_unit;
    const int32_t i2 = r.integer_arguments[2];
    // The values differ from those of the U group: here 1 and 2 choose the keyboard, there 1 and
    // 3.
    if (i2 == 1 || i2 == 2) {
        control_block.command_input_unit = control_block.keyboard_unit;
    } else if (stand_in_parameters.window_adaptation_mark != 0) {
        control_block.command_input_unit = std::abs(stand_in_parameters.window_adaptation_mark) - 1;
    }
    if (r.command_letters[2] == 0) {
        // The U and E groups share this letter, so a bare E can view the file last named in a U
        // command. While nothing is remembered the letter stays 0 and ends in the label error
        // below.
        r.command_letters[2] = r.remembered_file_letter;
        stand_in_parameters.quoted_text_flag = 10;
        CORRCO(1, 0);
    }
    const int32_t second = r.command_letters[2];
    int category = 0;
    if (second == code('C')) {
        category = kCommand;
    } else if (second == code('I')) {
        if (r.integer_arguments[1] < 10) {
            // Ends reading from the work data set before the viewer gets the file. An argument of
            // 10 or more chooses the other category and leaves the unit open.
            close_unit(control_block.work_data_set_unit);
            category = kInpData;
        } else {
            category = kXtalDat;
        }
    } else if (second == code('W')) {
        category = kWriting;
    } else if (second == code('P')) {
        category = kPrinter;
    } else if (second == code('X')) {
        category = kXtalDat;
        // Only the sign of the argument counts here; a far-off one keeps it.
        const int64_t foreign = 10 * (static_cast<int64_t>(r.integer_arguments[1]) + 1);
        // Adding 1 before scaling turns 0 into 10, -1 into 0 and -2 into -10. The product is
        // formed in 64 bits: 300000000 gives 3000000010, which is then held to the 32-bit maximum.
        r.integer_arguments[1] = static_cast<int32_t>(std::clamp<int64_t>(foreign, INT32_MIN, INT32_MAX));
    } else {
        WRITS(kMessageLabelError);
        return;
    }
    const bool from_keyboard = control_block.command_input_unit == control_block.keyboard_unit;
    if (from_keyboard) hooks.SFINTA(PanelStatus::file_name_prompt);
    DETFIL(category);
    if (from_keyboard) hooks.SFINTA(PanelStatus::idle);
    // Without a usable name, SAFIP gets the chance to run what was typed in its place. The
    // remembered letter is set only after this point, so nothing has to be restored.
    if (file_name_block.name_outcome < 0 || answer_word() < 0) {
        int32_t moved = 0;
        SAFIP(1, moved);
        return;
    }
    if (line_was_typed() && second != code('X')) r.remembered_file_letter = second;
    file_viewer.category = category;
    note_group_call("SEDIT", 0);
    SEDIT(0);
}

void run_h_group() {
    CommandReaderBlock& r = R();
    drop_typed_line_from_echo();
    if (r.command_letters[2] == 0) {
        // The menu at the manual's front page.
        item_list.item_values[1] = -1000.05;
        note_group_call("MENU", 0);
        PCERS(0);
        MENU();
        PCERS(1);
    } else {
        PCERS(0);
        // Help can be asked for by two letters: the third item of the line supplies the second
        // one, and 0 stands for none.
        const int32_t letter2 = item_list.item_count > 2 ? first_letter_code(item_list.item_values[3]) : 0;
        note_group_call("HELP", r.command_letters[2]);
        HELP(r.command_letters[2], letter2);
        PCERS(1);
    }
    int32_t flag = 0;
    // A command typed at the menu or at a help page is picked up here and runs next.
    SAFIP(1, flag);
}

void run_k_group() {
    CommandReaderBlock& r = R();
    if (built_command_or_refuse() == nullptr) return;
    switch (r.command_letters[2]) {
        case code('A'):
            change_parameter(72);
            panel_changer_words.stale = 1;
            break;
        case code('B'):
            change_parameter(8);
            break;
        case code('C'):
            run_as('C', 'L', run_c_group);
            break;
        case code('O'):
            run_u_command('O');
            break;
        case code('S'):
            screen_switch();
            break;
        case code('X'):
            if (!file_device() || system_printer_selected()) {
                WRITS(kMessageInappropriateDevice);
                break;
            }
            // INTEP is told only which action to take, so the count has to be in the block before
            // the call.
            plot_file.erase_count = r.integer_arguments[1];  // how many pictures go
            note_group_call("INTEP", 4);
            INTEP(PictureControl::erase_last);
            break;
        case code('R'):
            redraw_sequence();
            break;
        case code('L'):
            repeat_picture();
            break;
        case code('Z'):
            // With the word at 0 the plot-file command finds colour 0 and queues no colour line.
            parameters.repeat_word = 0;
            break;
        default:
            WRITS(kMessageLabelError);
            break;
    }
}

void run_l_group() {
    CommandReaderBlock& r = R();
    const int32_t second = r.command_letters[2];
    const bool setting = second == code('E') || second == code('O');
    // Every listing starts at the top of a cleared text area: the picture under the lines
    // shown so far comes back first (not for the settings, nor for an empty search).
    const bool quiet = second == 0 || setting || second == code('L') || (second == code('S') && r.argument_count == 0);
    if (!quiet) PCERS(0);
    // The settings E and O stay in the Echo file, so a replay repeats them; the other commands of
    // the group are taken out again. L is quiet on the screen but does not count as a setting
    // here, so it is taken out too.
    if (!setting) drop_typed_line_from_echo(control_block.recorded_line_count);
    // Handled ahead of the table check, so F with arguments does not depend on how its entry is
    // marked.
    if (second == code('F') && r.argument_count > 0) {
        // With arguments: the data-card table that opens the manual.
        PCERS(0);
        HELP(-1, 0);
        PCERS(1);
        int32_t moved = 0;
        SAFIP(1, moved);
        return;
    }
    if (built_command_or_refuse() == nullptr) return;
    // A listing ends with the text area left as it stands (the picture comes back with the
    // next command that prepares it); a command typed at a page pause runs next.
    const auto listing_done = [&r](bool answer_may_be_command) {
        if (answer_may_be_command) {
            SAFIP(1, 0);
            // A set flag means that a typed command is waiting; the text area is then left to that
            // command and PCERS(1) is skipped.
            if (r.menu_answer_flag != 0) return;
        }
        PCERS(1);
    };
    switch (second) {
        case code('I'):
            run_u_command('I');
            break;
        case code('E'):
            // The argument works in reverse: 0 turns the mode to 1, and 1 turns it to 0.
            control_block.line_echo_mode = 1 - r.integer_arguments[1];
            break;
        case code('L'): {
            const int32_t n = r.integer_arguments[1];
            // Argument 0 gives pages of 20 lines and 35 gives 35, while a negative one gives a
            // length so large that in practice no page fills.
            parameters.page_length = n == 0 ? 20 : n < 0 ? 10000000 : n;
            break;
        }
        case code('A'):
        case code('B'): {
            int32_t listing = second == code('A') ? 2 : 3;
            LIST(listing);
            listing_done(true);
            break;
        }
        case code('F'):
        case code('R'):
        case code('V'):
        case code('D'):
        case code('T'): {
            int32_t listing = second == code('F') ? 5 : second == code('R') ? 7 : second == code('V') ? 8
                            : second == code('D') ? 6 : -6;
            LIST(listing);
            listing_done(true);
            break;
        }
        case code('P'):
        case code('Q'): {
            int32_t form = second == code('P') ? 0 : 1;
            LISTP(form);
            listing_done(true);
            break;
        }
        case code('N'):
        case code('M'):
            NEIGHB(second == code('N') ? 0 : 1);
            listing_done(true);
            break;
        case code('S'): {
            const int32_t n = r.integer_arguments[1];
            if (n == 0) break;
            if (n > 0) {
                // Partners and angles; a first argument above 1 leaves out the angles and pauses.
                r.integer_arguments[1] = n - 1;
                // Both forms of the argument are lowered together so that they agree: 3 becomes 2
                // in each.
                r.real_arguments[1] = static_cast<float>(n - 1);
                NEIGHB(3);
            } else {
                DRILL();
            }
            listing_done(true);
            break;
        }
        case code('C'): {
            // The colour ramp of main colour |n|; n = 0 the hue table.
            const int32_t n = std::clamp(r.integer_arguments[1], -99, 99);
            // The last digit 9 marks this kind of listing and the digits before it carry the
            // colour: 5 and -5 give 59, 0 gives 9, and the limit of 99 keeps the number at 999 or
            // below.
            int32_t listing = 10 * std::abs(n) + 9;
            LIST(listing);
            listing_done(false);
            break;
        }
        case code('G'):
            break;  // picking with the listing happened in the selection
        case code('O'):
            control_block.screen_output_level = r.integer_arguments[1];
            // The protocol switch changes only when a second argument is given; with one argument
            // it keeps its value.
            if (r.argument_count >= 2) control_block.protocol_switch = r.integer_arguments[2];
            break;
        default:
            WRITS(kMessageLabelError);
            break;
    }
}

void run_p_group() {
    CommandReaderBlock& r = R();
    if (r.command_letters[2] == 0) {
        // P alone opens the text window only while the text mode switch is 0; otherwise it does
        // nothing and gives no message.
        if (parameters.text_mode_switch == 0) TEXTWN();
        return;
    }
    if (built_command_or_refuse() == nullptr) return;
    switch (r.command_letters[2]) {
        case code('P'):
            // Flips the switch between 0 and 1 and takes no notice of arguments, so running the
            // command twice restores the former state.
            parameters.text_switch = 1 - parameters.text_switch;
            if (parameters.text_switch == 0) {
                TXOFF();
            } else {
                TXON();
            }
            break;
        case code('A'):
            break;
        case code('C'):
            TXTWDW(-1);
            break;
        default:
            WRITS(kMessageLabelError);
            break;
    }
}

}  // namespace gittron
