/*
 * Collects file failures where they happen and reports them later, when writing messages is
 * possible. The installed hook only stores entries; report_write_failures empties the list into
 * messages and standard error, while report_late_write_failures uses standard error alone. Files
 * refused outright skip the list and are reported at once. The count files_not_written grows on
 * both paths and is not reset by reporting.
 */
#include "shell/write_failures.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/messages.hpp"

namespace gittron {

GITTRON_BLOCK(WriteFailureBlock, write_failures);

namespace {

// Called by the run-time layer, inside the failing operation: only notes the failure.
void note_unit_failure(int unit, std::string_view path, UnitFailure what, int error) {
    WriteFailureBlock& f = write_failures;
    // Counted before the room test, so failures that find the list full are included. Overlong
    // lines are not counted.
    if (what == UnitFailure::write) f.files_not_written += 1;
    if (f.pending >= kKeptFailures) {
        f.dropped += 1;
        return;
    }
    // Entries are numbered from 1, so pending is both the count and the index of the newest entry.
    f.pending += 1;
    f.units[f.pending] = unit;
    f.read_stops[f.pending] = what == UnitFailure::overlong_lines ? 1 : 0;
    f.errors[f.pending] = error;
    f.names[f.pending].assign(path.substr(0, std::min<std::size_t>(path.size(), 164)));
}

// "name: reason" for the file field of messages 331 and 342.
std::string named_with_reason(std::string_view name, int error) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return std::string(name) + ": " + failure_reason(error);
}

void tell_standard_error_why(std::string_view what, std::string_view reason) {
    while (!what.empty() && what.back() == ' ') what.remove_suffix(1);
    // The lengths are passed explicitly because a string_view need not end in a zero byte.
    std::fprintf(stderr, "gittron: could not write %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(reason.size()), reason.data());
    std::fflush(stderr);
}

void tell_standard_error(std::string_view name, int error) {
    tell_standard_error_why(name, failure_reason(error));
}

}  // namespace

std::string failure_reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return "disk full";
        case EFBIG: return "file too large";
        case ENOENT:
        case ENOTDIR: return "no such folder";
        case EACCES:
        case EPERM: return "not allowed";
        case EROFS: return "read-only file system";
        case EISDIR: return "is a folder";
        case EEXIST: return "exists already";
        // Code 0 means no cause is known, and strerror would give a misleading text for it.
        case 0: return "write failed";
        default: return std::strerror(error);
    }
}

void report_unwritable_file(std::string_view name, int error) {
    write_failures.files_not_written += 1;
    show_file_message(kMessageCannotWrite, named_with_reason(name, error));
    tell_standard_error(name, error);
}

// Unlike report_file_refused's neighbour above, this writes no message, only standard error, and
// the caller words the reason itself.
void report_file_refused(std::string_view what, std::string_view reason) {
    write_failures.files_not_written += 1;
    tell_standard_error_why(what, reason);
}

void install_write_failure_reporting() { set_unit_failure_hook(&note_unit_failure); }

// Returns true only if a write failed. A list holding nothing but overlong lines is reported too,
// yet gives false.
bool report_write_failures() {
    WriteFailureBlock& f = write_failures;
    if (f.pending == 0 && f.dropped == 0) return false;
    // Taken out first: the messages below write to the log, which may fail as well.
    const int32_t count = f.pending;
    const int32_t dropped = f.dropped;
    const auto units = f.units;
    const auto read_stops = f.read_stops;
    const auto names = f.names;
    const auto errors = f.errors;
    // Failures noted while the messages go out start a new list at entry 1 and wait for the next
    // call; the loop works on the copies.
    f.pending = 0;
    f.dropped = 0;
    // Dropped entries kept no kind, so they count as write failures.
    bool write_failed = dropped > 0;
    for (int32_t i = 1; i <= count; ++i) {
        if (read_stops[i] != 0) {
            // An overlong line is told by the negated message number, with the bare name and no
            // reason, and does not go to standard error.
            show_file_message(-kMessageWriteError, names[i].view());
            continue;
        }
        show_file_message(kMessageWriteError, named_with_reason(names[i].view(), errors[i]));
        // Batch jobs see it on their error output too.
        tell_standard_error(names[i].view(), errors[i]);
        write_failed = true;
        const int32_t echo_unit = control_block.echo_record_unit;
        // Recording stops only if the failed unit is the one being recorded to and is still in its
        // failed state. Clearing the flag keeps a second entry for that unit from ending the
        // recording again.
        if (units[i] == echo_unit && control_block.recording_flag != 0 && unit_write_failed(echo_unit)) {
            // Nothing more can be recorded: the recording ends here.
            close_unit(echo_unit);
            control_block.recording_flag = 0;
            WRITS(kMessageRecordingStopped);
        }
    }
    if (dropped > 0) {
        show_file_message(kMessageWriteError, "(further files)");
        std::fprintf(stderr, "gittron: could not write further files\n");
    }
    std::fflush(stderr);
    return write_failed;
}

// Sends no messages, so reporting here adds nothing to the log. Overlong lines are discarded
// without a word.
void report_late_write_failures() {
    WriteFailureBlock& f = write_failures;
    for (int32_t i = 1; i <= f.pending; ++i) {
        if (f.read_stops[i] == 0) tell_standard_error(f.names[i].view(), f.errors[i]);
    }
    f.pending = 0;
    f.dropped = 0;
}

// Rests on the running count, so it still answers true after the reports have emptied the list.
bool any_write_failed() { return write_failures.files_not_written != 0; }

int32_t files_not_written() { return write_failures.files_not_written; }

}  // namespace gittron
