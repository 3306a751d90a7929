/*
 * Turns a poll of the pointer into an action code in the status word. CURCHK finds the panel field
 * under the pointer: a right press shows its help, a left press is tested by
 * rotation_field_disabled and then handed to press, which gets the code from rotation_field_code.
 * A left release outside continuous mode ends the motion through release_stops. The held group,
 * the click marks and the slider position stay in rotation_words between polls.
 */
#include "panel/rotation_clicks.hpp"

#include <algorithm>
#include <cmath>

#include "common/control_block.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "devices/text_area.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_help.hpp"
#include "panel/panel_services.hpp"
#include "panel/rotation_actions.hpp"
#include "panel/rotation_words.hpp"
#include "shell/keyboard.hpp"

namespace gittron {

namespace {

// The press codes are compared with the status after MOUSEP, the release code with
// released_button, so the two values of 12 are not interchangeable.
constexpr int32_t kLeftPress = 12;
constexpr int32_t kRightPress = 13;
constexpr int32_t kLeftRelease = 12;

bool held(const RotationWords& w) { return w.held_group >= 1 && w.held_group <= 4; }

bool stepped_display() { return display_state() >= 1 && display_state() <= 4; }

// The left button came up without continuous mode: the motion it started stops.
void release_stops() {
    RotationWords& w = rotation_words;
    int32_t& st = control_block.status;
    const bool turning = std::fabs(w.step_angle) > 0.001f;
    if (turning) {
        // 10 is the stop action of act; if a group is held as well, the code is replaced by 0
        // below and no action follows.
        st = 10;
        if (stepped_display() && parameters.magnification_flag <= 0) panel_status_value() = 119;
    }
    if (held(w)) {
        st = 0;
        w.held_group = 0;
    }
    // The next full redraw replaces the text area and the help shown there.
    if (stepped_display() && turning) panel_block.help_lines_shown = 0;
}

// The help of the field under the pointer; nothing acts.
void field_help(int32_t row, int32_t c) {
    PanelClick k;
    k.row = row;
    k.half = c;
    if (stepped_display()) {
        // The text offsets are zero for the erase alone and are back in place before the help is
        // written.
        const float x = control_block.text_offset_x, y = control_block.text_offset_y;
        control_block.text_offset_x = 0.0f;
        control_block.text_offset_y = 0.0f;
        PCERS(-1);
        control_block.text_offset_x = x;
        control_block.text_offset_y = y;
    }
    SURFHL(1, k);
}

// A left press on field (row, c), which is not disabled.
void press(int32_t row, int32_t c, int32_t x_in_panel) {
    RotationWords& w = rotation_words;
    int32_t& st = control_block.status;
    const int32_t code = rotation_field_code(row, c);
    if (code == 0) return;
    if (row >= 1 && row <= 4 && (c == 9 || c == 13)) {
        // In continuous mode the first press on an end button of a group marks the group, and a
        // second one, on either end, stops with code 10.
        int32_t& mark = w.second_click_marks[row];
        // A mark counts only while its group is still held.
        if (w.held_group != row) mark = 0;
        if (w.continuous_mode != 0 && mark != 0) {
            mark = 0;
            st = 10;
            return;
        }
        if (w.continuous_mode != 0) mark = c == 9 ? -1 : 1;
        w.held_group = row;
        WAITSL(-0.2f);
    }
    if (row >= 1 && row <= 4 && c >= 10 && c <= 12) {
        const float cw = static_cast<float>(std::max(panel_block.geometry.column_pixels, 1));
        // The slider spans 1.5 columns starting at 8.5: with 16 pixels a column, x = 148 gives
        // (148 - 136) / 24 = 0.5. Presses beyond its ends count as 0 or 1.
        w.slider_position = std::clamp((static_cast<float>(x_in_panel) - 8.5f * cw) / (1.5f * cw), 0.0f, 1.0f);
    }
    st = code;
}

}  // namespace

bool rotation_field_disabled(int32_t row, int32_t c, const RotationClickState& s) {
    // The leave fields of row 0 are never disabled.
    if (row < 1 || row > 4) return false;
    const bool group_buttons = c >= 9 && c <= 13;
    if (s.display_state == 0) {
        if (row == 3 && (c == 5 || (c >= 9 && c <= 16))) return true;
        if (c == 18 && row <= 3) return true;
    }
    if (s.magnification_flag > 0 && row == 3 && c == 18) return true;
    if (s.moving && std::fabs(s.step_angle) > 1.0e-6f) {
        if (c == 9 || c == 13) return true;
        if (row == 3 && (c == 1 || c == 4)) return true;
        if (row == 1 && c == 2) return true;
        if (group_buttons && (row == 4 || s.display_state == 0)) return true;
    }
    if (s.moving && s.held_group >= 1 && s.held_group <= 4) {
        // Row 2, field 3 is the stop field (code 10); no rule here disables it, so motion can
        // still be ended from the panel.
        if (row <= 3 && c >= 2 && c <= 4 && !(row == 2 && c == 3)) return true;
        if (row == 3 && c == 1) return true;
        if (c >= 9 && c <= 18 && row != s.held_group) return true;
    }
    return false;
}

int32_t rotation_field_code(int32_t row, int32_t c) {
    static constexpr int32_t kMap[4][5] = {
        {20, 8, 5, 6, 18}, {21, 3, 10, 2, 19}, {22, 7, 4, 9, 155}, {15, 11, 14, 16, 17}};
    if (row == 0) return 1;
    if (row < 1 || row > 4) return 0;
    if (c >= 1 && c <= 5) return kMap[row - 1][c - 1];
    // Group codes are 100 + 10 * row + part: field 13 of row 3 gives 133. Fields without a code,
    // such as 6 or 14, give 0, which press ignores.
    if (c == 9) return 100 + 10 * row + 1;
    if (c >= 10 && c <= 12) return 100 + 10 * row + 2;
    if (c == 13) return 100 + 10 * row + 3;
    if (c == 16) return 100 + 10 * row + 4;
    if (c == 18) return row == 4 ? 1 : 100 + 10 * row + 5;
    return 0;
}

void CURCHK(int k) {
    RotationWords& w = rotation_words;
    int32_t& st = control_block.status;
    shell_words.indicator_suppression = 0;
    if (held(w)) WAITSL(-0.1f);
    // These returns leave the status as it was; it is reset only once the pointer has been polled.
    if (panel_state.panel_active == 0 || k < 0 || panel_block.geometry_ready == 0) return;
    // The loop's own polls are where the program waits for a click (the poll at its start
    // does not count).
    if (k == 0) panel_services.idle();
    // One pointer poll: the press or release since the last one.
    panel_state.released_button = 0;
    MOUSEP(3);
    // The press has to be copied out before the status is cleared to carry the action code.
    const int32_t pressed = st;
    const bool left_release = panel_state.released_button == kLeftRelease;
    st = 0;
    const PanelGeometry& g = panel_block.geometry;
    const PanelClick hit = g.hit(panel_state.mouse_x, panel_state.mouse_y);
    int32_t row = hit.row;
    // Fields count from the ninth half column of the panel, so half column 17 is field 9.
    const int32_t c = hit.half - 8;
    if (!left_release && (c == 9 || c == 13)) shell_words.indicator_suppression = 1;
    // Row 4 of the third panel column is a second leave field.
    if (row == 4 && (hit.half + 1) / 2 == 3) row = 0;
    const bool inside = row == 0 || (row >= 1 && row <= 4 && c >= 1 && c <= 18);
    if (!inside) {
        if (pressed == kLeftPress) SOUNDG();
        // A button pressed on the panel may come up outside it, so a release has to stop the
        // motion here too.
        if (!left_release || w.continuous_mode != 0) return;
        if (std::fabs(w.step_angle) <= 0.001f && !held(w)) return;
        release_stops();
        return;
    }
    // Comes before the disabled test, so a disabled field can still show its help.
    if (pressed == kRightPress) {
        field_help(row, c);
        return;
    }
    if (pressed != kLeftPress && !left_release) return;
    if (pressed != kLeftPress) {
        if (w.continuous_mode == 0) release_stops();
        return;
    }
    RotationClickState s;
    s.display_state = display_state();
    s.magnification_flag = parameters.magnification_flag;
    s.moving = w.continuous_mode != 0 || w.previous_action_code != 0;
    s.step_angle = w.step_angle;
    s.held_group = w.held_group;
    if (rotation_field_disabled(row, c, s)) {
        SOUNDG();
        return;
    }
    press(row, c, panel_state.mouse_x - g.x0);
}

}  // namespace gittron
