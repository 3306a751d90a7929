#include "app/commands/group_parameters.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_model.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "panel/panel_status.hpp"
#include "shell/command_reader.hpp"
#include "shell/command_table.hpp"
#include "shell/hooks.hpp"
#include "app/commands/group_output.hpp"
#include "analysis/device_parameters.hpp"
#include "analysis/geometric_analyses.hpp"
#include "analysis/parameter_changer.hpp"
#include "analysis/selection.hpp"
#include "app/commands/group_services.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"
#include "structure/bond_search.hpp"

namespace gittron {

namespace {

CommandReaderBlock& R() { return command_reader; }

// Position of the current command in its group's letter table; 0 (after message 303 or
// 316) when there is nothing to run.
int32_t table_position() {
    const CommandEntry* entry = built_command_or_refuse();
    return entry != nullptr ? entry->position : 0;
}

// The separator class directly behind the second command word.
int32_t separator_behind_second_word() {
    const int32_t i = R().first_argument_index - 1;
    if (R().kept_letter_count > 0 || i < 1 || i > item_list.item_count) return -1;
    return std::abs(item_list.item_types[i]) % 100;
}

// Prompts for an atom label and a text (113, then the answer line 4).
void ask_atom_label() {
    WRITS(kMessageEnterAtomLabel);
    WRITS(kMessageReadAnswer);
}

// G D: choose the output device; "$devini" then sets it up.
void device_choice() {
    CommandReaderBlock& r = R();
    if (replaying() && r.replay_error_state != 0 && r.argument_count > 0) return;
    if (panel_state.enhancement_factor != 0 && replaying() &&
        !(r.argument_count == 0 && separator_behind_second_word() == kSepSlash)) {
        return;
    }
    if (stand_in_parameters.quoted_text_flag > 0) file_name_block.requested_file_name = file_name_block.quoted_text;
    change_parameter(-49);
    if (r.integer_arguments[1] < 10 && r.command_variant_flag == 0) {
        panel_state.system_echo_call_flag = 1;
        echo_block.timing_suppress_unit = control_block.next_replay_unit;
        queue_command("U C \"$devini\"");
        park_kept_rest();
        echo_block.kept_text_window_mark = 1;
        if (panel_state.panel_active != 0) hooks.SFINTA(PanelStatus::device_chosen_by_command);
        WRTEYW(0);
    }
}

// G P: screen colours, set up on the screen device whatever device is selected.
void screen_colours() {
    CommandReaderBlock& r = R();
    group_words.screen_colour_word = r.integer_arguments[3];
    const ScreenDeviceScope on_the_screen;
    int p = 100;
    int a = r.integer_arguments[1];
    int b = r.integer_arguments[2];
    note_group_call("GRAE", 100);
    GRAE(p, a, b);
    // The panel takes the new colours, unless '!' asked for another palette step.
    if (panel_state.panel_active != 0 && (r.command_variant_flag == 0 || r.integer_arguments[1] < 2)) {
        note_group_call("SURFIN", 1);
        SURFIN(1);
    }
}

// G T: the tile of a Resolution Enhancement. The frame goes back to the whole enlarged
// picture as the device set-up laid it out (the picture window is one tile of it); the
// picture is fitted into the frame and each tile shows its part of it.
void tile() {
    CommandReaderBlock& r = R();
    if (panel_state.enhancement_factor == 0) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    panel_state.tile_column = std::abs(r.integer_arguments[1]);
    panel_state.tile_row = std::abs(r.integer_arguments[2]);
    PictureFrame& f = device_table.frame;
    f.lower_left_x = f.copy_lower_left_x;
    f.lower_left_y = f.copy_lower_left_y;
    f.upper_right_x = f.copy_upper_right_x;
    f.upper_right_y = f.copy_upper_right_y;
}

}  // namespace

// B P: the molecules of a packed crystal completed, repeats and loose copies deleted, the
// bonds searched again (not after deleting the copies alone).
void complete_molecules() {
    CommandReaderBlock& r = R();
    if (atom_table.atom_count < 2 || r.replay_error_state != 0) return;
    hooks.SFINTA(PanelStatus::busy);
    const int mode = 8 + r.integer_arguments[1];
    note_group_call("LSQPL", mode);
    LSQPL(mode);
    keep_replay_error();
    change_parameter(72);
    if (r.replay_error_state == 0 && r.integer_arguments[1] != 2) {
        int32_t all = 0;
        note_group_call("AUTBND", all);
        AUTBND(all);
        keep_replay_error();
    }
    hooks.SFINTA(PanelStatus::idle);
    control_block.status = 0;
}

void run_b_group() {
    const int32_t k = table_position();
    if (k >= 1 && k <= 6) change_parameter(60 + k);
    if (k == 0 && R().command_letters[2] == 'P' - 'A' + 1) complete_molecules();
}

void run_c_group() {
    CommandReaderBlock& r = R();
    const int32_t k = table_position();
    if (k == 0) return;
    if (k == 3 && r.argument_count == 2) {
        const int32_t packed = r.integer_arguments[2];
        r.integer_arguments[2] = packed / 10;
        r.integer_arguments[3] = packed % 10;
    }
    if (k == 8) {
        if (stand_in_parameters.selection_switch == 0) {
            WRITS(kMessageModelLocked);
            return;
        }
        if (stand_in_parameters.quoted_text_flag <= 0) ask_atom_label();
        panel_changer_words.stale = 1;
    }
    if (k == 9 && r.integer_arguments[1] != 0) {
        parameters.label_reset = std::abs(r.integer_arguments[1]) % 2;
        if (r.integer_arguments[1] != 1) return;
    }
    change_parameter(k <= 7 ? k : 76 + k);
}

void run_g_group() {
    CommandReaderBlock& r = R();
    const int32_t k = table_position();
    if (k == 0) return;
    int32_t code = 20 + k;
    switch (k) {
        case 5:
            group_words.shading_argument = r.integer_arguments[1];
            r.integer_arguments[1] += 30;
            break;
        case 7:
            panel_changer_words.stale = 1;
            break;
        case 10:
            device_choice();
            return;
        case 11:
            code = 25;
            r.real_arguments[2] = r.real_arguments[1];
            r.integer_arguments[1] = 100;
            break;
        case 12:
            screen_colours();
            return;
        case 13:
        case 14:
            group_words.raster_form_argument = r.integer_arguments[1];
            code = 25;
            r.integer_arguments[1] = 10 * (k - 13) + r.integer_arguments[1] + 40;
            break;
        case 15:
            tile();
            return;
        default:
            break;
    }
    change_parameter(code);
}

void run_m_group() {
    const int32_t k = table_position();
    if (k >= 1 && k <= 9) change_parameter(30 + k);
    if (k == 10) {
        note_group_call("CHFRPR", 0);
        CHFRPR();
    }
}

void run_s_group() {
    CommandReaderBlock& r = R();
    const int32_t k = table_position();
    if (k == 0) return;
    const int32_t i1 = r.integer_arguments[1];
    const int32_t n = r.argument_count;
    const bool shading_digit = device_table.shading_units != 0;
    if (shading_digit) {
        bool allowed = true;
        if (k == 5) allowed = i1 == 1 || i1 == 1000 || i1 == 99 || i1 == 100 || r.integer_arguments[2] == -1;
        if (k == 17) allowed = false;
        if (k == 18) allowed = n == 0 || (n == 1 && i1 == 1) || (n == 2 && i1 == 0 && r.integer_arguments[2] == 1);
        if (!allowed) {
            WRITS(kMessageInappropriateDevice);
            return;
        }
    }
    if (k == 18) {
        if ((file_device() || shading_digit) && n == 0) {
            r.integer_arguments[1] = 0;
            r.integer_arguments[2] = 1;
            r.real_arguments[1] = 0.0f;
            r.real_arguments[2] = 1.0f;
            r.argument_count = 2;
        }
        if (file_device() && device_table.palette_class == 2 && r.argument_count < 3) {
            // On a colour file device one colour is kept in the repeat word and drawn by the
            // screen switch (the plot-file command then queues the colour lines).
            // a and b are kept to three digits each so the packed word cannot overflow.
            const int32_t a = std::clamp(r.integer_arguments[1], -999, 999);
            const int32_t b = std::clamp(r.integer_arguments[2], -999, 999);
            parameters.repeat_word = device_table.device_number * 1000000 + b * 1000 + a;
            r.integer_arguments.fill(0);
            r.real_arguments.fill(0.0f);
            r.argument_count = 0;
            screen_switch();
            return;
        }
    }
    change_parameter(k == 19 ? 67 : 40 + k);
    // A main colour of the panel's own fields was defined again: the panel takes it.
    if (k == 17 && panel_state.panel_active != 0 && i1 < 6) {
        note_group_call("SURFIN", 1);
        SURFIN(1);
    }
}

// F: one selection mask by the second letter's table position (F alone clears them all).
void run_f_group() {
    CommandReaderBlock& r = R();
    int32_t k = 0;
    if (r.command_letters[2] != 0) {
        k = table_position();
        if (k == 0) return;
    }
    MASKE(r.negated_word_flag != 0 ? -k : k);
}

}  // namespace gittron
