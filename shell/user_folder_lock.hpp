// One program at a time in a user folder: the fixed-name files there (the log, the card
// scratch, second scratch and conversion work files) stay open and are rewritten through a
// run, so a second program on the same folder would garble them.
#pragma once

namespace gittron {

enum class UserFolderLock {
    held,       // this program has the folder to itself until it ends
    no_folder,  // the user folder does not exist (the start-up file's open reports it)
    in_use,     // another program works in the folder: message 347, status word 1
    not_made,   // the lock file cannot be made: messages -301 and -347, status word 1
};

// Takes the user folder for this program through the lock file gtn99.lck in it, held until
// the program ends (a lock left by a killed program is taken over). Message 347 names the
// folder and the process that has it; -347 the folder where the lock file cannot be made,
// and why.
UserFolderLock lock_user_folder();

}  // namespace gittron
