// An advisory lock on a lock file, held by this process for the rest of its run, so that a
// second process can tell that what the file guards (a folder) is taken. The lock is held by
// an open descriptor: it ends with the process however that ends, so a lock left by a killed
// process is free again, and its file is taken over by the next one (replaced by a file of
// its own when it may not write the one left, as when another user's program left it).
#pragma once

#include <string_view>

namespace gittron {

enum class FileLockResult { taken, held_elsewhere, failed };

struct FileLockOutcome {
    FileLockResult result = FileLockResult::failed;
    long holder = 0;  // held_elsewhere: the holding process, 0 when the file names no running one
    int error = 0;    // failed: the system's error number of making or opening the file
};

// Takes the lock of the file at `path` (created when missing) without waiting and writes this
// process's id into the file for whoever finds it taken. At most one lock is held: a second
// call releases the first.
FileLockOutcome hold_file_lock(std::string_view path);

// Removes the lock file and releases the lock (nothing when none is held). Also done when
// the process ends through exit.
void release_file_lock();

}  // namespace gittron
