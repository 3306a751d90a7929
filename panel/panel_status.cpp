/*
 * Drives the panel painter from program states and reset requests. SURFAC takes nothing but an
 * action number, so these routines first write the group, cell and row ranges and the status value
 * into the shared panel_block and panel_state, then run the actions between enter and leave.
 * SFINTA sorts a status code and hands larger changes to SURFOR, SFERAS or a repaint of the item
 * column. A full rebuild needs a layout first, then paints every strip and ends by resetting page
 * and line through SFERAS.
 */
#include "panel/panel_status.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/control_block.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/pen_words.hpp"
#include "panel/command_file_menu.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_cells_paint.hpp"
#include "panel/panel_fields.hpp"
#include "panel/input_line.hpp"
#include "panel/panel_painter.hpp"
#include "shell/graphics_window.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"

namespace gittron {

namespace {


// Both the selected and the current device must be the screen. SURFIN asks this before painting,
// while panel_resized does not.
bool screen_is_current() {
    return selected_device_kind() == DeviceKind::screen && current_device_kind() == DeviceKind::screen;
}

void paint_status() {
    SURFAC(PanelAction::enter);
    SURFAC(PanelAction::status_row);
    SURFAC(PanelAction::leave);
}

// The group becomes the open one for good; callers that want to return to the former group must
// have stored it in remembered_group first.
void reopen(int32_t group) {
    panel_block.open_group = group;
    SURFAC(PanelAction::enter);
    SURFAC(PanelAction::item_column);
    SURFAC(PanelAction::leave);
}

// Both arrays are read from index 1; element 0 is not examined.
bool page_or_change_pending() {
    const PanelState& s = panel_state;
    for (int i = 1; i <= 6; ++i)
        if (s.mode[i] != 0) return true;
    for (int i = 1; i <= 8; ++i)
        if (s.changed[i] != 0) return true;
    return false;
}

// Everything, assuming the layout stands.
void repaint_all(bool first) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    SURFAC(PanelAction::enter);
    p.first_group = 1;
    p.last_group = p.layout.group_count;
    SURFAC(PanelAction::group_row);
    WINFUN(WindowService::update);
    p.first_key_row = 1;
    p.last_key_row = 2;
    p.first_cell = 1;
    p.last_cell = 5;
    // The value -11 holds just while the control cells are painted; it goes back to 0 before the
    // next action.
    s.status_value = s.background_fill_companion != 0 ? -11 : 0;
    SURFAC(PanelAction::control_cells);
    s.status_value = 0;
    SURFAC(PanelAction::ok_fields);
    p.cell_range_first = 1;
    p.cell_range_last = 24;
    p.cell_range_x = 11;
    SURFAC(PanelAction::command_file_cells);
    WINFUN(WindowService::update);
    SURFAC(PanelAction::item_column);
    // Cleared ahead of SFERAS(-2) below, which on a non-zero state would paint the status row
    // again and turn the -1 set here into 0.
    s.mode[kModeStatusState] = 0;
    s.status_value = -1;
    SURFAC(PanelAction::status_row);
    WINFUN(WindowService::update);
    SURFAC(PanelAction::leave);
    SFERAS(-2);
    p.digits = {};
    if (first) WRTEYW(0);
}

}  // namespace

// With k < 0 and nothing pending it returns before the device test, so no message appears. Only k
// = 0 makes a new layout and opens group 1; other values need a layout that already stands and
// keep the open group.
void SURFIN(int k) {
    if (k < 0 && !page_or_change_pending()) return;
    if (!screen_is_current()) {
        WRITS(kMessageInappropriateDevice);
        return;
    }
    if (k == 0) {
        if (!lay_out_panel()) return;
        panel_block.open_group = 1;
    } else if (panel_block.geometry_ready == 0) {
        return;
    }
    repaint_all(k == 0);
}

// The open group survives a resize, unlike SURFIN(0). If the layout fails, the panel is switched
// off instead of being painted with it.
void panel_resized() {
    if (panel_state.panel_active == 0) return;
    if (!lay_out_panel()) {
        SURFAC(PanelAction::panel_off);
        return;
    }
    repaint_all(false);
}

