#include "app/main_program.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/control_block.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "platform/dialog.hpp"
#include "platform/file_lock.hpp"
#include "platform/runtime_units.hpp"
#include "platform/system_services.hpp"
#include "platform/window.hpp"
#include "app/commands/command_reader.hpp"
#include "app/program_hooks.hpp"
#include "shell/file_manager.hpp"
#include "shell/graphics_window.hpp"
#include "shell/messages.hpp"
#include "shell/start_dialog.hpp"
#include "shell/startup.hpp"
#include "shell/switches.hpp"
#include "shell/text_lines.hpp"
#include "shell/user_folder_lock.hpp"
#include "shell/window_settings.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

namespace {

// The lines a failed start-up left in the line buffer (behind the banner), without the
// "Press RETURN" prompt: the window does not exist yet, so they are shown on standard
// error and, with a display, in a message window.
void report_start_up_failure() {
    std::string text;
    bool banner_done = false;
    for (int row = 1; row <= kLineBufferRows; ++row) {
        const auto& line = text_lines.line_buffer[row];
        if (!banner_done) {
            banner_done = line.at(2) == '$';
            continue;
        }
        const std::string shown(line.view());
        if (shown.find_first_not_of(' ') == std::string::npos || shown.find("Press RETURN") != std::string::npos) continue;
        text += shown.substr(shown.find_first_not_of(' ')) + "\n";
    }
    if (text.empty()) text = "Start-up failed\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    if (!window_system_is_headless()) message_box(text);
}

void set_start_words() {
    ShellWords& s = shell_words;
    s.find_string.clear();
    s.indicator_suppression = 0;
    s.input_enable = 0;
    s.text_area_switch = 1;
    s.new_input_file_flag = 0;
    s.resize_flag = 0;
    s.sleeper_state = -1;
    s.sleeper_time = 0;
    s.idle_limit = 0;
    s.editor_flag = 0;
    s.pixel_warning_count = 0;
    s.window_mode = 3;
    s.screen_width = screen_width();
    s.screen_depth = screen_depth();
    s.window_width = s.screen_width;
    s.window_depth = s.screen_depth;
}

// Writes out every open file and names those that could not be written.
void finish_files() {
    flush_all_units();
    report_write_failures();
}

// A run stopped by a signal ends by that signal once its files are finished; otherwise a
// run in which a file could not be written ends with status 2.
int final_exit_status(int exit_status) {
    if (const int signal = stop_signal(); signal != 0) {
        release_file_lock();
        end_by_signal(signal);
    }
    return exit_status == kExitOk && any_write_failed() ? kExitFilesNotWritten : exit_status;
}

}  // namespace

void shut_down() {
    INTEP(PictureControl::end_in_text_mode);
    MACH(2);
    finish_files();
    shell_words.window_control = 0;
    close_graphics_window();
    close_all_units();
    report_late_write_failures();
}

void stop_program(int exit_status) {
    finish_files();
    close_graphics_window();
    close_all_units();
    report_late_write_failures();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(final_exit_status(exit_status));
}

int GITTRON() {
    install_stop_signals();
    install_program_hooks();
    start_window_system();
    set_stop_handler([] { stop_program(kExitOk); });
    set_start_words();

    SETPRM();
    ARGCHK();
    if (status_word() == kStatusOk) enter_user_folder();
    if (status_word() != kStatusOk) return kExitFailed;
    WININI();
    if (shell_words.start_width <= 99) shell_words.start_width = 0;
    FSTPGE();

    // One program at a time in a user folder; a second one is refused before it shows anything.
    if (const UserFolderLock lock = lock_user_folder(); lock == UserFolderLock::in_use || lock == UserFolderLock::not_made) {
        report_start_up_failure();
        close_all_units();
        return lock == UserFolderLock::in_use ? kExitUserFolderInUse : kExitFailed;
    }

    // Quit, or a stop signal while the start dialog was shown: nothing has begun yet.
    if (!show_start_dialog() || stop_signal() != 0) {
        close_all_units();
        return final_exit_status(kExitOk);
    }

    MACH(1);
    if (status_word() != kStatusOk) {
        report_start_up_failure();
        close_all_units();
        return kExitFailed;
    }
    WRITS(kMessagePressReturn);
    shell_words.input_enable = 1;

    WSCALC(0);
    SYSCHK();
    if (status_word() != kStatusOk) {
        close_all_units();
        return kExitFailed;
    }
    GRAWIN();
    select_region(1);
    (void)WKEY_WAITING();

    WSCALC(1);
    SETDEV();
    if (status_word() != kStatusOk) {
        report_start_up_failure();
        close_graphics_window();
        close_all_units();
        return kExitFailed;
    }
    pen.entry_index = 0;
    pen.entry_r = 0;
    pen.entry_g = 0;
    pen.entry_b = 0;
    GRAFTM(GraphicsService::background);

    READCO();

    shut_down();
    return final_exit_status(kExitOk);
}

}  // namespace gittron
