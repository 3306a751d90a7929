#include "common/device_kind.hpp"
#include "common/panel_state.hpp"
#include "shell/file_names.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "common/pen_words.hpp"
#include "platform/file_dialog.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_categories.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {


std::string trimmed_right(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

bool typed_command() { return control_block.command_input_unit == control_block.keyboard_unit; }

bool recording_from_keyboard() { return control_block.recording_flag > 0 && typed_command(); }

// Takes back the line last written to the recorded Echo file.
void take_back_echo_line() {
    if (unit_is_open(control_block.echo_record_unit)) backspace_unit(control_block.echo_record_unit);
}

// Previous-name slot a chosen name of category k is remembered in (0 = none).
int remember_slot(int k) {
    switch (k) {
        case kXtalDat:
        case kOutData:
            return 1;
        case kEcho:
            return 2;
        case kSaveImg:
            return 3;
        case kInpData:
            return 4;
        default:
            return 0;
    }
}

// Previous-name slot an '=' of category k takes (0 = none).
int take_slot(int k) {
    switch (k) {
        case kInpData:
            return 1;
        case kCommand:
            return 2;
        case kRestImg:
            return 3;
        case kOutData:
            return 4;
        default:
            return 0;
    }
}

void remember_name(int k, std::string_view name) {
    const int slot = remember_slot(k);
    if (slot == 0) return;
    FileNameBlock& names = file_name_block;
    if (!FixedText<kPrefixWidth>::fits(name)) {
        names.previous_names[slot].clear();
        names.previous_name_lengths[slot] = 0;
        return;
    }
    names.previous_names[slot] = name;
    names.previous_name_lengths[slot] = names.previous_names[slot].length();
}

int32_t first_integer_argument() { return command_reader.integer_arguments[1]; }

// Format row of the XtalDat category for the current command (1..kFormatRows).
int xtal_format_row() {
    int64_t f = std::max<int64_t>(first_integer_argument() / 10 - 1, 1);
    if (f == 4) f = 3;
    return static_cast<int>(std::min<int64_t>(f, kFormatRows));
}

// Refuses a name that does not fit its field: message and no name.
void refuse_name() {
    WRITS(kMessageInappropriateFile);
    file_name_block.name_outcome = -1;
}

// True when the last part of a name carries an extension of its own ("e.ps"): a plot file
// named so keeps it, and no suffix is added.
bool typed_extension(std::string_view name) {
    const std::size_t separator = name.find_last_of(kFolderSeparator);
    const std::string_view base = separator == std::string_view::npos ? name : name.substr(separator + 1);
    return base.find('.', 1) != std::string_view::npos;
}

// The suffix that names of category k get: the stored one; the printer's plot file is a
// ".wpr" file, which is not stored, so that the devices chosen after it keep their own.
std::string category_suffix(int k) {
    if (k == kPrinter && system_printer_selected()) return ".wpr";
    const FileNameBlock& names = file_name_block;
    return std::string(names.stored_extensions[k].slice(1, names.stored_extension_lengths[k]));
}

// Extension choice by category and command (step shared by a new and a reused name).
// Returns the extension to use for this name (the stored one unless a rule says else).
std::string choose_extension(int k, std::string_view answer) {
    FileNameBlock& names = file_name_block;
    if (k == kXtalDat) {
        const int f = xtal_format_row();
        names.stored_names[k] = names.format_prefixes[f].full();
        names.stored_name_lengths[k] = names.format_prefix_lengths[f];
        names.stored_extensions[k] = names.format_extensions[f].full();
        names.stored_extension_lengths[k] = names.format_extension_lengths[f];
    } else if (k == kPrinter) {
        const int entry = plot_device_row(current_device_kind());
        if (!system_printer_selected() && entry >= 1 && entry <= 5 && !names.extension_table[entry].blank()) {
            names.stored_extensions[k] = names.extension_table[entry].full();
            names.stored_extension_lengths[k] = names.extension_lengths[entry];
        }
        if (typed_extension(answer)) return "";
    } else if (k == kSaveImg || k == kRestImg) {
        int f = static_cast<int>(first_integer_argument() % 10) + 1;
        if (f > 3) --f;
        if (f >= 1 && f <= 5 && !names.extension_table[f + 5].blank()) {
            names.stored_extensions[k] = names.extension_table[f + 5].full();
            names.stored_extension_lengths[k] = names.extension_lengths[f + 5];
        }
        if (k == kSaveImg && answer.substr(0, 6) == "gtn99_") return ".tif";
    }
    return category_suffix(k);
}

// The system command files ("$reset", "$devini", ...) of the system folder, by their
// lower-case names. Returns "" when there is no such file.
std::string system_command_file(std::string_view name) {
    std::string lower = "$";
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = std::string(directory_table.folder(kSystemFolder)) + lower;
    return file_exists(path) ? path : std::string();
}

// Splits a Command answer: the first word is the name; the next words (cut to 6
// characters) are the Echo parameter words; a fourth and later word is written over the
// third from its first column on. Returns the name.
std::string split_command_answer(std::string_view answer) {
    FileNameBlock& names = file_name_block;
    for (int i = 1; i <= 3; ++i) names.echo_parameters[i].clear();
    std::size_t pos = 0;
    auto next_word = [&]() -> std::string_view {
        while (pos < answer.size() && answer[pos] == ' ') ++pos;
        const std::size_t start = pos;
        while (pos < answer.size() && answer[pos] != ' ') ++pos;
        return answer.substr(start, pos - start);
    };
    const std::string name(next_word());
    for (int word = 1;; ++word) {
        const std::string_view w = next_word();
        if (w.empty()) break;
        const std::string_view cut = w.substr(0, kEchoParameterWidth);
        if (word <= 3) {
            names.echo_parameters[word] = cut;
        } else {
            for (std::size_t i = 0; i < cut.size(); ++i) names.echo_parameters[3].at(static_cast<int>(i) + 1) = cut[i];
        }
    }
    return name;
}

// Stores the chosen name as the category's full name (when the rules allow it).
void keep_full_name(int k) {
    FileNameBlock& names = file_name_block;
    int32_t& flag = panel_state.system_echo_call_flag;
    if (k == kPrinter || (typed_command() && flag == 0) || flag < 0) {
        if (flag < 0) flag = 0;
        names.full_names[k] = names.requested_file_name.full();
        control_block.category_name_flags[k] = 1;
        if (k == kCommand) names.saved_echo_parameters = names.echo_parameters;
    }
}

// An empty answer when the category has a name already: the last full name again.
void reuse_last_name(int k) {
    FileNameBlock& names = file_name_block;
    if (k == kCommand) names.echo_parameters = names.saved_echo_parameters;
    CORRCO(2, k);
    const FixedText<kFileNameWidth> full = names.full_names[k];
    int32_t base = 0, folder = 0;
    EXTFNC(full.full(), base, folder);
    remember_name(k, names.requested_file_name.slice(1, base));
    choose_extension(k, names.requested_file_name.slice(1, base));
    names.requested_file_name = full;
}

// A complete path (as the file dialog returns it, behind one blank).
void take_complete_path(int k, std::string_view answer) {
    FileNameBlock& names = file_name_block;
    const std::size_t start = answer.find_first_not_of(' ');
    // A command file's path may be followed by its parameter words.
    const std::string path = k == kCommand ? split_command_answer(answer.substr(start)) : std::string(answer.substr(start));
    int32_t base = 0, folder = 0;
    EXTFNC(path, base, folder);
    const std::string base_name(names.requested_file_name.slice(1, base));
    names.requested_file_name = path;
    if (typed_command() && panel_state.system_echo_call_flag == 0 && folder <= kPrefixWidth) {
        names.stored_names[k] = std::string_view(path).substr(0, static_cast<std::size_t>(folder));
        names.stored_name_lengths[k] = folder;
        if (k == kXtalDat) {
            const int f = xtal_format_row();
            names.format_prefixes[f] = names.stored_names[k].full();
            names.format_prefix_lengths[f] = folder;
        }
    }
    remember_name(k, base_name);
    keep_full_name(k);
}

// Stores a prefix and suffix (the answer to the prefix-and-suffix prompt).
void store_prefix_and_suffix(int k) {
    FileNameBlock& names = file_name_block;
    const std::string answer = trimmed_right(names.requested_file_name.view());
    const int64_t a = first_integer_argument();
    const int64_t abs_a = a < 0 ? -a : a;

    if (k == kPrinter && a <= -101) {
        if (!FixedText<kPrefixWidth>::fits(answer)) {
            refuse_name();
            return;
        }
        const int v = static_cast<int>(std::clamp<int64_t>(abs_a - 102, 1, 5));
        names.printer_port_texts[v] = answer;
        return;
    }

    const std::size_t blank = answer.find(' ');
    const std::string first = answer.substr(0, blank);
    std::string suffix;
    if (blank != std::string::npos) {
        for (char c : answer.substr(blank)) {
            if (c != ' ') suffix += c;
        }
    }
    if (!FixedText<kExtensionWidth>::fits(suffix)) {
        refuse_name();
        return;
    }

    int entry = 0;  // extension-table entry chosen by the argument (only that is set)
    if (a <= -2 && k == kPrinter) entry = static_cast<int>(abs_a > 2 ? std::min<int64_t>(abs_a - 2, 5) : std::min<int64_t>(abs_a, 5));
    if (a <= -2 && k == kSaveImg) entry = 5 + static_cast<int>(std::min<int64_t>(abs_a, 5));

    const bool had_prefix = names.stored_name_lengths[k] > 0;
    if (entry == 0) {
        if (!FixedText<kPrefixWidth>::fits(first)) {
            refuse_name();
            return;
        }
        names.stored_names[k] = first;
        names.stored_name_lengths[k] = static_cast<int32_t>(first.size());
        if (!had_prefix && (k == kInpData || k == kCommand)) {
            const int row = k == kInpData ? kDataFolder : kCommandFolder;
            directory_table.rows[row] = first;
            directory_table.lengths[row] = static_cast<int32_t>(first.size());
        }
        names.stored_extensions[k] = suffix;
        names.stored_extension_lengths[k] = static_cast<int32_t>(suffix.size());
        if (k == kPrinter) entry = 1;
        if (k == kSaveImg) entry = 6;
    }
    if (entry != 0) {
        names.extension_table[entry] = suffix;
        names.extension_lengths[entry] = static_cast<int32_t>(suffix.size());
    }
    // Pictures are saved as PCX by default when the first SaveImg extension set is ".pcx".
    if (k == kSaveImg && !had_prefix && names.stored_extensions[k].view() == std::string_view(".pcx")) {
        panel_state.pcx_default_flag = 1;
    }
    if (k == kXtalDat && a < 0) {
        const int f = static_cast<int>(std::min<int64_t>(abs_a, kFormatRows));
        names.format_prefixes[f] = names.stored_names[k].full();
        names.format_prefix_lengths[f] = names.stored_name_lengths[k];
        names.format_extensions[f] = names.stored_extensions[k].full();
        names.format_extension_lengths[f] = names.stored_extension_lengths[k];
    }
}

}  // namespace

