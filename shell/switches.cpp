/*
 * Turns the command-line words into start settings and completes the table of folders the program
 * works with. ARGCHK puts one word at a time into the shared word buffer and has SETSYS(0) act on
 * it; SETSYS(1) then fills a blank system folder and derives the data and command subfolders.
 * Refusals travel through the shared status word, which ARGCHK resets before a word and collects
 * afterwards. enter_user_folder needs the completed table, so it belongs after ARGCHK, and it
 * changes the working folder of the whole process.
 */
#include "shell/switches.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/build_paths.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "platform/system_services.hpp"

namespace gittron {

namespace {

constexpr int kSwitchWords = 10;
constexpr int kWordWidth = 80;   // a command-line word as the buffer holds it
// Cap applied while digits are still being read, so a long digit string cannot overflow the
// running value.
constexpr int32_t kNoLimit = 1000000;

// The folder of the installed system files, or the source tree's data folder when the
// program runs from its build tree. Always ends with the separator.
std::string default_system_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two levels up from the program: /opt/g/bin/prog gives /opt/g/share/gittron. If the link
        // cannot be read or that folder does not exist, the source tree's folder is used.
        const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "gittron";
        if (std::filesystem::is_directory(installed, ec)) return installed.string() + kFolderSeparator;
    }
    return std::string(GITTRON_SOURCE_DATA) + kFolderSeparator;
}

// The first letter of `what` picks the limit printed: 'U' gives kLongestFolder, any other letter
// kFolderWidth, so the wording passed in matters. The status word is left failed for ARGCHK to
// collect.
void refuse(const char* what, std::string_view text) {
    std::fprintf(stderr, "*** %s does not fit (at most %d characters): %.*s\n", what,
                 what[0] == 'U' ? kLongestFolder : kFolderWidth, static_cast<int>(text.size()), text.data());
    status_word() = kStatusFailed;
}

// Rows 3 and 4: the user folder's data and command-file subfolders ("./dat/" and "./gtm/"
// while the user folder is blank).
void complete_subfolders() {
    DirectoryTable& dirs = directory_table;
    std::string user(dirs.folder(kUserFolder));
    if (user.empty()) user = std::string(".") + kFolderSeparator;
    const char separator = user.back();
    dirs.rows[kDataFolder] = user + "dat" + separator;
    dirs.rows[kCommandFolder] = user + "gtm" + separator;
    // Three letters and a separator make the 4: "./" has length 2, "./dat/" has 6.
    dirs.lengths[kDataFolder] = static_cast<int32_t>(user.size()) + 4;
    dirs.lengths[kCommandFolder] = static_cast<int32_t>(user.size()) + 4;
}

// The folder as an absolute path with its trailing separator.
std::string absolute_folder(std::string_view folder) {
    std::error_code ec;
    std::string text = std::filesystem::absolute(std::filesystem::path(std::string(folder)), ec).lexically_normal().string();
    // When no absolute form can be made, the folder comes back exactly as given, without a
    // separator added.
    if (ec) return std::string(folder);
    if (text.empty() || text.back() != kFolderSeparator) text += kFolderSeparator;
    return text;
}

}  // namespace

// Digits accumulate across blanks and marks: "1 2*0!" gives 120, one star and one bang. An unknown
// character clears `valid` but the scan goes on, so `value` is still filled and callers must test
// `valid` first. Text without a digit or mark is invalid too; a negative limit counts as 0.
SizeSwitch parse_size_switch(std::string_view text, int32_t limit) {
    SizeSwitch result;
    int64_t value = 0;
    bool any_digit = false;
    for (char c : text) {
        if (c == ' ') continue;
        if (c == '*') {
            ++result.stars;
        } else if (c == '!') {
            ++result.bangs;
        } else if (c >= '0' && c <= '9') {
            any_digit = true;
            value = std::min<int64_t>(value * 10 + (c - '0'), kNoLimit);
        } else {
            result.valid = false;
        }
    }
    if (!any_digit && result.stars == 0 && result.bangs == 0) result.valid = false;
    result.value = static_cast<int32_t>(std::min<int64_t>(value, std::max(limit, 0)));
    return result;
}

