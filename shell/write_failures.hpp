// Files that could not be written (a full disk, a device that takes nothing, a missing or
// read-only folder) and files whose reading stopped on endless lines. The run-time layer
// reports each failing unit once; report_write_failures() shows them at safe points (before
// the next command line, at the end of a picture, at the end of the run). A file that could
// not even be opened for writing is reported at once (report_unwritable_file). Each names
// the file and says why, in the window and on standard error, and a run in which a file
// could not be written ends with a non-zero exit status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kKeptFailures = 8;

struct WriteFailureBlock {
    int32_t pending = 0;           // failures kept and not yet shown (at most kKeptFailures)
    int32_t dropped = 0;           // failures beyond those kept, not yet shown
    FixedArray<int32_t, kKeptFailures> units{};
    FixedArray<int32_t, kKeptFailures> read_stops{};  // 1: reading stopped, 0: a write failed
    FixedArray<FixedText<164>, kKeptFailures> names{};
    FixedArray<int32_t, kKeptFailures> errors{};      // the system's error number of each
    int32_t files_not_written = 0;  // files that could not be written so far in the run
};

extern WriteFailureBlock write_failures;

// Lets the run-time layer report failing units to this block (done at start-up).
void install_write_failure_reporting();
// Shows every failure not shown yet (messages 331 and -331 with the file's name); a failed
// Echo recording is stopped and said so. True when a write failure was among them.
bool report_write_failures();
// After the last files were closed (the window and the log are gone): failures noted while
// they were closed go to standard error only.
void report_late_write_failures();
// A file could not be written during this run.
bool any_write_failed();
// How many files could not be written so far in this run (to see whether one failed since).
int32_t files_not_written();

// Why a file could not be written, in a few words ("disk full", "no such folder", ...).
std::string failure_reason(int error);
// A writer refused a file the user asked for, or could not finish it, for a reason it has
// shown already (a model that does not fit its cards, tiles that cannot be merged, a file
// that cannot be continued): counted as a file not written, so the run ends with a non-zero
// exit status, and said on standard error ("could not write <what>: <reason>").
void report_file_refused(std::string_view what, std::string_view reason);
// A file the user asked for could not be opened for writing (error: the system's error
// number): message 342 names it with the reason, standard error too, and the run ends
// with a non-zero exit status.
void report_unwritable_file(std::string_view name, int error);

}  // namespace gittron
