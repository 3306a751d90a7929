#include "app/commands/group_rotation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/model_listings.hpp"
#include "common/panel_state.hpp"
#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/file_name_block.hpp"
#include "common/parameter_block.hpp"
#include "devices/raster/transfer.hpp"
#include "devices/text_area.hpp"
#include "panel/display_parameters.hpp"
#include "panel/frame_files.hpp"
#include "panel/rotation_actions.hpp"
#include "panel/rotation_loop.hpp"
#include "panel/rotation_words.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/tokenizer.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

constexpr float kRadiansPerDegree = 0.0174533f;

CommandReaderBlock& R() { return command_reader; }
RotationWords& W() { return rotation_words; }

int32_t letter(char c) { return letter_code(c); }

// The step lines of display states 1-3, and where the label step goes into them.
struct StepLine {
    const char* text;
    int32_t insert_column;
};
constexpr StepLine kStepLines[3] = {
    {"L O 2:X Q:        L O:O #", 11},
    {"L O 2:G O:X:        L O:O #", 13},
    {"L O 2:G S:X B 4:X:        L O:O #", 19},
};

// The typed rotation line leaves the log (and the Echo file being recorded): the view
// lines written at the end replace it. Only the line itself is taken back.
void take_line_back() {
    CommandReaderBlock& r = R();
    if (r.line_source != kLineTyped) return;
    const std::string typed(r.card_line.slice(1, std::max(r.card_line.length(), 1)));
    auto take_back = [&typed](int32_t unit) {
        if (!unit_is_open(unit) || backspace_unit(unit) != Io::ok) return;
        std::string last;
        if (read_record(unit, last) != Io::ok) return;
        while (!last.empty() && last.back() == ' ') last.pop_back();
        std::string want = typed;
        while (!want.empty() && want.back() == ' ') want.pop_back();
        if (last == want) backspace_unit(unit);
    };
    take_back(control_block.log_unit);
    if (control_block.recording_flag > 0) {
        take_back(control_block.echo_record_unit);
        control_block.recording_flag = -1;
    }
}

// Closing steps: the reached view is rebuilt exactly and written as command lines.
void close_rotation() {
    SRCOOR(3);
    float unused = 0.0f;
    ANIPAR(92, unused);
    SRCOOR(4);
    WINFUN(WindowService::sleeper_polls_normal);
    WINFUN(WindowService::apply_palette_save_under_text);
    W().angle_per_step = 0.0f;
    // The rotation has ended: it is at rest (the sleeper indicator may show again).
    W().step_angle = 0.0f;
    file_name_block.saved_echo_parameters = W().kept_parameter_words;
}

void finish_stepping();
void one_step();

bool command_file_named() { return control_block.category_name_flags[kCommand] != 0; }

// Display state 4: the last command file is replayed as the step. Its parameter words tell
// it whether to label; the stepping goes on when it ends (a rest of the line waits).
void queue_command_file_step() {
    RotationWords& w = W();
    FixedText<kEchoParameterWidth>& third = file_name_block.saved_echo_parameters[3];
    third = w.sequence_variant == 2 ? "$" : w.sequence_variant == 1 ? "w" : "";
    panel_state.system_echo_call_flag = 2;
    echo_block.timing_suppress_unit = control_block.next_replay_unit;
    park_kept_rest();
    queue_command("U C \" \"");
}

// The next step line of the current display state goes into the pending command buffer.
void queue_step_line() {
    RotationWords& w = W();
    if (display_state() == 4 && command_file_named()) {
        queue_command_file_step();
        return;
    }
    const int32_t state = std::clamp(display_state(), 1, 3);
    std::string line = kStepLines[state - 1].text;
    if (w.sequence_variant != 0) {
        const std::string labels = w.sequence_variant == 1 ? "W # #(H:" : "W # $  :";
        line.replace(static_cast<std::size_t>(kStepLines[state - 1].insert_column - 1), labels.size(), labels);
    }
    queue_command(line);
}