void EXTFNC(std::string_view path, int32_t& base_length, int32_t& folder_length) {
    const int n = static_cast<int>(std::min<std::size_t>(path.size(), kFileNameWidth));
    int last = 0;
    for (int i = n; i >= 1; --i) {
        if (path[static_cast<std::size_t>(i - 1)] != ' ') {
            last = i;
            break;
        }
    }
    int dot = last + 1;
    folder_length = 0;
    for (int i = last; i >= 1; --i) {
        const char c = path[static_cast<std::size_t>(i - 1)];
        if (c == kFolderSeparator) {
            folder_length = i;
            break;
        }
        if (c == '.') dot = i;  // the last one seen scanning backwards
    }
    base_length = std::max(std::min(dot - 1, last) - folder_length, 0);
    file_name_block.requested_file_name =
        path.substr(static_cast<std::size_t>(folder_length), static_cast<std::size_t>(base_length));
}

void FNAME(int k, int m) {
    FileNameBlock& names = file_name_block;
    // A tab, DEL or another control character would give the file a name that the screen,
    // the log and the Echo file do not show as it is: the name is refused.
    const std::string_view given = names.requested_file_name.view();
    const auto control = [](char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; };
    if (std::any_of(given.begin(), given.end(), control)) {
        WRITS(kMessageNameWithControlCharacter);
        names.name_outcome = -1;
        return;
    }
    if (m == 1) {
        store_prefix_and_suffix(k);
        return;
    }
    names.name_outcome = 0;
    std::string answer = trimmed_right(names.requested_file_name.view());

    if (answer.empty()) {
        if (m < 0) {
            answer = "*";
        } else if (control_block.category_name_flags[k] == 0 || control_block.file_question_state == -2) {
            answer = "gittron";
        } else {
            reuse_last_name(k);
            return;
        }
    }
    if (answer[0] == ' ') {
        take_complete_path(k, answer);
        return;
    }

    const bool dollar = answer[0] == '$';
    if (dollar) answer.erase(0, 1);
    if (k == kCommand) answer = split_command_answer(answer);

    if (answer.size() == 1) {
        if (answer[0] == 'n' || answer[0] == 'N') {
            names.name_outcome = -1;
            CORRCO(3, 21);
            return;
        }
        if (answer[0] == '#') answer = std::string(names.wildcard_name.slice(1, names.wildcard_length));
    }

    for (std::size_t i = 0; i < answer.size(); ++i) {
        char& c = answer[i];
        if (c == '?') c = '*';
        if (c == '*') {
            names.name_outcome = 1;
            if (i > 0) {
                if (!FixedText<kPrefixWidth>::fits(answer)) {
                    refuse_name();
                    return;
                }
                names.wildcard_name = answer;
                names.wildcard_length = static_cast<int32_t>(answer.size());
            }
        } else if (c == '=') {
            const int slot = take_slot(k);
            if (slot != 0 && names.previous_name_lengths[slot] > 0) {
                answer.replace(i, 1, names.previous_names[slot].slice(1, names.previous_name_lengths[slot]));
                names.previous_names[slot].clear();
                names.previous_name_lengths[slot] = 0;
            }
            break;
        }
    }
    if (names.name_outcome == 1 && recording_from_keyboard()) take_back_echo_line();

    std::string extension = choose_extension(k, answer);
    std::string prefix(names.stored_names[k].slice(1, names.stored_name_lengths[k]));
    if (dollar) {
        if (k == kCommand) {
            const std::string system_file = system_command_file(answer);
            if (!system_file.empty() && names.name_outcome == 0) {
                prefix = system_file.substr(0, system_file.size() - answer.size());
                answer = system_file.substr(prefix.size());
                extension.clear();
            } else {
                prefix = directory_table.folder(kCommandFolder);
                extension = ".gtm";
            }
        } else if (k == kWriting) {
            prefix = directory_table.folder(kCommandFolder);
            extension = ".gtm";
        } else {
            prefix = directory_table.folder(kDataFolder);
            if (k == kInpData) extension = ".dat";
        }
    }
    const std::string complete = prefix + answer + extension;
    if (!FixedText<kFileNameWidth>::fits(complete)) {
        refuse_name();
        return;
    }
    names.requested_file_name = complete;
    if (names.name_outcome != 0) return;
    remember_name(k, answer);
    keep_full_name(k);
}

