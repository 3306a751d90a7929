#include "app/commands/group_pictures.hpp"

#include "analysis/selection.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/text_area.hpp"
#include "common/atom_table.hpp"
#include "common/view_block.hpp"
#include "devices/device_selection.hpp"
#include "platform/record_format.hpp"
#include "platform/system_services.hpp"
#include "shell/command_reader.hpp"
#include "shell/command_table.hpp"
#include "shell/hooks.hpp"
#include "shell/log_echo.hpp"
#include "app/commands/group_services.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"
#include "panel/panel_status.hpp"
#include "render/depth_order/dotted_pass.hpp"
#include "devices/plot_file_state.hpp"
#include "panel/user_fields.hpp"
#include "render/addition/additions.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/setup_services.hpp"
#include "structure/view_transform.hpp"

namespace gittron {

namespace {

CommandReaderBlock& R() { return command_reader; }

constexpr int32_t code(char c) { return c - 'A' + 1; }

constexpr int32_t kRepeatPrefixLength = 13;

// The repeat line of a picture command: prefix, then columns 1-57 of the current line,
// written into the pending command buffer without queueing it (the K group's repeat
// command runs it). When the picture runs from a repeat line, the repeat prefix of that
// line is skipped, so repeating again does not nest the prefixes until the picture
// command itself falls beyond column 57.
void prepare_repeat_line(const char* prefix) {
    CommandReaderBlock& r = R();
    int32_t from = 1;
    const std::string_view head = r.card_line.slice(1, kRepeatPrefixLength);
    if (r.line_source == kLineQueued && (head == "Y C:S C 0 -1:" || head == "y C:S C 1 -1:")) {
        from = kRepeatPrefixLength + 1;
    }
    const std::string line = std::string(prefix) + std::string(r.card_line.slice(from, from + 56));
    for (int32_t c = 1; c <= kCardLineWidth; ++c) {
        r.pending_command.at(c) = c <= static_cast<int32_t>(line.size()) ? line[static_cast<std::size_t>(c - 1)] : ' ';
    }
}

// The graphics window refuses graphics (text mode only).
bool graphics_refused() {
    int k = 0;
    TGRBSC(k);
    return k != 0;
}

// The words of the current command that the picture driver reads.
void fill_picture_command(int32_t command_form) {
    const CommandReaderBlock& r = R();
    picture_command.first_integer = r.integer_arguments[1];
    picture_command.selection_active = r.hide_mark != 0 ? 1 : 0;
    picture_command.command_form = command_form;
    picture_command.label_offset_x = r.real_arguments[1];
    picture_command.label_offset_y = r.real_arguments[2];
    picture_command.label_request = 0.0f;
}

// Drawing mode of an X picture; false when the command is refused or skipped.
bool x_picture_mode(char letter, int32_t& mode) {
    const CommandReaderBlock& r = R();
    mode = 0;
    if (letter == 'Q') {
        // The quick picture: depth slices; an argument n asks for radial shading with
        // exponent n, carried by the dot level.
        dotted_pass.dot_level = 0;
        if (r.argument_count > 0) {
            const int64_t wide = -10 - static_cast<int64_t>(r.integer_arguments[1]);
            if (wide < INT32_MIN || wide > INT32_MAX) {
                // The level would not fit its word.
                WRITS(kMessageNotPossible);
                return false;
            }
            dotted_pass.dot_level = static_cast<int32_t>(wide);
        } else if (device_table.palette_class == 1) {
            WRITS(kMessageInappropriateDevice);
            return false;
        }
        mode = -1;
    } else if (letter == 'B') {
        if (device_table.palette_class == 1) {
            WRITS(kMessageInappropriateDevice);
            return false;
        }
        dotted_pass.dot_level = 0;
        const int32_t a = r.integer_arguments[1];
        const int32_t b = r.integer_arguments[2];
        if (a < 0 || b < 0) {
            mode = -10000000;
        } else {
            const int64_t wide = -static_cast<int64_t>(a) - 1000 * static_cast<int64_t>(b) - 2;
            if (wide < INT32_MIN) {
                // The code would not fit the drawing-mode word.
                WRITS(kMessageNotPossible);
                return false;
            }
            mode = static_cast<int32_t>(wide);
            if (device_table.output_class == 1) {
                // The S group's repeat word already drew this shading on the file device.
                const int32_t word = parameters.repeat_word;
                const int32_t own = word % 1000000;
                const bool same_device = selected_device_is(word / 1000000);
                if (word != 0 && ((same_device && b * 1000 + a == own) || (!same_device && b * 1000 + a == 1000))) {
                    return false;
                }
            }
        }
    }
    return true;
}


// No picture begun yet in the open plot file: a text or addition without arguments has
// nothing to go on.
bool nothing_to_add_to() {
    return device_table.output_class == 1 && R().argument_count == 0 && plot_file.mark_count == 0;
}

// The title text drawn as a text addition, then the font label's system Echo file.
void draw_title_text() {
    CommandReaderBlock& r = R();
    EchoBlock& e = echo_block;
    if (nothing_to_add_to()) {
        WRITS(kMessageNotPossible);
        return;
    }
    if (r.data_line_mode < 3 && e.w_text_window_mark == 0) TXTWDW(1);
    if (r.argument_count == 0) hooks.SFINTA(PanelStatus::command_waits);
    note_group_call("ADDPL", 10);
    ADDPL(10);
    if (replaying()) r.replay_error_state = control_block.status;
    control_block.status = 0;
    if (r.integer_arguments[1] == -4) return;
    if (group_words.font_label.at(1) == ' ') {
        if (r.data_line_mode == 0) TXTWDW(0);
        return;
    }
    if (device_table.palette_class == 1) return;
    panel_state.system_echo_call_flag = 1;
    e.timing_suppress_unit = control_block.next_replay_unit;
    char line[24];
    std::snprintf(line, sizeof line, "U C \"$fonts %-6.6s\"", std::string(group_words.font_label.slice(1, 6)).c_str());
    queue_command(line);
    r.pending_length = 19;
    if (r.data_line_mode != 0) {
        e.saved_data_line_mode = r.data_line_mode;
        r.data_line_mode = 0;
    }
    park_kept_rest();
    e.w_text_window_mark = 1;
}

// The 2-D additions of the X group; false when the letter is not one of them.
bool x_addition(char letter) {
    CommandReaderBlock& r = R();
    const bool two_points = r.argument_count == 2 || (r.hide_mark == 1 && r.argument_count == 0);
    const bool repeating = group_words.k_repeat_mark != 0;
    int mode = 0;
    switch (letter) {
        case 'A': mode = 1; break;
        case 'C':
        case 'L': mode = r.argument_count > 0 ? 3 : 4; break;
        case 'F': mode = 5; break;
        case 'G': mode = 6; break;
        case 'R': mode = 7; break;
        case 'E': mode = 8; break;
        default: return false;
    }
    if ((mode == 7 || mode == 8) && two_points) {
        // A closing point and an arrow point are the point-list form with its end code.
        r.integer_arguments[3] = mode == 7 ? 1 : 2;
        r.real_arguments[3] = static_cast<float>(r.integer_arguments[3]);
        r.argument_count = 3;
        mode = 6;
    }
    const bool nothing_given = r.argument_count == 0 && r.hide_mark == 0;
    if (mode == 1) {
        TXTWDW(1);
        note_group_call("ADDPL", 1);
        ADDPL(1);
        ADDPL(2);
        group_words.last_x_letter = r.command_letters[2];
    } else if (mode == 3 || mode == 4) {
        // The two-letter forms draw nothing (their additions are not part of the program);
        // the picture is still made ready for them: cleared in screen mode.
        if (control_block.screen_mode_word != 0) {
            note_group_call("GRAFTM", 3);
            GRAFTM(GraphicsService::on);
            GRAFTM(GraphicsService::clear);
            GRAFTM(GraphicsService::off);
        } else {
            TXTWDW(1);
        }
        const int form = mode == 3 && repeating ? -3 : mode;
        note_group_call("ADDPL", form);
        ADDPL(form);
        group_words.last_x_letter = r.command_letters[2];
    } else if (mode == 6 || mode == 7) {
        // The point-list form, and the region form with the cursor (which draws nothing in
        // this program); both are drawn negated during the K group's redraw sequence.
        if (nothing_given) {
            hooks.SFINTA(mode == 7 && r.command_variant_flag != 0 ? PanelStatus::busy : PanelStatus::command_waits);
        }
        const int form = repeating ? -mode : mode;
        note_group_call("ADDPL", form);
        ADDPL(form);
        hooks.SFINTA(PanelStatus::idle);
        group_words.k_repeat_mark = 0;
    } else {
        note_group_call("ADDPL", mode);
        ADDPL(mode);
        hooks.SFINTA(PanelStatus::idle);
    }
    if (replaying()) r.replay_error_state = control_block.status;
    control_block.status = 0;
    TXTWDW(0);
    return true;
}

// The shading override: the cell outline drawn as X alone with the shading switch off and
// the shading code flag at most 1 (without arguments); both words come back when the
// command ends.
struct ShadingOverride {
    int32_t shading_switch = 0;
    int32_t shading_code_flag = 0;
    bool active = false;