void SFREPA() {
    if (panel_state.panel_active == 0) return;
    PanelBlock& p = panel_block;
    SURFAC(PanelAction::enter);
    p.first_group = 1;
    p.last_group = 4;
    SURFAC(PanelAction::group_row);
    SURFAC(PanelAction::leave);
}

// The sign of k tells who brackets: k >= 0 enters and leaves here, k < 0 leaves that to the
// caller. The line is cleared for 0 and -2, the page for k <= 0, and k > 0 touches just the
// command list. With -2 the list's mode is dropped without painting.
void SFERAS(int k) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    if (k >= 0) SURFAC(PanelAction::enter);
    if (k == 0 || k == -2) {
        message_block.message_line.assign("");
        message_block.message_length = 0;
        p.saved_line.assign("");
        p.command_part_length = 0;
        if (k == 0) SURFWR(1);
    }
    if (k <= 0) {
        if (s.mode[kModeKeyGrid] != 0 || p.input_line_shown != 0) {
            // The value is kept because the test for 999 further down needs what the caller set,
            // not the -2 used for this one paint.
            const int32_t keep = s.status_value;
            s.status_value = -2;
            SURFAC(PanelAction::status_row);
            s.status_value = keep;
        }
        if (s.mode[kModeSliderPage] != 0) {
            p.first_group = 9;
            p.last_group = 15;
            SURFAC(PanelAction::group_row);
            p.first_group = 1;
            p.last_group = kMenuGroups;
            for (int row = 1; row <= 3; ++row) FIELD(5, -row);
        }
        // SURFOR sets 999 to have the status row left alone here; the marker is used up by
        // becoming 0.
        if (s.status_value == 999) {
            s.status_value = 0;
        } else if (s.mode[kModeStatusState] != 0) {
            s.status_value = 0;
            SURFAC(PanelAction::status_row);
            s.mode[kModeStatusState] = 0;
        }
        const bool page = s.mode[kModeKeyGrid] != 0 || s.mode[kModeChoicePage] != 0 || s.mode[kModeSliderPage] != 0 ||
                          s.mode[kModeSlotCount] != 0;
        if (page) {
            SURFAC(PanelAction::command_file_cells);
            SURFAC(PanelAction::ok_fields);
            p.input_mode = 0;
        }
        // The modes are cleared only now, since the tests above decide from them what must be
        // repainted.
        for (int i : {kModeKeyGrid, kModeChoicePage, kModeSliderPage, kModeSlotCount, kModeStatusState}) s.mode[i] = 0;
        s.changed = {};
    }
    if (k == -2) {
        s.mode[kModeCommandList] = 0;
        return;
    }
    if (s.mode[kModeCommandList] != 0) {
        SURFAC(PanelAction::item_column_below_list);
        // A list in state 2 drops to 1 and needs another reset to reach 0.
        s.mode[kModeCommandList] = s.mode[kModeCommandList] == 2 ? 1 : 0;
    }
    if (k >= 0) SURFAC(PanelAction::leave);
}

