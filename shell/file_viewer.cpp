/*
 * Shows the requested file for viewing and editing, or passes it to an external editor, printer
 * copy or erasure. The name travels through file_name_block.requested_file_name: view_file reads
 * it there, and the Open and Savas buttons write the chosen name back before EDTOPN enters it in
 * the category table and renews the caption. The callbacks share one TextArea, which belongs to
 * view_file, while the find string stays in shell_words from one search to the next.
 * file_viewer.category decides which table entry follows the name.
 */
#include "shell/file_viewer.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "platform/byte_stream.hpp"
#include "platform/dialog.hpp"
#include "platform/runtime_units.hpp"
#include "platform/system_services.hpp"
#include "platform/text_viewer.hpp"
#include "platform/window.hpp"
#include "shell/file_manager.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

GITTRON_BLOCK(FileViewerState, file_viewer);

namespace {

// Must equal the width of FileViewerState::filter_pattern; with a larger value filter_pattern_of
// could return a pattern that the field cannot hold.
constexpr int kFilterWidth = 80;

// Drops trailing blanks only and keeps leading ones. A field of nothing but blanks gives an empty
// string, which the callers test with empty().
std::string trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string requested_name() { return trimmed(file_name_block.requested_file_name.view()); }

// The external editor of the settings file, when there is one and the command line fits:
// the editor's words, then the file name as one more word; no command shell.
bool run_external_editor() {
    const ShellWords& s = shell_words;
    const std::string command = trimmed(s.editor_command.full());
    const std::string name = requested_name();
    if (s.editor_flag == 0 || command.empty() || name.empty()) return false;
    // The 1 counts the blank between command and name.
    if (command.size() + 1 + name.size() > static_cast<std::size_t>(kFileNameWidth)) return false;
    std::vector<std::string> words = split_command_words(command);
    if (words.empty()) return false;
    // The name joins after the splitting, so a blank inside it cannot break it into two words.
    words.push_back(name);
    CISSUE(words);
    return true;
}

// A missing file is created with one line holding a single blank; false when it cannot be.
bool ensure_file_exists(const std::string& name) {
    int32_t missing = 0;
    OPENF(1, 0, name, "OLD", missing);
    if (missing == 0) return true;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << " \n";
    // Closing before the test makes a write that fails only when the buffer is flushed count as a
    // failure too.
    out.close();
    return static_cast<bool>(out);
}

// An edit that could not be saved is named with the reason, and the run counts it as a file
// not written.
void report_failed_save(TextArea& area) {
    if (area.save_error() == 0) return;
    report_unwritable_file(area.failed_save_path(), area.save_error());
    // Cleared once reported, so that one failed save is counted once.
    area.forget_save_error();
}

// "%si!<text>%ta%^bt[OK]" with the button in the viewer's red.
void viewer_message(std::string_view text, bool red_button) {
    Dialog d;
    d.icon(DialogIcon::exclamation).text(text).tab_align();
    if (red_button) d.button_colour(RGB(225, 138, 138));
    d.button("OK", callback_exit());
    d.show();
}

// Searches the find string from the text area's position; tells when it is not there.
void find_and_tell(TextArea& area) {
    const std::string wanted = trimmed(shell_words.find_string.full());
    if (area.find_edit_string(wanted) == 0) viewer_message("String not found", true);
}

// The requested name as the text area's standard callbacks take it (164 columns) and back.
std::string name_buffer() { return std::string(file_name_block.requested_file_name.full()); }
void store_name(const std::string& name) { file_name_block.requested_file_name.assign(name); }

}  // namespace

std::string filter_pattern_of(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot != std::string_view::npos && dot >= base ? std::string(name.substr(dot)) : "";
    std::string pattern = std::string(name.substr(0, base)) + "*" + extension;
    if (pattern.size() > static_cast<std::size_t>(kFilterWidth)) pattern = "*" + extension;
    // An extension too long even without the folder leaves the pattern that matches every name.
    if (pattern.size() > static_cast<std::size_t>(kFilterWidth)) pattern = "*";
    return pattern;
}

void SEDIT(int k) {
    switch (k) {
        case 0:
            view_file();
            return;
        case 1:
            copy_to_printer_port();
            return;
        case 2: {
            int32_t error = 0;
            ERASE(requested_name(), error);
            return;
        }
        default:
            return;
    }
}

