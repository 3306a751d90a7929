#include "shell/write_failures.hpp"

#include <cstdio>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/messages.hpp"

namespace gittron {

GITTRON_BLOCK(WriteFailureBlock, write_failures);

namespace {

// Called by the run-time layer, inside the failing operation: only notes the failure.
void note_unit_failure(int unit, std::string_view path, UnitFailure what) {
    WriteFailureBlock& f = write_failures;
    if (what == UnitFailure::write) f.any_write_failed = 1;
    if (f.pending >= kKeptFailures) {
        f.dropped += 1;
        return;
    }
    f.pending += 1;
    f.units[f.pending] = unit;
    f.read_stops[f.pending] = what == UnitFailure::overlong_lines ? 1 : 0;
    f.names[f.pending].assign(path.substr(0, std::min<std::size_t>(path.size(), 164)));
}

}  // namespace

void install_write_failure_reporting() { set_unit_failure_hook(&note_unit_failure); }

bool report_write_failures() {
    WriteFailureBlock& f = write_failures;
    if (f.pending == 0 && f.dropped == 0) return false;
    // Taken out first: the messages below write to the log, which may fail as well.
    const int32_t count = f.pending;
    const int32_t dropped = f.dropped;
    const auto units = f.units;
    const auto read_stops = f.read_stops;
    const auto names = f.names;
    f.pending = 0;
    f.dropped = 0;
    bool write_failed = dropped > 0;
    for (int32_t i = 1; i <= count; ++i) {
        show_file_message(read_stops[i] != 0 ? -kMessageWriteError : kMessageWriteError, names[i].view());
        if (read_stops[i] != 0) continue;
        // Batch jobs see it on their error output too.
        std::fprintf(stderr, "gittron: could not write %s\n", std::string(names[i].view()).c_str());
        write_failed = true;
        const int32_t echo_unit = control_block.echo_record_unit;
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

bool any_write_failed() { return write_failures.any_write_failed != 0; }

}  // namespace gittron