// The tens of the absolute code choose the type and the units the sub-case, while the sign usually
// separates start from end. So -12 gives type 1, sub 2, and paints cell 2 of key row 2.
void SFINTA(int code) {
    PanelState& s = panel_state;
    PanelBlock& p = panel_block;
    if (s.panel_active == 0 || p.geometry_ready == 0) return;
    // The comparison is signed, so during rotation negative codes are dropped too, whatever their
    // size.
    if (control_block.rotation_state != 0 && code < 50) return;
    if (s.panel_active < 0) return;  // never inside a paint sequence
    const int32_t a = std::abs(code);
    const int32_t type = a / 10, sub = a % 10;
    if (type == 0 && a == 4) {
        // The 10 is added on top of the current state and taken off again: state 3 becomes 13,
        // then 3.
        s.mode[kModeStatusState] += code > 0 ? 10 : -10;
        paint_status();
        return;
    }
    if (type == 0 || a >= 60) {
        // A repeated code paints nothing, but 65 followed by -65 does, because the sign is
        // compared as well.
        if (code == p.last_type0_code) return;
        p.last_type0_code = code;
        s.mode[kModeStatusState] = a;
        if (a == 0) p.last_type0_code = 0;
        s.status_value = code;
        paint_status();
        return;
    }
    switch (type) {
        case 1:
            s.status_value = code;
            p.first_key_row = sub == 2 ? 2 : 1;
            p.last_key_row = 2;
            p.first_cell = p.last_cell = sub == 2 ? 2 : 3;
            SURFAC(PanelAction::enter);
            SURFAC(PanelAction::control_cells);
            SURFAC(PanelAction::leave);
            return;
        case 2:
            if (code == PanelStatus::label_typing_starts) {
                p.remembered_group = p.open_group;
                if (!read_command_file_menu(-1, 0, 0)) return;
                s.status_value = 0;
                SURFAC(PanelAction::enter);
                SURFAC(PanelAction::command_file_list);
                SURFAC(PanelAction::leave);
                s.mode[kModeCommandList] = 1;
                return;
            }
            if (code == PanelStatus::label_typing_ends) {
                s.mode[kModeCommandList] = 0;
                reopen(p.remembered_group);
                return;
            }
            if (code == PanelStatus::rotation_starts || code == PanelStatus::rotation_ends) {
                s.status_value = 0;
                SURFOR(code > 0 ? 1 : 2);
                return;
            }
            if (code > 0) {
                if (sub == 1) {
                    // A second prompt while the answer group is open must not overwrite the stored
                    // group. With group 3 open, two prompts still remember 3, and the closing code
                    // returns to it; otherwise the answer group would reopen itself.
                    if (p.open_group != kAnswerGroup) p.remembered_group = p.open_group;
                    reopen(kAnswerGroup);
                } else {
                    reopen(p.open_group);
                }
                return;
            }
            SFERAS(0);
            reopen(p.remembered_group);
            return;
        case 3:
            s.status_value = code;
            paint_status();
            return;
        case 4:
            SURFAC(PanelAction::enter);
            SURFAC(PanelAction::input_line_field);
            SURFAC(PanelAction::leave);
            return;
        case 5:
            SURFAC(PanelAction::enter);
            SURFAC(PanelAction::rotation_panel);
            SURFAC(PanelAction::leave);
            return;
        default:
            return;
    }
}

void SURFOR(int m) {
    PanelBlock& p = panel_block;
    PanelState& s = panel_state;
    if (s.panel_active == 0 || p.geometry_ready == 0) return;
    if (m == 2) {
        // The normal panel's strip over the rotation panel, on the background again.
        SURFAC(PanelAction::enter);
        clear_rotation_panel();
        p.first_group = 4;
        // The upper bound follows the layout: with 12 groups, 4 to 12 are painted.
        p.last_group = std::min(14, p.layout.group_count);
        SURFAC(PanelAction::group_row);
        p.cell_range_first = 1;
        p.cell_range_last = 24;
        p.cell_range_x = 11;
        SURFAC(PanelAction::command_file_cells);
        s.status_value = -2;
        SURFAC(PanelAction::status_row);
        SURFAC(PanelAction::leave);
        return;
    }
    // Must be set directly before SFERAS(0), which reads it as described there.
    s.status_value = 999;
    SFERAS(0);
    SURFAC(PanelAction::enter);
    SURFAC(PanelAction::rotation_panel);
    SURFAC(PanelAction::leave);
}

// Argument 0 makes a new layout only if the panel is off or has no geometry, otherwise it
// repaints. Arguments other than 0 and 1 do nothing.
void panel_command(int argument) {
    PanelState& s = panel_state;
    if (argument == 0) {
        SURFIN(s.panel_active == 0 || panel_block.geometry_ready == 0 ? 0 : 1);
        return;
    }
    if (argument == 1) {
        if (s.panel_active == 0) return;
        SURFAC(PanelAction::panel_off);
    }
}

}  // namespace gittron