void view_file() {
    if (run_external_editor()) return;
    const std::string name = requested_name();
    // The empty name is tested first, so ensure_file_exists never tries to create a file without a
    // name.
    if (name.empty() || !ensure_file_exists(name)) {
        viewer_message("File could not be created", false);
        return;
    }
    // Worked out once, from the name at entry; the buttons read it from the block when pressed,
    // and a name chosen later does not renew it here.
    file_viewer.filter_pattern.assign(filter_pattern_of(name));

    // The callbacks hold the area by reference, so it has to live until d.show() returns.
    TextArea area;
    auto pattern = [] { return trimmed(file_viewer.filter_pattern.full()); };
    auto open = [&area, pattern] {
        std::string buffer = name_buffer();
        edit_file_open(area, pattern(), buffer);
        // Stored before EDTOPN runs, because EDTOPN copies the requested name into the category
        // table.
        store_name(buffer);
        return EDTOPN();
    };
    auto save_as = [&area, pattern] {
        std::string buffer = name_buffer();
        edit_file_save_as(area, pattern(), buffer);
        report_failed_save(area);
        store_name(buffer);
        return EDTOPN();
    };
    // Saves under the requested name as it stands, so neither the name nor the category table
    // needs an update.
    auto save = [&area, pattern] {
        const int result = edit_file_save(area, pattern(), requested_name());
        report_failed_save(area);
        return result;
    };

    Dialog d;
    // The caption shows the first 66 columns of the name. Each colour is set ahead of the button
    // it belongs to. Ex/Sav chains the save before the exit, whereas Quit has the exit alone. The
    // startup callback loads the text.
    d.window_style(style_topmost)
        .caption_bound(&file_name_block.requested_file_name,
                       [] { return trimmed(file_name_block.requested_file_name.slice(1, 66)); })
        .background(RGB(170, 170, 190))
        .button_colour(RGB(158, 158, 225)).button("Open", open)
        .button_colour(RGB(158, 158, 225)).button("Savas", save_as)
        .button_colour(RGB(225, 138, 138)).button("Ex/Sav", callback_chain(save, callback_exit()))
        .button_colour(RGB(225, 138, 138)).button("Quit", callback_exit())
        .button_colour(RGB(190, 190, 190)).button("Top", [&area] { return EDTTOP(area); })
        .button_colour(RGB(190, 190, 190)).button("Bot", [&area] { return EDTBOT(area); })
        .button_colour(RGB(158, 225, 158)).button("Cut", [&area] { area.cut(); return 1; })
        .button_colour(RGB(158, 225, 158)).button("Copy", [&area] { area.copy(); return 1; })
        .button_colour(RGB(158, 225, 158)).button("Paste", [&area] { area.paste(); return 1; })
        .button_colour(RGB(158, 158, 225)).button("Find", [&area] { return EDTFND(area); })
        .button_colour(RGB(158, 158, 225)).button("Next", [&area] { return EDTFNX(area); })
        .button_colour(RGB(158, 158, 225)).button("All", [&area] { area.select_all(); return 1; })
        .new_line(2)
        .area_background(RGB(200, 200, 220))
        .text_area(area, 75, 20)
        .startup_callback([&area] { return EDTBGN(area); });
    d.show();
}

int EDTBGN(TextArea& area) {
    // A file this program is still writing (the plot file being drawn into) is shown as far
    // as it is written; saving goes to its name.
    area.open_edit_file(current_content_path(requested_name()));
    return 1;
}

int EDTOPN() {
    const int32_t category = file_viewer.category;
    // Categories count from 1 and index full_names directly; with the default 0 the table stays
    // untouched.
    if (category >= 1 && category <= kCategoryCount) {
        file_name_block.full_names[category] = file_name_block.requested_file_name;
    }
    // The caption is bound to this same address, which is how the window knows what to renew.
    WINDOW_UPDATE(&file_name_block.requested_file_name);
    return 2;
}

int EDTTOP(TextArea& area) {
    area.move_tof();
    return 1;
}

int EDTBOT(TextArea& area) {
    area.move_bof();
    return 1;
}

int EDTFND(TextArea& area) {
    std::string wanted = trimmed(shell_words.find_string.full());
    Dialog d;
    d.caption("please specify string")
        .text_entry(wanted, 20)
        .button_colour(RGB(255, 128, 128))
        .tab_align()
        .button("OK", callback_exit());
    d.show();
    // Stored before the search, since find_and_tell reads the string from shell_words, as Next
    // does later. Trailing blanks typed here are dropped there.
    shell_words.find_string.assign(wanted);
    find_and_tell(area);
    return 1;
}

int EDTFNX(TextArea& area) {
    // The search starts at the text area's position, so the position moves on first; otherwise
    // Next could stop at the match already found.
    area.advance_edit_buffer(2);
    find_and_tell(area);
    return 1;
}

}  // namespace gittron