void one_step() {
    RotationWords& w = W();
    int32_t& st = control_block.status;
    if (rotation_mode_state() > 1) {
        KEYCHK(key_check::read_key);
        take_last_interaction(st);
        if (st == 0) CURCHK(0);
    }
    if (w.axis_given == 0) {
        ARRDEC();
    } else {
        w.step_counter += 1;
        if (w.step_limit != 0 && w.step_limit == w.step_counter) st = 1;
    }
    // Without a display, a run that only Esc could end stops after its first step.
    const bool open_ended = w.axis_given == 0 || w.step_limit <= 0;
    if (st == 0 && open_ended && rotation_mode_state() > 1 && rotation_input_ended()) st = 1;
    if (display_state() == 0) {
        w.end_code = -1;
        w.panel_return = 1;
        finish_stepping();
        return;
    }
    if (st == 1) {
        w.end_code = 1;
        finish_stepping();
        return;
    }
    const float angle = current_rotation_step();
    // Frame recording: the picture on the screen goes to the next frame file.
    if (w.continuous_mode == 2 && (std::fabs(angle) > 0.0001f || (w.frame_switch != 0 && w.frame_switch != 4))) {
        st = 0;
        ANIFIL(1);
        if (st == 0) {
            WINFUN(WindowService::apply_palette_save_under_text);
            SAVRES(0, 2);
        }
        if (st != 0) {
            w.end_code = 1;
            finish_stepping();
            return;
        }
    }
    const int32_t axis = w.axis_given != 0 ? w.stepping_axis : w.motion_axis;
    if (std::fabs(angle) >= 0.001f && axis >= 1 && axis <= 3) {
        const float a = display_state() > 2 ? angle * w.state3_speed_factor : angle;
        turn_or_shift_model(axis, a, w.motion_mode % 10 >= kMotionShift);
        w.motion_axis = axis;
        REALPR();
        w.pending_angle += a;
        w.accumulated_angle += a;
    }
    queue_step_line();
    if (rotation_mode_state() == 1) STREST(10);
    STREST(11);
    // Until the step is shown it draws into a copy of the picture area: text written meanwhile
    // (the view listing) is placed from that area's corner. Text written between the steps
    // (help, frame files) goes to the window as it stands.
    if (region_exists(kScreenCopyRegion)) {
        const DeviceEntry& screen = device_table.entry[device_table.screen_device];
        control_block.text_offset_x = static_cast<float>(limit_min(screen.x_limit));
        control_block.text_offset_y = static_cast<float>(limit_max(screen.y_limit) - window_y_max());
    }
    rotation_mode_state() = 2;
}

void finish_stepping() {
    RotationWords& w = W();
    const int32_t end = w.end_code;
    w.end_code = 0;
    w.motion_axis = 4;
    REALPR();
    rotation_mode_state() = 0;
    CURCHK(-1);
    if (w.panel_return == 0) hooks.SFINTA(PanelStatus::rotation_ends);
    if (end >= 0) w.panel_return = 0;
    w.axis_given = 0;
    control_block.text_offset_x = 0.0f;
    control_block.text_offset_y = 0.0f;
    if (end < 0) {
        // The panel asked for the line drawing: the rotation goes on interactively.
        interactive_rotation(0);
        return;
    }
    TXTWDW(0);
    close_rotation();
}

void start_stepping() {
    RotationWords& w = W();
    if (w.panel_return == 0) {
        hooks.SFINTA(PanelStatus::command_waits);
        hooks.SFINTA(PanelStatus::rotation_starts);
    }
    w.panel_return = 0;
    rotation_mode_state() = 1;
    control_block.last_interaction_code = 0;
    w.angle_per_step = w.axis_given != 0 ? w.angle_step : 0.0f;
    w.accumulated_angle = 0.0f;
    if (w.axis_given == 0) {
        // Keys start the motion.
        w.motion_axis = 0;
        w.step_angle = 0.0f;
    }
    w.stepping_level = replay_level();
    CURCHK(1);
    // The stored parameter words are put back at the end; label words are not kept.
    FixedArray<FixedText<kEchoParameterWidth>, 3>& stored = file_name_block.saved_echo_parameters;
    w.kept_parameter_words = stored;
    for (int i = 1; i <= 3; ++i) {
        if (stored[i] == "w" || stored[i] == "$") stored[i].clear();
    }
    one_step();
}

}  // namespace

void continue_stepping() {
    RotationWords& w = W();
    if (parameters.rotation_listing_switch != 0 && std::fabs(w.angle_per_step) > 0.001f &&
        (display_state() == 1 || display_state() == 2)) {
        int32_t code = -8;
        LIST(code);
    }
    if (w.end_code == 0) {
        STREST(12);
        rotation_hooks.run_drawn();
    }
    STREST(13);
    control_block.text_offset_x = 0.0f;
    control_block.text_offset_y = 0.0f;
    if (w.end_code != 0) {
        finish_stepping();
        return;
    }
    one_step();
}

void command_file_ended(int32_t replay_error) {
    RotationWords& w = W();
    if (rotation_mode_state() == 0 || replay_level() != w.stepping_level) return;
    if (replay_error != 0 && w.end_code == 0) w.end_code = replay_error;
    continue_stepping();
}

