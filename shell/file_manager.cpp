#include "common/device_kind.hpp"
#include "common/panel_state.hpp"
#include "shell/file_manager.hpp"

#include <cctype>
#include <cstdlib>
#include <string>

#include "common/control_block.hpp"
#include "common/pen_words.hpp"
#include "common/directory_table.hpp"
#include "common/file_name_block.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/command_table.hpp"
#include "shell/file_categories.hpp"
#include "shell/file_names.hpp"
#include "shell/hooks.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

namespace {

constexpr int kExistenceCheck = 1;
constexpr int kSequential = 2;
constexpr int kDirect = 3;

OpenMode open_mode_of(std::string_view status) {
    while (!status.empty() && status.back() == ' ') status.remove_suffix(1);
    if (status == "OLD") return OpenMode::old_file;
    if (status == "NEW") return OpenMode::new_file;
    if (status == "READONLY") return OpenMode::read_only;
    if (status == "REPLACE") return OpenMode::replace;
    return OpenMode::unknown;
}

// Files of these categories are written by the program: the new content takes the file's
// name only when it is complete (a file of that name stays as it was until then), and one
// that cannot be written is reported. A new Echo recording is written under its name record
// by record, so that a crash keeps the lines recorded; a failed one is removed.
bool written_category(int k) { return k == kOutData || k == kPrinter || k == kSaveImg || k == kEcho; }
Keep keep_of(int k) {
    if (!written_category(k)) return Keep::none;
    return k == kEcho ? Keep::old_until_complete_new_in_place : Keep::old_until_complete;
}

bool is_old(std::string_view status) { return open_mode_of(status) == OpenMode::old_file; }

std::string trimmed(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return std::string(name);
}

// Reports a standard or fixed file that could not be opened: message 301 for a file
// that must exist, -301 for one that cannot be created (the message names the file).
void report_system_file(const std::string& name, bool must_exist) {
    file_name_block.requested_file_name = name;
    status_word() = kStatusFailed;
    WRITS(must_exist ? kMessageMissingSystemFile : kMessageSystemFileNotCreated);
}

// First word of a record, upper case ("" when blank).
std::string first_word(std::string_view line, std::size_t& end) {
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        end = line.size();
        return {};
    }
    end = line.find_first_of(" :;,", start);
    if (end == std::string_view::npos) end = line.size();
    std::string word(line.substr(start, end - start));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// Second letter of the U command that starts and stops an Echo recording.
char recording_letter() {
    for (const CommandEntry& entry : command_table()) {
        if (entry.group == 'U' && entry.description.starts_with("Echo recording")) return entry.letter;
    }
    return '\0';
}

// True for the line that ended the program or the recording: the quit command, or the
// U command that stops the recording (a positive argument).
bool is_ending_command(std::string_view line) {
    std::size_t end = 0;
    const std::string word = first_word(line, end);
    if (word.empty()) return false;
    if (word[0] == 'Q') return true;
    if (word[0] != 'U') return false;
    std::size_t next_end = 0;
    const std::string second = first_word(line.substr(end), next_end);
    if (second.empty() || second[0] != recording_letter()) return false;
    const std::string rest(line.substr(end + next_end));
    const std::size_t digit = rest.find_first_of("-+0123456789");
    if (digit == std::string::npos) return false;
    return std::strtol(rest.c_str() + digit, nullptr, 10) > 0;
}

// Action 2: finishes the recorded Echo file with the return command. The last record is
// dropped first only when it is the command that ended the program or the recording (a
// close box must not lose a line).
void finish_echo_file() {
    if (control_block.recording_flag == 0) return;
    const int unit = control_block.echo_record_unit;
    if (unit_is_open(unit)) {
        std::string last;
        if (backspace_unit(unit) == Io::ok && read_record(unit, last) == Io::ok && is_ending_command(last)) {
            backspace_unit(unit);
        }
        end_echo_file();
        close_unit(unit);
    }
    control_block.recording_flag = 0;
}

// Action 1: the four standard files of the user folder.
void open_standard_files() {
    status_word() = kStatusOk;
    struct StandardFile {
        const char* extension;
        int32_t unit;
        const char* status;
    };
    const StandardFile files[] = {
        {"ini", control_block.next_replay_unit, "READONLY"},
        {"pro", control_block.log_unit, "UNKNOWN"},
        {"sct", control_block.card_scratch_unit, "UNKNOWN"},
        {"sto", control_block.second_scratch_unit, "UNKNOWN"},
    };
    for (const StandardFile& file : files) {
        const std::string name = fixed_file_name(kUserFolder, file.extension);
        int32_t result = 0;
        OPENF(kSequential, file.unit, name, file.status, result);
        if (result != 0) {
            report_system_file(name, std::string_view(file.status) != "UNKNOWN");
            return;
        }
    }
    set_unit_flush(control_block.log_unit, true);
}

// Actions 3 to 6: the fixed files of the system folder. A file that cannot be opened
// refuses the command that needs it (message 301, status 1); the program goes on.
void open_fixed_file(int n) {
    status_word() = kStatusOk;
    int row = kSystemFolder;
    std::string extension;
    int32_t unit = 0;
    switch (n) {
        case 3:
            extension = "gwy";
            unit = control_block.system_text_unit;
            break;
        case 4: {
            static constexpr const char* kBeginFiles[] = {"hpi", "pci", "hp2", "psi"};
            const int32_t selector = shell_words.file_part_selector;
            if (selector < 3 || selector > 6) {
                status_word() = kStatusFailed;
                return;
            }
            extension = kBeginFiles[selector - 3];
            unit = control_block.begin_file_unit;
            break;
        }
        case 5: {
            const int32_t selector = shell_words.file_part_selector;
            extension = selector == 1 ? "mn1" : selector == 2 ? "mn2" : "mn0";
            if (selector == 0) row = kUserFolder;
            unit = control_block.menu_file_unit;
            break;
        }
        default:
            extension = "spg";
            unit = control_block.space_group_unit;
            break;
    }
    const std::string name = fixed_file_name(row, extension);
    int32_t result = 0;
    if (n == 4) {
        // Begin files are only read; a missing one counts as empty (the unit stays closed).
        close_unit(unit);
        if (!file_exists(name)) return;
        OPENF(kSequential, unit, name, "READONLY", result);
    } else {
        OPENF(kSequential, unit, name, "READONLY", result);
    }
    if (result != 0) report_system_file(name, true);
}

// What choosing a name of category k remembers; a name that turns out missing is
// forgotten again, so that an empty answer does not repeat it.
struct RememberedName {
    FixedText<kFileNameWidth> full_name;
    int32_t name_flag = 0;
    FixedArray<FixedText<kPrefixWidth>, 4> previous_names{};
    FixedArray<int32_t, 4> previous_name_lengths{};
    FixedArray<FixedText<kEchoParameterWidth>, 3> saved_echo_parameters{};
};

RememberedName remembered_name(int k) {
    const FileNameBlock& names = file_name_block;
    return {names.full_names[k], control_block.category_name_flags[k], names.previous_names,
            names.previous_name_lengths, names.saved_echo_parameters};
}

void forget_name(int k, const RememberedName& before) {
    FileNameBlock& names = file_name_block;
    names.full_names[k] = before.full_name;
    control_block.category_name_flags[k] = before.name_flag;
    names.previous_names = before.previous_names;
    names.previous_name_lengths = before.previous_name_lengths;
    names.saved_echo_parameters = before.saved_echo_parameters;
}

// Actions 10 + k and -(10 + k): asks for the name of a file of category k and opens it.
void open_category_file(int n) {
    const int k = std::abs(n) % 10;
    if (k == 0) return;
    const FileCategoryInfo& category = file_category(k);
    const bool variant = n < 0;
    int32_t preset = 0;
    if (k == kPrinter) preset = status_word();
    status_word() = kStatusOk;
    const std::string_view status = variant ? category.status_minus : category.status_plus;
    const int32_t unit = category_unit(k);
    FileNameBlock& names = file_name_block;

    if (!(k == kPrinter && preset > 0)) {
        for (;;) {
            // A frame file of the rotation is named by the program: no panel status, and it
            // replaces a file of its name without a question.
            const bool frame = panel_state.frame_flag != 0;
            const bool panel_hint = control_block.command_input_unit == control_block.keyboard_unit &&
                                    panel_state.system_echo_call_flag == 0 && !frame;
            if (panel_hint) hooks.SFINTA(PanelStatus::file_name_prompt);
            const RememberedName before = remembered_name(k);
            DETFIL(k);
            if (panel_hint) hooks.SFINTA(PanelStatus::idle);
            if (answer_word() < 0) {
                // A command was typed instead of a name: it runs next, the caller returns.
                status_word() = kStatusCommandTyped;
                return;
            }
            if (names.name_outcome < 0) {
                status_word() = kStatusNoName;
                return;
            }
            const std::string name = trimmed(names.requested_file_name.view());
            int32_t missing = 0;
            OPENF(kExistenceCheck, unit, name, status, missing);
            const bool adaptation = stand_in_parameters.window_adaptation_mark != 0;
            // A file to be read must be a plain file: a device or a pipe (/dev/zero) never ends.
            const bool special = is_old(status) && missing == 0 && !is_regular_file(name);
            if (is_old(status) && (missing != 0 || special)) {
                if (control_block.recording_flag > 0 && control_block.command_input_unit == control_block.keyboard_unit &&
                    unit_is_open(control_block.echo_record_unit)) {
                    backspace_unit(control_block.echo_record_unit);
                }
                forget_name(k, before);
                show_file_message(special ? -kMessageFileNotFound : kMessageFileNotFound, name);
                if (panel_hint || adaptation) {
                    // Ask again; a name given in quotes would only be found missing again.
                    stand_in_parameters.quoted_text_flag = 0;
                    continue;
                }
                WRITS(kMessageReadOrFileError);
                status_word() = kStatusFailed;
                return;
            }
            if (!is_old(status) && missing == 0) {
                if (control_block.file_question_state == 0 && (panel_hint || adaptation) && !frame &&
                    control_block.command_input_unit == control_block.keyboard_unit) {
                    const FixedText<kFileNameWidth> kept = names.requested_file_name;
                    WRITS(kMessageAskOverwrite);
                    names.requested_file_name = kept;
                    if (answer_word() == 1) {
                        stand_in_parameters.quoted_text_flag = 0;
                        continue;
                    }
                    if (answer_word() < 0) {
                        int32_t moved = 0;
                        SAFIP(1, moved);
                        status_word() = kStatusCommandTyped;
                        return;
                    }
                }
            }
            if (!is_old(status)) control_block.file_question_state = 0;
            break;
        }
        if (k == kPrinter && preset < 0) return;
    }
    if (names.name_only_mark != 0) return;

    // Opens skipped while a replayed command failed report failure, so callers skip too.
    if (command_reader.replay_error_state != 0 && unit != control_block.work_data_set_unit &&
        unit != control_block.output_data_set_unit) {
        status_word() = kStatusFailed;
        return;
    }
    const std::string name = trimmed(names.requested_file_name.view());
    int32_t result = 0;
    const Keep keep = keep_of(k);
    if (k == kSaveImg || k == kRestImg || (k == kPrinter && current_device_kind() == DeviceKind::metafile)) {
        // A raster file or a new metafile is written afresh: the file it replaces is not read.
        const bool afresh = keep != Keep::none && !is_old(status);
        OPENF(kDirect, unit, name, afresh ? "REPLACE" : status, result, keep);
    } else {
        if (unit == control_block.work_data_set_unit) close_unit(control_block.output_data_set_unit);
        if (unit == control_block.output_data_set_unit && n > 0) close_unit(control_block.work_data_set_unit);
        OPENF(kSequential, unit, name, status, result, keep);
    }
    if (result != 0) {
        WRITS(kMessageReadOrFileError);
        if (keep != Keep::none) report_unwritable_file(name, unit_open_error());
        status_word() = kStatusFailed;
    }
}

// Actions 20 + k and -(20 + k): asks for and stores the prefix and suffix of category k.
void set_category_name(int n) {
    const int k = std::abs(n) % 10;
    if (k == 0) return;
    if (stand_in_parameters.quoted_text_flag <= 0) {
        file_name_block.requested_file_name = file_category(k).name;
        WRITS(k == kPrinter && n < 0 ? kMessageAskPrinterPort : kMessageAskPrefixAndSuffix);
        WRITS(kMessageReadFileName);
        if (answer_word() < 0) {
            int32_t moved = 0;
            SAFIP(1, moved);
            status_word() = kStatusCommandTyped;
            return;
        }
    }
    FNAME(k, 1);
}

}  // namespace

std::string fixed_file_name(int directory_row, std::string_view extension) {
    return std::string(directory_table.folder(directory_row)) + "gtn99." + std::string(extension);
}

void OPENF(int kind, int unit, std::string_view name, std::string_view status, int32_t& result, Keep keep) {
    result = 0;
    const std::string path = trimmed(name);
    if (kind == kSequential || kind == kDirect || kind == 4) {
        close_unit(unit);
        const Access access = kind == kSequential ? Access::sequential : Access::direct;
        if (open_unit(unit, path, open_mode_of(status), access, keep) != Io::ok) {
            result = 1;
            return;
        }
        if (kind == kSequential) rewind_unit(unit);
        return;
    }
    if (path.empty() || !file_exists(path)) result = 1;
}

void CLOSEF(int unit) { close_unit(unit); }

void MACH(int n) {
    const int a = std::abs(n);
    if (n == 1) {
        open_standard_files();
    } else if (n == 2) {
        finish_echo_file();
    } else if (n >= 3 && n <= 6) {
        open_fixed_file(n);
    } else if (a > 10 && a < 20) {
        open_category_file(n);
    } else if (a > 20 && a < 30) {
        set_category_name(n);
    }
}

}  // namespace gittron
