/*
 * Carries out the action codes of the rotation mode and waits for new ones while nothing moves.
 * ARRDEC takes a code from the status word or from wait_for_action, passes codes above 100 to
 * ANIPAR and the others to act, and lets after_action repaint the panel and choose between
 * returning and waiting. These steps share control_block.status, the panel status value and
 * rotation_words. Since act may replace the status, after_action judges the new code and not the
 * one that came in.
 */
#include "panel/rotation_actions.hpp"

#include <chrono>
#include <cmath>
#include <thread>

#include "common/panel_state.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "panel/display_parameters.hpp"
#include "panel/frame_files.hpp"
#include "panel/panel_services.hpp"
#include "panel/rotation_loop.hpp"
#include "panel/rotation_words.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

RotationWords& W() { return rotation_words; }

// Entry of category_name_flags that display state 4 needs; without it the state falls back to 1.
constexpr int32_t kCommandCategory = 4;

bool command_name_set() { return control_block.category_name_flags[kCommandCategory] != 0; }

// A held group from 1 to 4 counts as motion even at step angle 0; the value 5 set by code 15 does
// not.
bool moving() { return std::fabs(W().step_angle) > 1.0e-4f || (W().held_group >= 1 && W().held_group <= 4); }

// What follows an action.
enum class Next { done, wait, after };

// Waits for the next key or click. Without a display no key can come once the queued
// input is used up: the mode is left (status 1) instead of waiting for ever.
void wait_for_action() {
    RotationWords& w = W();
    int32_t& st = control_block.status;
    for (;;) {
        KEYCHK(key_check::read_key);
        // Recorded between the key check and the pointer poll, so that 0 later tells turn, act and
        // after_action that the key check did not supply the code.
        w.previous_action_code = st;
        if (display_state() >= 1 && display_state() <= 4) take_last_interaction(st);
        if (st == 0) CURCHK(0);
        if (st != 0) return;
        if (rotation_input_ended()) {
            st = 1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(window_system_is_headless() ? 0 : 5));
    }
}

// The direction codes 2-7.
Next turn(int32_t code) {
    RotationWords& w = W();
    // Codes 2 and 3 turn about axis 2, 4 and 5 about axis 1, 6 and 7 about axis 3; odd codes turn
    // backwards, so code 5 gives axis 1 and d = -1.
    const int32_t axis = code <= 3 ? 2 : code <= 5 ? 1 : 3;
    const int32_t d = code % 2 == 1 ? -1 : 1;
    // Must be worked out before motion_axis changes: a turn adds to the running step only about
    // the same axis. With base step 2 and running step 4 about axis 2, code 2 gives 6 and code 3
    // gives 2.
    const float extra = w.motion_axis == axis ? w.step_angle : 0.0f;
    w.motion_axis = axis;
    if (w.motion_mode % 10 == kMotionStep) {
        REALFL(d);
        return Next::done;
    }
    w.step_angle = static_cast<float>(d) * w.base_step + extra;
    w.shown_step = std::fabs(w.step_angle);
    if (w.continuous_mode == 0) {
        WINFUN(WindowService::suspend_sleeper);
        // Here the code 2-7 stays in the status, and after_action goes by the motion alone without
        // a repaint; the 141 set below brings one.
        if (w.previous_action_code == 0) return Next::after;
    } else {
        WINFUN(std::fabs(w.step_angle) <= 1.0e-6f ? WindowService::arm_sleeper : WindowService::suspend_sleeper);
    }
    control_block.status = 141;
    panel_status_value() = 141;
    return Next::after;
}

Next act(int32_t code) {
    RotationWords& w = W();
    int32_t& st = control_block.status;
    const bool step_mode = w.motion_mode % 10 == kMotionStep;
    switch (code) {
        case 2: case 3: case 4: case 5: case 6: case 7:
            return turn(code);
        case 8:
        case 9:
            if (step_mode) {
                REALFL(code == 8 ? 11 : 13);
                return Next::done;
            }
            // The base step changes, but a turn already running keeps its step_angle. A base of 2
            // becomes 4 or 1.
            w.base_step = code == 8 ? w.base_step * 2.0f : w.base_step / 2.0f;
            w.shown_step = w.base_step;
            st = 141;
            panel_status_value() = 141;
            return Next::after;
        case 10:
            if (step_mode) {
                REALFL(12);
                return Next::done;
            }
            w.step_angle = 0.0f;
            w.held_group = 0;
            WINFUN(WindowService::arm_sleeper);
            if (w.continuous_mode == 0 && w.previous_action_code == 0) {
                // release_stops sets the panel status to 119 when a turn ends on a stepped
                // display; after_action then repaints the panel before waiting.
                if (panel_status_value() != 119) return Next::wait;
                st = 119;
                return Next::after;
            }
            w.shown_step = w.base_step;
            st = 141;
            panel_status_value() = 141;
            return Next::after;
        case 11: case 14: case 16: {
            const int32_t was = display_state();
            display_state() = code == 11 ? 1 : code == 14 ? 2 : 3;
            if (was == 0) ANIBGR(-1, 0);
            // after_action reads the display state back from this value, so it must stay 41 +
            // state: state 3 gives 44.
            panel_status_value() = 41 + display_state();
            return Next::after;
        }
        case 15:
            if (display_state() == 0) w.disc_mode = 1 - w.disc_mode;
            display_state() = 0;
            panel_status_value() = 41;
            w.held_group = 5;
            return Next::after;
        case 17:
            display_state() = 4;
            panel_status_value() = 45;
            if (!command_name_set()) {
                display_state() = 1;
                panel_status_value() = 42;
            }
            return Next::after;
        case 18:
        case 19: {
            if (display_state() == 0) {
                SOUNDG();
                return Next::wait;
            }
            const int32_t v = code == 18 ? 1 : 2;
            // Choosing the variant that is already on switches it off.
            w.sequence_variant = w.sequence_variant == v ? 0 : v;
            panel_status_value() = 15;
            return Next::after;
        }
        case 20:
            w.motion_mode = (w.motion_mode % 10 + 1) % 3;
            // With magnification_flag below 1 the shift mode is passed over.
            if (parameters.magnification_flag < 1 && w.motion_mode == kMotionShift) w.motion_mode = kMotionRotate;
            if (w.motion_mode == kMotionStep) w.continuous_mode = 0;
            panel_status_value() = 11;
            w.step_angle = 0.0f;
            return Next::after;
        case 21:
            w.continuous_mode = (w.continuous_mode + 1) % 3;
            // Mode 2 needs a display state other than 0 and the frame permission; otherwise the
            // cycle goes from 1 straight back to 0.
            if (w.continuous_mode == 2 && (display_state() == 0 || control_block.frame_permission < 0.5f)) {
                w.continuous_mode = 0;
            }
            if (w.continuous_mode == 2) ANIFIL(0);
            if (w.continuous_mode == 0) {
                WINFUN(WindowService::arm_sleeper);
                w.shown_step = w.base_step;
            } else if (step_mode) {
                w.continuous_mode = 0;
                SOUNDG();
                return Next::wait;
            }
            panel_status_value() = 21;
            w.step_angle = 0.0f;
            w.held_group = 0;
            return Next::after;
        case 22:
            w.aligned_direction_code = 0;
            REALFL(0);
            return Next::done;
        default:
            return Next::done;
    }
}