void interactive_rotation(int32_t axis) {
    RotationWords& w = W();
    if (control_block.screen_mode_word == 0) TXTWDW(1);
    if (w.panel_return == 0) {
        hooks.SFINTA(PanelStatus::command_waits);
        hooks.SFINTA(PanelStatus::rotation_starts);
    } else {
        hooks.SFINTA(PanelStatus::rotation_panel_changed);
    }
    w.panel_return = 0;
    display_state() = 0;
    REALT(axis);
    if (display_state() != 0) {
        hooks.SFINTA(PanelStatus::rotation_panel_changed);
        w.panel_return = 1;
        start_stepping();
        return;
    }
    TXTWDW(0);
    const int32_t status = control_block.status;
    hooks.SFINTA(PanelStatus::rotation_ends);
    hooks.SFINTA(PanelStatus::idle);
    control_block.status = status;
    close_rotation();
}

void run_o_group(int32_t& result) {
    CommandReaderBlock& r = R();
    RotationWords& w = W();
    result = kGroupDone;
    const int32_t second = r.command_letters[2];
    if (second == letter('I')) {
        if (r.argument_count > 0) REALIN(2);
        return;
    }
    if (second == letter('R')) {
        // One row of the accumulated view transform; the third applies it.
        const int32_t row = r.integer_arguments[1];
        if (row < 1 || row > 3) return;
        for (int j = 1; j <= 4; ++j) {
            const int32_t item = 3 + j;
            w.view_transform[4 * (row - 1) + j] =
                item <= item_list.item_count ? static_cast<float>(item_list.item_values[item]) : 0.0f;
        }
        if (row == 3) SRCOOR(-3);
        return;
    }
    if (second == letter('M')) {
        display_state() = std::min(std::abs(r.integer_arguments[1]), 4);
        w.sequence_variant = std::min(std::abs(r.integer_arguments[2]), 2);
        return;
    }
    if (second == letter('S')) {
        control_block.frame_permission = r.argument_count > 0 ? 0.0f : 1.0f;
        return;
    }
    const bool axis_letter = second == letter('X') || second == letter('Y') || second == letter('Z');
    const bool zoom_form = second == letter('A');
    const bool next_step = second == 27;
    if (second != 0 && !axis_letter && !zoom_form && !next_step) {
        result = kGroupUnrecognised;
        return;
    }
    if (atom_table.count() == 0) return;

    if (next_step && rotation_mode_state() != 0) {
        continue_stepping();
        return;
    }

    if (axis_letter && display_state() != 0) w.axis_given = 1;
    if (w.axis_given != 0 && rotation_mode_state() == 0) {
        w.step_counter = 0;
        w.angle_step = r.real_arguments[1] * kRadiansPerDegree;
        if (display_state() > 2 && std::fabs(w.state3_speed_factor) > 1.0e-6f) w.angle_step /= w.state3_speed_factor;
        w.step_limit = static_cast<int32_t>(std::clamp(r.real_arguments[2] + 1.0f, -2.0e9f, 2.0e9f));
        w.stepping_axis = second == letter('X') ? 1 : second == letter('Y') ? 2 : 3;
    }
    if (!next_step) {
        WINFUN(WindowService::arm_sleeper);
        WINFUN(WindowService::sleeper_polls_for_rotation);
        w.explicit_step = r.real_arguments[1];
        if (display_state() == 0 && std::fabs(w.state0_speed_factor) > 1.0e-6f) w.explicit_step /= w.state0_speed_factor;
        w.step_count_request = r.real_arguments[2];
    }
    // Every rotation command starts with no changes to write.
    float unused = 0.0f;
    ANIPAR(91, unused);
    w.panel_return = 0;
    take_line_back();
    if (device_table.output_class == 1 || panel_state.enhancement_factor > 1) {
        WRITS(kMessageInappropriateDevice);
        w.axis_given = 0;
        return;
    }
    SRCOOR(1);
    SRCOOR(2);
    if (panel_state.panel_active != 0 && display_state() > 2) display_state() = 1;
    if (display_state() == 4 && !command_file_named()) display_state() = 1;
    w.aligned_direction_code = 0;
    if (w.motion_mode % 10 == kMotionStep) w.motion_mode = kMotionRotate;
    REALIN(0);
    if (display_state() == 0) {
        int32_t axis = 0;
        if (zoom_form) w.explicit_step = -1000000.0f;
        if (axis_letter) axis = w.axis_given != 0 ? w.stepping_axis : (second == letter('X') ? 1 : second == letter('Y') ? 2 : 3);
        w.axis_given = 0;
        interactive_rotation(axis);
        return;
    }
    start_stepping();
}

}  // namespace gittron