    void begin() {
        ParameterBlock& p = parameters;
        shading_switch = p.shading_switch;
        shading_code_flag = p.shading_code_flag;
        active = true;
        if (R().argument_count == 0) {
            p.shading_switch = 0;
            p.shading_code_flag = std::min(p.shading_code_flag, 1);
        }
        note_group_call("XUNIT", 0);
        XUNIT();
    }
    ~ShadingOverride() {
        if (!active) return;
        parameters.shading_switch = shading_switch;
        parameters.shading_code_flag = shading_code_flag;
    }
};

}  // namespace

void run_pattern(int32_t number) {
    CommandReaderBlock& r = R();
    COMSAV(r.command_letters[1], r.command_letters[2]);
    // The selected atoms and bonds are the pattern set the pattern file's commands work on.
    ABCSAV(1);
    panel_state.system_echo_call_flag = 1;
    echo_block.timing_suppress_unit = control_block.next_replay_unit;
    char line[24];
    std::snprintf(line, sizeof line, "U C \"$patt %6d\"", static_cast<int>(number));
    queue_command(line);
    r.pending_length = 18;
    park_kept_rest();
    echo_block.kept_text_window_mark = 1;
}

void RDCO23(int32_t& result) {
    CommandReaderBlock& r = R();
    const int32_t hand_over = result;
    result = kGroupDone;
    if (hand_over == kGroupDrawTitleText) {
        draw_title_text();
        return;
    }
    if (parameters.text_mode_switch != 0 || r.replay_error_state != 0) return;
    if (graphics_refused()) {
        result = kGroupUnrecognised;
        return;
    }
    prepare_repeat_line("Y C:S C 0 -1:");
    const CommandEntry* entry = find_command(code('W'), r.command_letters[2]);
    if (entry != nullptr && entry->position == 0) {
        // The text line: quoted text goes to the title text first.
        r.command_variant_flag = 0;
        if (stand_in_parameters.quoted_text_flag > 0) {
            result = kGroupSetTitleText;
            return;
        }
        draw_title_text();
        return;
    }
    // A letter not in the table (or W #) draws in the last drawing mode.
    if (entry != nullptr && entry->position < 16) group_words.last_w_mode = entry->position;
    const int32_t k = group_words.last_w_mode;
    if (k > 9 && k < 13) TRANSF(transf::cell_set_up);
    view_block.picture_position[1] = r.real_arguments[1];
    view_block.picture_position[2] = r.real_arguments[2];
    if (parameters.label_reset != 0) {
        const int32_t n = atom_table.count();
        for (int32_t i = 1; i <= n; ++i) atom_table.label_position[i] = 0;
        WRITS(kMessageLabelPositionsCleared);
    }
    TXTWDW(1);
    view_block.picture_position[3] = r.command_variant_flag != 0 ? 1.0f : 0.0f;
    if (r.integer_arguments[1] > 999) {
        view_block.picture_position[1] = 0.0f;
        view_block.picture_position[3] = -1.0f;
    }
    fill_picture_command(r.command_variant_flag);
    // The labels read their offsets and the label request from the picture position words.
    picture_command.label_offset_x = view_block.picture_position[1];
    picture_command.label_offset_y = view_block.picture_position[2];
    picture_command.label_request = view_block.picture_position[3];
    note_group_call("GRAFEX", k);
    hooks.SFINTA(PanelStatus::busy);
    GRAFEX(k, -1);
    hooks.SFINTA(PanelStatus::idle);
    if (replaying()) r.replay_error_state = picture_report.saved_status;
}

void RDCO24(int32_t& result) {
    CommandReaderBlock& r = R();
    result = kGroupDone;
    if (parameters.text_mode_switch != 0 || r.replay_error_state != 0) return;
    if (graphics_refused()) {
        result = kGroupUnrecognised;
        return;
    }
    const CommandEntry* entry = find_command(code('X'), r.command_letters[2]);
    if (entry == nullptr) {
        result = kGroupUnrecognised;
        return;
    }
    prepare_repeat_line("y C:S C 1 -1:");
    const char letter = r.command_letters[2] == 0 ? '\0' : static_cast<char>('A' + r.command_letters[2] - 1);
    const bool picture = letter == '\0' || letter == 'S' || letter == 'Q' || letter == 'B';
    ShadingOverride shading;
    if (!picture) {
        if (x_addition(letter)) return;
        if (letter == 'P') {
            // Two numbers a and b name pattern 100 a + b.
            if (r.argument_count >= 2) {
                const int64_t number = 100 * static_cast<int64_t>(r.integer_arguments[1]) + r.integer_arguments[2];
                r.integer_arguments[1] = static_cast<int32_t>(std::clamp<int64_t>(number, -99999, 999999));
                r.argument_count = 1;
            }
            note_group_call("pattern", r.integer_arguments[1]);
            run_pattern(std::clamp(r.integer_arguments[1], -99999, 999999));
            return;
        }
        if (letter != 'O') {
            result = kGroupUnrecognised;
            return;
        }
        shading.begin();
    }
    if (letter == '\0' || letter == 'S') WARNNG();
    int32_t mode = 0;
    if (!x_picture_mode(letter, mode)) return;
    fill_picture_command(0);
    // After an X B (for the other pictures) or a two-letter addition the picture stays as it
    // is on the screen: no monitor preview.
    const int32_t last = group_words.last_x_letter;
    const bool after_b = last == code('B') && letter != 'B';
    const bool after_addition = last == code('C') || last == code('L');
    if (control_block.screen_mode_word != 0 && picture_command.selection_active == 0 && !after_b && !after_addition) {
        MONIT(1);
    } else {
        TXTWDW(1);
    }
    note_group_call("GRAFEX", mode);
    hooks.SFINTA(PanelStatus::busy);
    GRAFEX(mode, 1);
    hooks.SFINTA(PanelStatus::idle);
    if (replaying()) r.replay_error_state = picture_report.saved_status;
    r.hide_mark = 3;
    group_words.last_x_letter = r.command_letters[2];
}

void USERZ(int32_t letter, int32_t& handled) {
    CommandReaderBlock& r = R();
    handled = 1;
    switch (letter) {
        case code('A'): {
            RecordWriter w;
            w.x(1).a(1, std::string(1, static_cast<char>('A' + letter - 1)));
            for (int32_t i = 1; i <= 3; ++i) w.f(8, 3, r.real_arguments[i]);
            show_line(w.str());
            break;
        }
        case code('B'):
            if (r.real_arguments[1] < 0.01f) {
                page_reformat.x_min = 80;
                page_reformat.x_max = 580;
                page_reformat.y_min = 100;
                page_reformat.y_max = 440;
                note_group_call("REFORM", 0);
                REFORM(0);
            } else {
                page_reformat.colour_steps = 8;
                page_reformat.main_colours = 0;
                note_group_call("REFORM", 1);
                REFORM(1);
            }
            break;
        case code('D'): {
            show_line(" Enter DOS command >> ");
            WRITS(kMessageReadFileName);
            const std::string_view line = file_name_block.requested_file_name.slice(1, file_name_block.requested_file_name.length());
            // Only what is typed runs at once. A data set never starts a program; a command
            // file's line is shown and runs only when the user answers the question.
            const int32_t source = control_block.current_input_unit;
            if (source == control_block.work_data_set_unit) {
                WRITS(kMessageSystemCommand);
                break;
            }
            if (source != control_block.keyboard_unit && !line.empty()) {
                const std::string kept(line);
                show_file_message(-kMessageSystemCommand, kept);
                WRITS(kMessageAskContinue);
                const bool no = answer_word() == 1;  // n, no, Esc
                answer_word() = 0;
                if (no) break;
                file_name_block.requested_file_name.assign(kept);
            }
            // The answer runs as one program with its arguments, never through a shell.
            const std::vector<std::string> words =
                split_command_words(file_name_block.requested_file_name.slice(1, file_name_block.requested_file_name.length()));
            if (!words.empty()) {
                note_group_call("CISSUE", static_cast<int32_t>(words.size()));
                CISSUE(words);
            }
            break;
        }
        case code('M'):
            control_block.screen_mode_word = 1;
            parameters.screen_hold_word = 0;
            {
                const int32_t i1 = r.integer_arguments[1];
                if (i1 == 0 || i1 == 1) {
                    note_group_call("SURFIN", i1);
                    panel_command(i1);
                } else if (i1 > 4) {
                    SFICON(i1);  // a user field
                }
            }
            break;
        case code('T'):
            note_group_call("HLSDMO", 0);
            HLSDMO();
            break;
        default:
            handled = 0;
            break;
    }
}

}  // namespace gittron
