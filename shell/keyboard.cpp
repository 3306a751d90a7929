#include "common/panel_state.hpp"
#include "shell/keyboard.hpp"

#include <algorithm>
#include <cmath>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "platform/system_services.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(KeyboardBlock, keyboard_block);

namespace {

// The longest sleep of the line reader without a window event: the sleeper indicator is
// looked at again at least this often.
constexpr double kLineReadWait = 0.5;

// The next waiting key in typing order (0 when none), with the two-part codes joined.
int next_key() {
    int key = GET_WKEY1();
    if (key == 367 || key == 342) key = GET_WKEY1();
    if (key == 1110) key = GET_WKEY1() - 512;
    if (key != 0) WINFUN(WindowService::arm_sleeper);  // a key resets the sleeper
    return key;
}

}  // namespace

void KEYCHK(int mode) {
    int32_t& status = control_block.status;
    status = 0;
    if (mode == 0) return;
    if (mode > 0) WINFUN(WindowService::sleeper_indicator);
    if (mode == key_check::typed_line) {
        // Every key as typed, special keys too (the line reader decides what they type); the
        // resize flag is used up also when the resize came in the same poll as the key, so
        // that it never reaches the work the line starts.
        const int key = next_key();
        shell_words.key_code = key;
        if (shell_words.resize_flag != 0) {
            shell_words.resize_flag = 0;
            status = 1;
        }
        if (key == key_escape) {
            status = 1;
            control_block.last_interaction_code = 1;
        }
        return;
    }
    if (shell_words.resize_flag != 0) {
        shell_words.resize_flag = 0;
        status = 1;
        return;
    }
    if (mode < 0 || mode == 2) {
        // Polls during work look for Esc only: keys typed ahead stay queued, in order,
        // for the next line read.
        if (take_waiting_key(key_escape)) {
            WINFUN(WindowService::arm_sleeper);
            shell_words.key_code = key_escape;
            status = 1;
            control_block.last_interaction_code = 1;
        }
        return;
    }
    int key = next_key();
    if (key == 27) status = 1;
    if (key == 353) key = '8';
    if (key == 356) key = '4';
    if (key == 358) key = '6';
    if (key == 361) key = '2';
    if (key > 255) key -= 256;
    shell_words.key_code = key;
    if (key == 77) status = 2;
    else if (key == 75) status = 3;
    else if (key == 80) status = 4;
    else if (key == 72) status = 5;
    else if (key == '4') status = 6;
    else if (key == '6') status = 7;
    else if (key == '8') status = 8;
    else if (key == '2') status = 9;
    else if (key == 76) status = 10;
    else if (key == 'x' || key == 'X') status = 11;
    else if (key == ' ') status = 12;
    else if (key == 'm' || key == 'M') status = 13;
    if (status != 0) control_block.last_interaction_code = status;
}

void MOUSEP(int mode) {
    mode = std::abs(mode);
    KeyboardBlock& k = keyboard_block;
    const DeviceEntry& screen = device_table.entry[kScreenDevice];
    if (mode == 0) {
        k.mouse_x_min = limit_min(screen.x_limit);
        k.mouse_x_max = limit_max(screen.x_limit);
        k.mouse_y_min = limit_min(screen.y_limit);
        k.mouse_y_max = limit_max(screen.y_limit);
        TIMCHK(0);
        shell_words.last_activity_time = control_block.clock;
        WINFUN(WindowService::sleeper_polls_normal);
        return;
    }
    if (mode == 5) {
        SET_MOUSE_POSITION(panel_state.mouse_x, k.mouse_y_max - panel_state.mouse_y);
        return;
    }
    if (mode != 3) return;
    control_block.status = 0;
    if (control_block.mouse_pause_switch < 0) WAITSL(control_block.mouse_pause);
    int x = 0, y = 0, b = 0;
    GET_MOUSE_POSITION(x, y, b);
    panel_state.mouse_x = std::clamp(x, k.mouse_x_min, std::max(k.mouse_x_min, k.mouse_x_max));
    panel_state.mouse_y = std::clamp(k.mouse_y_max - y, k.mouse_y_min, std::max(k.mouse_y_min, k.mouse_y_max));
    if (shell_words.sleeper_state == 0) {
        k.sleeper_mark += 1;
        if (k.sleeper_mark > shell_words.sleeper_poll_divider) {
            k.sleeper_mark = 0;
            check_sleeper_idle();
        }
    }
    if (b != k.previous_buttons) {
        TIMCHK(0);
        shell_words.last_activity_time = control_block.clock;
        if (b == 0) {
            panel_state.released_button = k.previous_buttons == 1 ? 12 : k.previous_buttons == 2 ? 13 : 0;
            control_block.status = 0;
        } else if (b == 1) {
            control_block.status = 12;
            panel_state.released_button = 0;
        } else if (b == 2) {
            control_block.status = 13;
            panel_state.released_button = 0;
        }
    }
    k.previous_buttons = b;
    k.previous_x = panel_state.mouse_x;
    k.previous_y = panel_state.mouse_y;
}

