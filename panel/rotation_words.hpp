// Words of the on-screen rotation mode: the motion and speed words the loop and the action
// dispatcher share, the display-parameter groups of the rotation panel, the accumulated
// view transform and the frame names; and the per-atom arrays the loop draws from.
//
// The display state is the control block's stepping mode and the rotation mode state its
// rotation state (both read by the shell while a rotation runs).
#pragma once

#include <array>
#include <cstdint>

#include "common/control_block.hpp"
#include "common/file_name_block.hpp"
#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"
#include "common/panel_state.hpp"
#include "common/view_block.hpp"

namespace gittron {

// Motion modes (units digit of the motion mode word).
inline constexpr int32_t kMotionRotate = 0;
inline constexpr int32_t kMotionStep = 1;   // quarter turns
inline constexpr int32_t kMotionShift = 2;

// Change flags of a rotation command, written out as view lines at its end.
inline constexpr int kChangeRotationKeys = 1;
inline constexpr int kChangeMagnification = 2;
inline constexpr int kChangeDistance = 3;
inline constexpr int kChangeDarkness = 4;
inline constexpr int kChangeModel = 5;
inline constexpr int kChangeCell = 6;
inline constexpr int kChangeStereo = 7;

// Shift per radian of the shift mode (180 / pi / 10).
inline constexpr float kShiftPerRadian = 5.729578f;

struct RotationWords {
    // ---- motion -----------------------------------------------------------------------------
    int32_t saved_display_state = 0;
    int32_t repeat_flag = 0;          // 0: a run ends after its first drawn step
    int32_t motion_axis = 0;          // 1 x, 2 y, 3 z, -1 zoom, -2 viewing distance, 4 left
    int32_t motion_mode = 0;          // units digit: 0 rotate, 1 step, 2 shift; +10 after centring
    int32_t held_group = 0;           // 1-4 a held panel group, 5 one redraw asked for
    int32_t disc_mode = 0;            // 1: atoms are drawn as discs too
    float step_angle = 0.0f;          // signed radians per step
    float base_step = 0.0f;           // unsigned step of the direction keys
    float shown_step = 0.0f;
    float default_speed = 0.5f;       // degrees per step
    float speed_request = 0.0f;       // degrees per step asked for; negated once taken
    float state0_speed_factor = 1.0f;
    float state3_speed_factor = 1.0f;
    float explicit_step = 0.0f;       // degrees per step given with the command; 0 none
    float step_count_request = 0.0f;  // steps given with the command; 0 none
    float run_angle = 0.0f;
    float pending_angle = 0.0f;       // angle about the last composed axis not yet composed
    int32_t last_composed_axis = 0;
    int32_t last_composed_mode = 0;
    float zoom_factor = 1.0f;
    float previous_viewing_distance = 0.0f;
    int32_t aligned_direction_code = 0;  // |h| 100 + |k| 10 + |l|; 0 none
    // Accumulated view transform, 3 rows of 4 (rotation and translation), row-major.
    FixedArray<float, 12> view_transform{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
    int32_t previous_action_code = 0;

    // ---- actions and the rotation panel -----------------------------------------------------
    int32_t sequence_variant = 0;     // 0 none, 1 non-H atoms, 2 group $ atoms
    int32_t continuous_mode = 0;      // 0 off, 1 continuous, 2 continuous with frames
    int32_t last_group_code = 0;
    FixedArray<int32_t, 4> second_click_marks{};
    float slider_position = 0.0f;

    // ---- display parameters -----------------------------------------------------------------
    FixedArray<int32_t, 9> change_flags{};
    float magnification_value = 1.0f;  // the magnification last set or shown, unclamped
    float magnification_set = 0.0f;    // the magnification a group-1 change set last
    float magnification_shown = 1.0f;
    float distance_shown = 0.0f;
    float darkness_shown = 1.0f;
    FixedText<5> value_text;
    int32_t quick_view_state = 0;      // 0 never used, 1 on, 2 off
    int32_t quick_view_line_cue = 0;
    float quick_view_ball_width = 1.0f, quick_view_line_width = 1.0f;
    float quick_view_cue_a = 0.0f, quick_view_cue_b = 0.0f;

    // ---- the loop between runs --------------------------------------------------------------
    float plot_scale = 0.0f;           // s of the running loop
    float origin_x = 0.0f, origin_y = 0.0f;
    float previous_scale = 0.0f;       // s when the last run ended
    int32_t first_step_flag = 0;       // 1: the old positions are those the last run drew
    int32_t three_step_flag = 0;
    int32_t previous_disc_flag = 0;
    int32_t steps_drawn = 0;           // steps drawn since the program started (for checks)
    int32_t pace_switch = 1;           // 0 lifts the limit of 60 steps a second
    double last_step_time = 0.0;

    // ---- frame files ------------------------------------------------------------------------
    FixedText<164> frame_base;
    int32_t frame_base_length = 0;
    int32_t frame_counter = 0;
    int32_t frame_name_flag = 0;       // the file manager keeps the current name

    // ---- the stepped loop of the command reader ---------------------------------------------
    int32_t axis_given = 0;
    int32_t step_counter = 0;
    int32_t step_limit = 0;
    int32_t end_code = 0;
    int32_t panel_return = 0;
    int32_t stepping_axis = 0;         // 1, 2, 3; 4 after the end
    float angle_step = 0.0f;           // radians per step of an axis command
    float angle_per_step = 0.0f;
    float accumulated_angle = 0.0f;
    int32_t frame_switch = 0;
    int32_t stepping_level = 0;        // replay level the stepping runs at
    // The Command category's stored parameter words as the rotation found them.
    FixedArray<FixedText<kEchoParameterWidth>, 3> kept_parameter_words{};
};

extern RotationWords rotation_words;

// Per-atom and per-bond arrays of the loop, and the coordinates kept when a rotation
// command began.
struct RotationArrays {
    FixedArray<float, kAtomLimit> old_x{}, old_y{}, old_depth{};  // where each atom was drawn
    FixedArray<float, kAtomLimit> start_x{}, start_y{}, start_z{};  // at the start of the run
    FixedArray<float, kAtomLimit> bond_base{};                      // base colour index
    FixedArray<int32_t, kAtomLimit> bond_main{};                    // main colour index (0-based)
    FixedArray<float, kAtomLimit> saved_x{}, saved_y{}, saved_z{};  // at the command's start
    int32_t saved_count = -1;                                       // -1 nothing kept
    // The vectors that turn with the model, kept with the coordinates.
    std::array<Vector3, 3> saved_view_axes{};
    FixedArray<float, 3> saved_reference_1{{1.0f, 0.0f, 0.0f}};
    FixedArray<float, 3> saved_reference_2{{0.0f, 1.0f, 0.0f}};
};

extern RotationArrays rotation_arrays;

inline int32_t& display_state() { return control_block.stepping_mode; }
// The rotation's current step (radians): an axis command's step while the stepped loop runs
// one, else the step the keys and the panel set; 0 while the rotation is at rest.
inline float current_rotation_step() {
    const RotationWords& w = rotation_words;
    return w.axis_given != 0 ? w.angle_per_step : w.step_angle;
}
inline int32_t& rotation_mode_state() { return control_block.rotation_state; }
// The stepped loop (display states 1-4) takes the last interaction code in place of the status
// word and clears it: an action that came while a step drew its picture (an Esc that the
// picture's own Esc poll caught, a resize) acts at the next poll of the loop.
inline void take_last_interaction(int32_t& status) {
    int32_t& code = control_block.last_interaction_code;
    if (code == 0) return;
    status = code;
    code = 0;
}
// What the rotation panel repaints next: the panel's status value.
inline int32_t& panel_status_value() { return panel_state.status_value; }

}  // namespace gittron