void SETSYS(int k) {
    FileNameBlock& names = file_name_block;
    DirectoryTable& dirs = directory_table;
    if (k == 0) {
        shell_words.key_code = 0;
        const std::string_view word = names.command_line_word.view();
        if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) return;
        // Setting bit 0x20 folds capitals to small letters, so -W and -w are the same switch.
        const char letter = static_cast<char>(word[1] | 0x20);
        std::size_t value_column = 2;  // 0-based: column 3
        // The colon is optional: "-w:800" and "-w800" both leave "800" as the value.
        if (word.size() > 2 && word[2] == ':') value_column = 3;
        const std::string_view value = word.size() > value_column ? word.substr(value_column) : std::string_view{};
        switch (letter) {
            case 's':
                if (!FixedText<kFolderWidth>::fits(value)) {
                    refuse("System folder", value);
                    return;
                }
                dirs.rows[kSystemFolder] = value;
                break;
            case 'u':
                if (!FixedText<kLongestFolder>::fits(value)) {
                    refuse("User folder", value);
                    return;
                }
                dirs.rows[kUserFolder] = value;
                break;
            case 'v':
                if (word.size() == 2) shell_words.key_code = 1;
                break;
            case 'w':
            case 'h': {
                const bool width = letter == 'w';
                const SizeSwitch size =
                    parse_size_switch(value, width ? shell_words.screen_width : shell_words.screen_depth);
                if (!size.valid) {
                    std::fprintf(stderr, "*** Switch %.*s ignored: digits only\n", static_cast<int>(word.size()),
                                 word.data());
                    // The status word stays untouched here, so ARGCHK does not count a bad size as
                    // a refusal; the earlier size remains.
                    return;
                }
                if (width) {
                    shell_words.start_width = size.value;
                    // Each star lowers the mode by two and each bang by one, stopping at 0: mode 3
                    // with "-w800*" becomes 1. Marks after -h are accepted but change nothing.
                    shell_words.window_mode = std::max(shell_words.window_mode - 2 * size.stars - size.bangs, 0);
                } else {
                    shell_words.start_height = size.value;
                }
                break;
            }
            default:
                break;
        }
        return;
    }

    // Completing the directory table.
    if (dirs.rows[kSystemFolder].at(1) == '*') dirs.rows[kSystemFolder].clear();
    // A leading '*' was cleared just above, so "-s*" asks for the default folder in the same way
    // as giving no -s at all.
    if (dirs.rows[kSystemFolder].blank()) {
        const std::string folder = default_system_folder();
        if (!FixedText<kFolderWidth>::fits(folder)) {
            refuse("System folder", folder);
            return;
        }
        dirs.rows[kSystemFolder] = folder;
    }
    // A '*' makes the user folder equal to the system folder, which must therefore be complete by
    // now. The length is checked again because a user folder has the smaller limit.
    if (dirs.rows[kUserFolder].at(1) == '*') {
        if (dirs.rows[kSystemFolder].length() > kLongestFolder) {
            refuse("User folder", dirs.rows[kSystemFolder].view());
            return;
        }
        dirs.rows[kUserFolder] = dirs.rows[kSystemFolder].view();
    }
    // A refusal above returns before this point, leaving the lengths and subfolder rows as they
    // were.
    dirs.lengths[kSystemFolder] = dirs.rows[kSystemFolder].length();
    dirs.lengths[kUserFolder] = dirs.rows[kUserFolder].length();
    complete_subfolders();
}

void ARGCHK() {
    status_word() = kStatusFailed;
    bool refused = false;
    for (int i = 1; i <= kSwitchWords; ++i) {
        std::string word = CMNAM();
        // Trailing blanks do not count.
        while (!word.empty() && word.back() == ' ') word.pop_back();
        // An empty word, or one of blanks alone, ends the reading.
        if (word.empty()) break;
        if (word.size() > kWordWidth) {
            std::fprintf(stderr, "*** Command-line word too long (at most %d characters): %s\n", kWordWidth,
                         word.c_str());
            refused = true;
            continue;
        }
        file_name_block.command_line_word = word;
        // Reset for each word, so that one refusal is not charged to the next word; `refused`
        // remembers it.
        status_word() = kStatusOk;
        SETSYS(0);
        if (status_word() != kStatusOk) refused = true;
    }
    file_name_block.command_line_word.clear();
    // The table is completed even after a refused word; the earlier refusal is put back into the
    // status word afterwards.
    status_word() = kStatusOk;
    SETSYS(1);
    if (refused) status_word() = kStatusFailed;
}

void enter_user_folder() {
    DirectoryTable& dirs = directory_table;
    // Copied, because the row may be overwritten below while the old text is still needed.
    const std::string user(dirs.folder(kUserFolder));
    std::error_code ec;
    if (user.empty() || !std::filesystem::is_directory(user, ec)) return;
    // The system folder must still be found from the user folder.
    const std::string system(dirs.folder(kSystemFolder));
    if (!system.empty() && system.front() != kFolderSeparator) {
        const std::string absolute = absolute_folder(system);
        if (!FixedText<kFolderWidth>::fits(absolute)) {
            refuse("System folder", absolute);
            return;
        }
        dirs.rows[kSystemFolder] = absolute;
        dirs.lengths[kSystemFolder] = dirs.rows[kSystemFolder].length();
    }
    // Has to be worked out before chdir: from /home/a, "run" gives /home/a/run/, but after the
    // change it would give /home/a/run/run/.
    const std::string absolute_user = absolute_folder(user);
    if (::chdir(user.c_str()) != 0) return;
    if (user.front() == kFolderSeparator) return;
    // A relative user folder would now be looked for inside itself: it becomes its absolute
    // form, or blank (the working folder) when that does not fit its row.
    if (FixedText<kLongestFolder>::fits(absolute_user)) {
        dirs.rows[kUserFolder] = absolute_user;
    } else {
        // A blank row still works: complete_subfolders then builds "./dat/" and "./gtm/", which
        // now lie inside the user folder.
        dirs.rows[kUserFolder].clear();
    }
    dirs.lengths[kUserFolder] = dirs.rows[kUserFolder].length();
    complete_subfolders();
}

}  // namespace gittron
