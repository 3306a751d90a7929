/*
 * Claims the user folder for one program by holding a lock on a file in it, and turns the outcome
 * into an enum value, a status word and messages. The folder is tested first, so the lock is tried
 * only where a folder exists. On failure, message_ints[1] is filled just before the message that
 * goes with it.
 */
#include "shell/user_folder_lock.hpp"

#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "platform/file_lock.hpp"
#include "shell/file_manager.hpp"
#include "shell/messages.hpp"

namespace gittron {

namespace {

// The user folder as the message names it: a blank user folder is the working folder.
std::string shown_folder() {
    const std::string folder(directory_table.folder(kUserFolder));
    if (!folder.empty()) return folder;
    std::error_code ec;
    const std::string working = std::filesystem::current_path(ec).string();
    // If the working folder cannot be read either, the message still gets a name, a dot and the
    // separator.
    return ec ? std::string(".") + kFolderSeparator : working + kFolderSeparator;
}

}  // namespace

UserFolderLock lock_user_folder() {
    status_word() = kStatusOk;
    const std::string folder(directory_table.folder(kUserFolder));
    std::error_code ec;
    // The error_code form does not throw: a folder that cannot be examined counts as missing, and
    // the status word stays kStatusOk.
    if (!std::filesystem::is_directory(folder.empty() ? std::string(".") : folder, ec)) return UserFolderLock::no_folder;
    const std::string name = fixed_file_name(kUserFolder, "lck");
    const FileLockOutcome outcome = hold_file_lock(name);
    switch (outcome.result) {
        case FileLockResult::taken:
            return UserFolderLock::held;
        case FileLockResult::held_elsewhere:
            // A holder number too large for the 32-bit message word is passed as 0.
            message_block.message_ints[1] =
                outcome.holder <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(outcome.holder) : 0;
            show_file_message(kMessageUserFolderInUse, shown_folder());
            status_word() = kStatusFailed;
            return UserFolderLock::in_use;
        case FileLockResult::failed:
            break;
    }
    file_name_block.requested_file_name = name;
    status_word() = kStatusFailed;
    WRITS(kMessageSystemFileNotCreated);
    message_block.message_ints[1] = outcome.error;
    show_file_message(kMessageLockFileNotMade, shown_folder());
    return UserFolderLock::not_made;
}

}  // namespace gittron
