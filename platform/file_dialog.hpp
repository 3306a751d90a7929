// The file dialog (GET_FILTERED_FILE).
#pragma once

#include <string>
#include <string_view>

namespace gittron {

struct FileFilter {
    std::string name;     // shown to the user, e.g. "InpData"
    std::string pattern;  // e.g. "*.dat"; "*.*" for any file
};

// Asks for a file. title: window title; folder: start folder; file: the proposed name;
// must_exist: only existing files may be chosen. Returns the chosen path, "" when cancelled.
// Headless, the answer comes from headless::answer_file_dialog (a test without one fails).
std::string GET_FILTERED_FILE(std::string_view title, std::string_view folder, std::string_view file,
                              const FileFilter& first, const FileFilter& second, bool must_exist);

}  // namespace gittron
