// Start of an in-process headless session for the tests and benchmarks that call the
// program's routines without a display: every block back to its start, a fresh headless
// graphics window of 640 x 480, the start-up character table, and the text area on with its
// shown lines kept (not echoed) for the caller to take; and the folders of a session that
// keeps all its files in one folder.
#pragma once

#include <cstdint>
#include <string>

#include "common/blocks.hpp"
#include "common/build_paths.hpp"
#include "common/control_block.hpp"
#include "common/directory_table.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/character_table.hpp"
#include "shell/text_lines.hpp"

namespace gittron::testing_support {

// The text area on and the lines it shows kept for the caller, not echoed (again after a
// reset of the blocks).
inline void keep_shown_lines() {
    shell_words.input_enable = 1;
    shell_words.text_area_switch = 1;
    set_text_echo_to_stdout(false);
    set_keep_shown_text(true);
}

// Every block back to its start, the headless backend reset, the start-up character table,
// and (when asked for) a fresh graphics window.
inline void start_headless_program(bool window) {
    reset_all_blocks();
    headless::reset();
    set_start_up_characters();
    if (!window) return;
    GraphicsWindowSpec spec;
    spec.width = 640;
    spec.height = 480;
    open_graphics_window(spec);
}

// Fresh blocks and headless window, start-up characters, shown lines kept (none yet).
inline void start_headless_session() {
    start_headless_program(true);
    keep_shown_lines();
    take_shown_text();
}

// Stops keeping shown lines and drops those left.
inline void stop_keeping_shown_lines() {
    set_keep_shown_text(false);
    take_shown_text();
}

// The system files (device set-up file, space-group file, form templates) come from the
// source tree's data folder.
inline void use_source_system_folder() {
    const std::string system = std::string(GITTRON_SOURCE_DATA) + "/";
    directory_table.rows[kSystemFolder].assign(system);
    directory_table.lengths[kSystemFolder] = static_cast<int32_t>(system.size());
}

// The user, data and command folders of the directory table all become `folder` (ending in
// "/"); the system files come from the source tree.
inline void use_one_session_folder(const std::string& folder) {
    for (int row = kUserFolder; row <= kCommandFolder; ++row) {
        directory_table.rows[row].assign(folder);
        directory_table.lengths[row] = static_cast<int32_t>(folder.size());
    }
    use_source_system_folder();
}

}  // namespace gittron::testing_support