void check_sleeper_idle() {
    ShellWords& s = shell_words;
    if (s.sleeper_state != 0) return;
    TIMCHK(0);
    if (control_block.clock - s.last_activity_time > s.idle_limit) {
        WINFUN(WindowService::sleep_window);
        TIMCHK(0);
        s.last_activity_time = control_block.clock;
    }
}

double seconds_until_sleep() {
    const ShellWords& s = shell_words;
    if (s.sleeper_state != 0) return kNoSleep;
    TIMCHK(0);
    // One millisecond past the limit: the idle check wants the limit exceeded.
    const double due = static_cast<double>(s.last_activity_time) + s.idle_limit + 1.0 - control_block.clock;
    return std::max(due, 0.0) / 1000.0;
}

int typed_character(int key) {
    if (key == key_keypad_8) return '8';
    if (key == key_keypad_4) return '4';
    if (key == key_keypad_6) return '6';
    if (key == key_keypad_2) return '2';
    // A tab stays in the line: the tokenizer reads it as a blank, and a file name holding
    // one is refused where names are taken (dropped, the name would name another file).
    if (key == '\t') return key;
    return key >= 32 && key <= 255 ? key : 0;
}

void RDIN() {
    KeyboardBlock& k = keyboard_block;
    k.line_cancelled = 0;
    k.line_overflow = 0;
    if (panel_state.panel_active != 0) {
        hooks.SURFSE();
        return;
    }
    if (shell_words.text_area_switch != 0 && shell_words.input_enable != 0) {
        FixedText<kMessageLineWidth>& line = message_block.message_line;
        int pos = 0;
        begin_typed_line();
        for (;;) {
            KEYCHK(key_check::typed_line);
            const int key = shell_words.key_code;
            if (key == 13) break;
            if (key == 0) {
                // Nothing to do until the user acts: sleep until the window has an event.
                wait_for_window_events(kLineReadWait);
                continue;
            }
            if (key == key_escape) {
                // Esc (or the end of a batch run's input) cancels the line.
                for (int c = 1; c <= pos; ++c) line.at(c) = ' ';
                WRTE(pos, 0);
                pos = 0;
                k.line_cancelled = 1;
                break;
            }
            if (key == 8) {
                // Backspace never leaves the line.
                if (pos >= 1) line.at(pos) = ' ';
                WRTE(pos, 0);
                pos = std::max(pos - 1, 0);
                continue;
            }
            const int c = typed_character(key);
            if (c == 0) continue;
            if (pos >= kMessageLineWidth) {
                // Characters beyond column 80 are not stored; the line is marked too long.
                k.line_overflow = 1;
                continue;
            }
            pos += 1;
            line.at(pos) = static_cast<char>(c);
            WRTE(pos, 0);
        }
        end_typed_line();
        // The line is read: an Esc or a resize met on the way leaves no status behind.
        control_block.status = 0;
        echo_typed_line(line.slice(1, pos));
    }
    panel_state.answer_kind = 0;
}

void TIMCHK(int /*k*/) {
    const double ms = CLOCK() * 1000.0;
    control_block.clock = ms < 2.0e9 ? static_cast<int32_t>(ms) : 2000000000;
}

void DATCHK() {
    keyboard_block.date_text.assign(std::string_view(EDATE()).substr(0, 8));
    keyboard_block.time_text.assign(std::string_view(TIME()).substr(0, 8));
}

void CHRPOS(int32_t& col, int32_t& row) {
    const int32_t cw = std::max<int32_t>(text_cell.width, 1);
    const int32_t ch = std::max<int32_t>(text_cell.height, 1);
    // Rows count from the window's top (the picture's top lies lower while the panel is
    // shown); columns count the line buffer's columns, which follow the message line's
    // control column.
    const int32_t y_limit = limit_max(device_table.window_y_limit);
    col = panel_state.mouse_x / cw - text_lines.text_column_origin;
    row = (y_limit - panel_state.mouse_y) / ch - text_lines.text_row_origin + 1;
}

void SOUNDG() { BEEP(); }

void WAITSL(float s) {
    if (std::fabs(s) > 0.4f) WINFUN(WindowService::update);
    // Without a display nobody reads the screen during a pause: batch runs go straight on.
    if (window_system_is_headless()) return;
    if (s < 0.0f && control_block.machine_speed != 0) {
        const double n = std::trunc(-static_cast<double>(s) * control_block.machine_speed);
        volatile double sink = 0.0;
        for (double i = 1.0; i <= n; i += 1.0) sink = sink + std::sin(i);
        return;
    }
    if (s < 0.0f) return;
    TIMCHK(0);
    if (control_block.clock == 0) return;
    const int32_t mark = control_block.clock;
    for (;;) {
        TIMCHK(0);
        const double e = (control_block.clock - mark) / 1000.0;
        if (e > 100.0 || e >= s) return;
        wait_for_window_events(s - e);
    }
}

}  // namespace gittron