// After an action that neither returned nor waits.
Next after_action() {
    RotationWords& w = W();
    int32_t& st = control_block.status;
    // Saved before the repaint, as CHRMEN may turn the status into 1.
    const int32_t code = st;
    if (code == 11 || code > 13) {
        CHRMEN(0);
        if (st == 1) return Next::done;  // an Esc came while the panel was painted
        if (code < 18) {
            display_state() = panel_status_value() - 41;
            if (display_state() == 4 && !command_name_set()) display_state() = 1;
        }
    }
    if (code == 20 || code == 21) {
        st = 0;
        return display_state() == 0 ? Next::wait : Next::done;
    }
    if (code == 119) return Next::wait;
    if (code >= 141 && code <= 144) {
        if (w.continuous_mode != 0 || w.previous_action_code != 0) return moving() ? Next::done : Next::wait;
        // After a click outside continuous mode, a held group 4 returns to the caller; otherwise
        // the next input is awaited.
        return w.held_group == 4 ? Next::done : Next::wait;
    }
    if (code <= 13 && code != 11) return moving() ? Next::done : Next::wait;
    return Next::done;
}

}  // namespace

void ARRDEC() {
    RotationWords& w = W();
    int32_t& st = control_block.status;
    bool wait = false;
    // With repeat_flag 0 the call waits for input before it looks at the status; later calls first
    // act on the status they find.
    if (w.repeat_flag == 0) {
        w.repeat_flag = 1;
        wait = true;
    }
    for (;;) {
        if (wait) {
            wait_for_action();
            wait = false;
        }
        w.saved_display_state = display_state();
        if (st == 0) {
            if (w.held_group >= 1 && w.held_group <= 4) {
                // While a group stays held, a call that finds status 0 repeats the group's last
                // code.
                st = w.last_group_code;
            } else if (std::fabs(w.step_angle) >= 0.001f) {
                // The turn is still running, so the caller gets status 0 back at once instead of
                // waiting for input.
                return;
            } else {
                wait = true;
                continue;
            }
        }
        Next next;
        if (st > 100) {
            float out = 0.0f;
            ANIPAR(st, out);
            panel_status_value() = st;
            w.last_group_code = st;
            next = Next::after;
        } else {
            if (st >= 2 && st <= 7) w.change_flags[kChangeRotationKeys] = 1;
            next = act(st);
        }
        // done leaves ARRDEC with the status as it stands; wait clears it and asks for the next
        // input.
        if (next == Next::after) next = after_action();
        if (next == Next::done) return;
        st = 0;
        wait = true;
    }
}

bool rotation_input_ended() {
    // A button still down means that its release is yet to come.
    if (!window_system_is_headless() || keyboard_block.previous_buttons != 0) return false;
    if (input_may_come()) return false;
    // The idle work may itself bring input, so the question is put again after it.
    panel_services.idle();
    return !input_may_come();
}

void CHRMEN(int) {
    const int32_t kept = rotation_mode_state();
    rotation_mode_state() = -1;
    // The labels' Esc polls may catch an Esc typed meanwhile: it leaves the rotation (status
    // 1) rather than vanish with the painting.
    int32_t& interaction = control_block.last_interaction_code;
    const int32_t status = control_block.status, kept_interaction = interaction;
    // Cleared first, so that a 1 found after the repaint was set during it.
    interaction = 0;
    hooks.SFINTA(PanelStatus::rotation_panel_changed);
    const bool escape = interaction == 1;
    interaction = escape ? 0 : kept_interaction;
    control_block.status = escape ? 1 : status;
    rotation_mode_state() = kept;
}

}  // namespace gittron