void WINFLE(int k) {
    FileNameBlock& names = file_name_block;
    std::string folder(names.stored_names[k].slice(1, names.stored_name_lengths[k]));
    if (folder.size() > 1 && folder.back() == kFolderSeparator) folder.pop_back();

    // Filter: the part of the pattern between its folder and the first '.' after its first '*'.
    const std::string request = trimmed_right(names.requested_file_name.view());
    const std::size_t slash = request.rfind(kFolderSeparator);
    std::string pattern = slash == std::string::npos ? request : request.substr(slash + 1);
    const std::size_t star = pattern.find('*');
    if (star != std::string::npos) {
        const std::size_t dot = pattern.find('.', star);
        if (dot != std::string::npos) pattern.erase(dot);
    }
    pattern += category_suffix(k);
    const FileFilter first{std::string(file_category(k).name), pattern};
    const FileFilter any{"Any", "*.*"};

    bool must_exist = k == kXtalDat || k == kCommand || k == kWriting || k == kRestImg ||
                      (k == kInpData && shell_words.new_input_file_flag == 0);
    if (command_reader.command_letters[1] == letter_code('E')) must_exist = false;

    answer_word() = -1;
    const std::string chosen = GET_FILTERED_FILE(folder, folder, request, first, any, must_exist);
    if (chosen.empty() || chosen.size() >= static_cast<std::size_t>(kFileNameWidth)) {
        if (!chosen.empty()) WRITS(kMessageInappropriateFile);
        names.requested_file_name = "n";
        if (control_block.recording_flag > 0) write_echo_line("n");
        return;
    }
    names.requested_file_name = " " + chosen;
    write_log_line(" " + chosen);
    if (control_block.recording_flag > 0) write_echo_line(" " + chosen);
}

void DETFIL(int k) {
    FileNameBlock& names = file_name_block;
    int32_t& quoted = stand_in_parameters.quoted_text_flag;
    answer_word() = 0;
    if (quoted == 10) {
        names.requested_file_name.clear();
        quoted = 0;
    } else if (quoted <= 0) {
        if (control_block.file_question_state < 0) {
            names.requested_file_name.clear();
        } else {
            names.requested_file_name = file_category(k).name;
            WRITS(kMessageAskFileName);
            WRITS(kMessageReadFileName);
            if (answer_word() < 0) return;
        }
    }
    // A wildcard answer opens the file dialog; its answer is interpreted again.
    for (int round = 0; round < 100; ++round) {
        FNAME(k, 0);
        if (names.name_outcome < 0) return;
        if (panel_state.panel_active == 0 || panel_state.system_echo_call_flag == 0) WRITS(kMessageRequestedName);
        if (names.name_outcome == 0) return;
        WINFLE(k);
        quoted = 0;
        answer_word() = 0;
    }
    names.name_outcome = -1;
}

}  // namespace gittron
