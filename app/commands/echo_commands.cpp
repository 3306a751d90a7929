/*
 * Carries out the file commands of the U group that run_u_group passes on. RDCO21 checks the line
 * end, settles the unit that counts as the source of the command, fills in a missing second letter
 * and then calls one routine per letter. State passes through shared blocks, so these steps must
 * come before the dispatch. The remembered file letter is changed before the routine runs, which
 * is why routines that can fail also receive the previous letter and put it back. They write their
 * own messages, while an unknown letter is reported through the result.
 */
#include "app/commands/echo_commands.hpp"

#include <cmath>
#include <cstdlib>

#include "app/commands/group_rotation.hpp"
#include "app/commands/output_data_set.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "devices/plot_file_state.hpp"
#include "common/file_name_block.hpp"
#include "devices/raster/merge.hpp"
#include "devices/raster/raster_commands.hpp"
#include "shell/command_reader.hpp"
#include "shell/command_table.hpp"
#include "shell/file_categories.hpp"
#include "shell/file_manager.hpp"
#include "shell/hooks.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/read_command.hpp"

namespace gittron {

static_assert(kFirstTileUnit >= kReplayUnitsEnd, "the deepest replay level must not take a tile file's unit");

namespace {

// Letters are held as numbers from 1 for A to 26 for Z, so 'C' is 3, and 0 stays free for "no
// letter given". Capitals only.
constexpr int32_t letter(char c) { return c - 'A' + 1; }

// "Use Commf": replay a command file.
void replay_command_file(int32_t previous_letter) {
    CommandReaderBlock& r = command_reader;
    if (r.integer_arguments[1] < 0) {
        MACH(20 + kCommand);
        return;
    }
    echo_block.no_clear_flag = 0;
    // True when this command was itself read from a file. Only then is the replay error state set
    // below, so a failed name at the keyboard leaves that state alone.
    const bool replaying = control_block.current_input_unit != control_block.keyboard_unit;
    if (r.real_arguments[1] > -9.9f) {
        // Each level reads on a unit of its own; a command file that calls itself stops here.
        if (replay_level() >= kMaxReplayDepth) {
            WRITS(kMessageNestingTooDeep);
            if (replaying) r.replay_error_state = 1;
            r.remembered_file_letter = previous_letter;
            return;
        }
        // The outcome of MACH is read from this word, so a value left by an earlier command would
        // look like a failed opening.
        control_block.status = 0;
        MACH(10 + kCommand);
        if (panel_state.system_echo_call_flag < 2) panel_state.system_echo_call_flag = 0;
        if (control_block.status != 0) {
            if (control_block.status == kStatusCommandTyped) {
                SAFIP(1, 0);  // the command typed in place of the name runs next
            } else if (replaying && r.integer_arguments[2] != 0) {
                // Within a replay a failed opening counts as an error only when the second
                // argument is not 0; with 0 the command is dropped and the error state stays as it
                // was.
                r.replay_error_state = control_block.status;
            }
            // RDCO21 has already stored C as the remembered letter; a file that did not open must
            // not become what a bare U repeats.
            r.remembered_file_letter = previous_letter;
            // The step file of a stepped rotation that cannot be opened ends the stepping.
            if (r.line_source == kLineQueued && control_block.rotation_state != 0) command_file_ended(1);
            return;
        }
    }
    if (r.replay_error_state != 0) return;
    start_replay_level(r.integer_arguments[1]);
}

// Echo recording: 0 starts, other arguments stop, negative reports the name.
void echo_recording() {
    CommandReaderBlock& r = command_reader;
    if (r.integer_arguments[1] < 0) {
        MACH(20 + kEcho);
        return;
    }
    // The test is on the command input unit, not the current one: a command read from a file still
    // passes when its second argument is 1 or 3, because RDCO21 then names the keyboard.
    if (control_block.command_input_unit != control_block.keyboard_unit) {
        WRITS(kMessageNotPossible);
        return;
    }
    if (r.integer_arguments[1] == 0) {
        if (control_block.recording_flag != 0) {
            WRITS(kMessageEchoFileAlreadyOpen);
            return;
        }
        start_echo_recording();
    } else {
        if (control_block.recording_flag == 0) {
            WRITS(kMessageNoEchoFileOpen);
            return;
        }
        stop_echo_recording();
    }
}

// The Writing text file: its lines are drawn one by one as texts by the command reader.
void writing_file(int32_t previous_letter) {
    CommandReaderBlock& r = command_reader;
    if (device_table.output_class == 1 && r.argument_count == 0 && plot_file.mark_count == 0) {
        WRITS(kMessageNotPossible);
        r.remembered_file_letter = previous_letter;
        return;
    }
    if (r.integer_arguments[1] < 0) {
        MACH(20 + kWriting);
        return;
    }
    control_block.status = 0;
    MACH(10 + kWriting);
    if (control_block.status != 0) {
        r.remembered_file_letter = previous_letter;
        return;
    }
    if (r.replay_error_state != 0) return;
    COMSAV(-1, 0);
    r.data_line_mode = 1;
    // Values within 0.001 of zero count as no position: arguments 0 and 0 give mode 0 and tell the
    // panel that the command waits, while 12.5 and 0 give mode 2.
    const bool positioned = std::fabs(r.real_arguments[1]) > 0.001f || std::fabs(r.real_arguments[2]) > 0.001f;
    r.data_line_position_mode = positioned ? 2 : 0;
    if (!positioned) hooks.SFINTA(PanelStatus::command_waits);
}

}  // namespace

void RDCO21(int32_t& result) {
    CommandReaderBlock& r = command_reader;
    result = kGroupDone;
    // A U command must be the last statement of its line.
    if (control_block.current_input_unit == control_block.work_data_set_unit ||
        (item_list.scan_column >= 2 && item_list.scan_column <= 80)) {
        result = kGroupUnrecognised;
        return;
    }
    control_block.command_input_unit = control_block.current_input_unit;
    const int32_t i2 = r.integer_arguments[2];
    if (i2 == 1 || i2 == 3) {
        control_block.command_input_unit = control_block.keyboard_unit;
    } else if (stand_in_parameters.window_adaptation_mark != 0) {
        // The mark holds a unit number plus one, with the sign ignored, so that 0 can mean none: 6
        // and -6 both give unit 5. A second argument of 1 or 3 takes precedence.
        control_block.command_input_unit = std::abs(stand_in_parameters.window_adaptation_mark) - 1;
    }
    const bool from_keyboard = control_block.command_input_unit == control_block.keyboard_unit;
    // Must stay ahead of the bare U branch: that branch sets the flag to 10, which would pass this
    // test too and copy a text that was not quoted on this line.
    if (stand_in_parameters.quoted_text_flag > 0) file_name_block.requested_file_name = file_name_block.quoted_text;
    if (r.command_letters[2] == 0) {
        if (!from_keyboard) {
            result = kGroupUnrecognised;
            return;
        }
        r.command_letters[2] = r.remembered_file_letter;
        stand_in_parameters.quoted_text_flag = 10;
        CORRCO(1, 0);
    }
    const int32_t second = r.command_letters[2];
    const int32_t previous_letter = r.remembered_file_letter;
    const bool typed = from_keyboard && echo_block.saved_data_line_mode == 0 && panel_state.system_echo_call_flag <= 0;
    // What a bare U repeats changes only through commands typed at the keyboard, except that C is
    // also stored while the system echo flag is negative. E, S, R, O and X are not stored here.
    if ((typed || (panel_state.system_echo_call_flag < 0 && second == letter('C'))) &&
        (second == letter('I') || second == letter('W') || second == letter('C'))) {
        r.remembered_file_letter = second;
    }
    if (second == letter('C')) {
        replay_command_file(previous_letter);
    } else if (second == letter('E')) {
        echo_recording();
    } else if (second == letter('I') || second == letter('X')) {
        read_structure_command(second, previous_letter);
    } else if (second == letter('S')) {
        save_picture_command(r.integer_arguments[1]);
    } else if (second == letter('R')) {
        restore_picture_command(r.integer_arguments[1]);
    } else if (second == letter('W')) {
        writing_file(previous_letter);
    } else if (second == letter('O')) {
        output_data_set_command();
    } else if (find_command(letter('U'), second) != nullptr) {
        WRITS(kMessageNotPossible);  // the other file commands are not built yet
        r.remembered_file_letter = previous_letter;
    } else {
        r.remembered_file_letter = previous_letter;
        result = kGroupUnrecognised;
    }
}

}  // namespace gittron
