/*
 * Backs the command group handlers with shared checks, a call trace and the command lookup.
 * Nothing is cached: each check reads the reader, control and device blocks when called, so its
 * answer holds only until those words change. Of the two lookups, one writes the refusal message
 * itself and the other leaves reporting to its caller.
 */
#include "app/commands/group_services.hpp"

#include <utility>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/messages.hpp"
#include "analysis/parameter_changer.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(GroupWords, group_words);

namespace {
// The watcher of group calls (tests install one).
struct GroupCallWatch {
    GroupCallObserver observer;
};
GITTRON_BLOCK(GroupCallWatch, group_call_watch);
}  // namespace

void set_group_call_observer(GroupCallObserver o) { group_call_watch.observer = std::move(o); }

void note_group_call(std::string_view routine, int32_t code) {
    // An empty std::function throws when called, so this test is what lets untraced runs pass.
    if (group_call_watch.observer) group_call_watch.observer(routine, code);
}

bool selection_refused() {
    if (command_reader.hide_mark != 0 && stand_in_parameters.selection_switch == 0) {
        WRITS(kMessageModelLocked);
        return true;
    }
    return false;
}

bool replaying() { return control_block.current_input_unit != control_block.keyboard_unit; }

void keep_replay_error() {
    // A zero status leaves an earlier replay error standing; success here does not clear it.
    if (replaying() && control_block.status != 0) command_reader.replay_error_state = control_block.status;
}

bool file_device() { return device_table.output_class == 1; }

void change_parameter(int32_t code) {
    note_group_call("CHAPAR", code);
    CHAPAR(code);
}

void drop_typed_line_from_echo(int32_t extra_lines) {
    if (control_block.recording_flag == 0 || !line_was_typed()) return;
    // Runs extra_lines + 1 times: 0 backs up one record, 2 backs up three, a negative count none.
    for (int32_t i = 0; i <= extra_lines; ++i) backspace_unit(control_block.echo_record_unit);
}

}  // namespace gittron

#include "shell/command_table.hpp"

namespace gittron {

const CommandEntry* built_command(bool& known_but_unbuilt) {
    const CommandEntry* entry = find_command(command_reader.command_letters[1], command_reader.command_letters[2]);
    // Set on every path, so callers need not initialise it; an unknown command gives false.
    known_but_unbuilt = entry != nullptr && !entry->built;
    return entry != nullptr && entry->built ? entry : nullptr;
}

const CommandEntry* built_command_or_refuse() {
    const CommandEntry* entry = find_command(command_reader.command_letters[1], command_reader.command_letters[2]);
    if (entry == nullptr) {
        WRITS(kMessageLabelError);
        return nullptr;
    }
    if (!entry->built) {
        WRITS(kMessageNotPossible);
        return nullptr;
    }
    return entry;
}

}  // namespace gittron
