// The parameter block: drawing and display parameters with their initial values.
// The first groups are the persistent part carried by the seven ZPAR cards; the rest are
// words of the picture set-up, the devices, the colours and the text area.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

struct ParameterBlock {
    // ---- ZPAR 1 (11I5, I8) ----------------------------------------------------------------
    int32_t model_code = 0;          // units 0 = reduced radii; tens = drawing mode
    int32_t shading_switch = 0;      // 0 outline; >0 shaded; <0 grid/raster shading
    int32_t cell_display_mode = 0;
    int32_t hatch_style = 0;
    int32_t shading_code_flag = 0;
    int32_t perspective_flag = 0;
    int32_t line_width_cue_mode = 0;  // line-width depth cueing: 0 none, 1 linear, 2 cosine, 3 sigmoid
    int32_t colour_cue_mode = 0;      // first depth-cue switch: darkness depth cueing
    int32_t stereo_code = 0;          // 0 none; +-(10k + 1); negated for the second half
    int32_t dash_period = 0;
    int32_t dash_length = 0;
    int32_t grid_line_code = 0;

    // ---- ZPAR 2, 3, 4 (6F10.3 each) ---------------------------------------------------------
    // Word 1 (model scale factor) and words 7-12 (light angles) live in the control block.
    float viewing_distance = 0.0f;
    float width_parameter_1 = 1.0f;
    float width_parameter_2 = 1.0f;
    float line_width_scale = 1.0f;
    float label_distance_factor = 1.0f;
    float taper_parameter = 1.0f;
    float contrast = 1.0f;            // the diffuse factor of the shading parameters
    float code37_second = 1.0f;       // the width factor of the shading parameters
    float code37_first = 1.0f;        // the highlight exponent of the shading parameters
    float stereo_depth_word = 1.0f;
    float stereo_angle = 0.0f;        // radians

    // ---- ZPAR 5, 6 (6F10.3 each) ------------------------------------------------------------
    float ball_line_width = 1.0f;
    float stick_line_width = 1.0f;
    float line_width_cue_a = 0.0f, line_width_cue_b = 0.0f;
    float label_size = 0.0f;
    float label_size_2 = 1.0f;
    float darkness = 1.0f;            // the colour cue base
    float code35_value = 1.0f;        // the density factor of the shading parameters
    float colour_cue_a = 1.0f, colour_cue_b = 1.0f;
    float shadow_depth_limit = 20.0f;
    float section_offset = 0.0f;

    // ---- ZPAR 7 (4I5, 2F5.2, 2I5, 2F5.0, I5) -------------------------------------------------
    int32_t depth_intensity_switch = 0;
    // Word 2 (default shading code) lives in the control block.
    int32_t shadow_only_setting = 0;
    int32_t outline_line_count_setting = 1;
    float ball_outline_lightening = 0.2f;
    float outline_emphasis = 0.4f;
    int32_t shading_density_setting = 0;
    int32_t density_cue_mode = 0;     // second depth-cue switch
    float density_cue_a = 0.0f, density_cue_b = 0.0f;
    int32_t dot_pattern = 0;          // the dither mode: below 2 random, 2 and above ordered

    // ---- labels --------------------------------------------------------------------------------
    int32_t label_placement_word = 0;
    int32_t label_word_2 = 0;         // tens digit mod 4 = quarter turns (picture orientation code)
    float line1_glyph_scale = 0.0055f;
    float line2_size_ratio = 0.75f;
    float line1_gap = 6.0f;
    float line2_gap = 8.0f;
    int32_t label_count_total = 0, label_count_optimized = 0;
    int32_t label_atom_word = 0, label_group_word = 0;
    int32_t label_reset = 0;

    // ---- 2-D additions -------------------------------------------------------------------------
    int32_t addition_main_colour = 1, addition_step = 0;  // colour pair 1
    float text_size_x = 1.0f, text_size_y = 1.0f;
    float line_work_count = 2.0f;
    float text_copies_across = 2.0f;
    float text_copies_up = 2.0f;
    float character_spacing = 0.0f;
    float arrow_width_term = 2.0f;

    // ---- cursor ---------------------------------------------------------------------------------
    int32_t cursor_main_colour = 1, cursor_step = 0;

    // ---- screen and text area -------------------------------------------------------------------
    int32_t text_switch = 1;
    int32_t clear_switch = 1;         // background fill flag: GRAFTM clears only when not 0
    int32_t clear_companion = 0;
    int32_t background_brightness = 0;
    int32_t pause_switch = 0;
    // The line counter, text extent (widest text column), text fill switch, text restart
    // flag and text colour are kept with the text lines of the shell (TextLinesBlock), the
    // text area switch with the shell words, the text cell with the graphics window.
    int32_t text_open_lock = 0;       // TEXTWN does nothing while set
    int32_t text_window_lock = 0;     // TXTWDW does nothing while set
    int32_t text_area_saved = 0;      // 1 once the picture under the text area was saved
    int32_t text_area_left = 0, text_area_right = 0;  // pixels, y upwards
    int32_t text_area_top = 0, text_area_bottom = 0;
    int32_t first_text_column = 0;
    int32_t text_rows = 0, text_rows_shown = 0, echo_row = 0;
    int32_t screen_hold_word = 0;
    int32_t repeat_word = 0;
    int32_t text_mode_switch = 0;
    int32_t selection_switch = 0;
    int32_t quoted_text_flag = 0;
    int32_t title_length = 0;
    int32_t rotation_listing_switch = 0;

    // ---- listings -------------------------------------------------------------------------------
    int32_t page_length = 20;
    int32_t scrambler_multiplier = 171, scrambler_modulus = 30269;  // unscrambling of gtn99.gwy

    // ---- colours --------------------------------------------------------------------------------
    int32_t colour_mode = -1;         // >= 0 one main colour for all; negative own colours
    int32_t colour_mode_step = 0;
    int32_t colour_mode_copy = -1;
    int32_t saved_colour_mode = -1;
    int32_t line_main_colour = 1, line_step = 0;  // default pen (the line colour)
    int32_t saved_pen_main_colour = 0, saved_pen_step = 0, saved_pen_flag = 0;
    int32_t pen_group_mode = 1;
    int32_t colour_count = 19;        // colours in use: the colour steps laid out
    int32_t main_colour_count = 13;
    int32_t colour_steps = 19;
    int32_t real_step_count = 20;     // colour steps + 1
    int32_t palette_size = 249;       // index of black: steps * main colours + 2
    int32_t two_colour_switch = 0;
    int32_t object_colour_switch = 0;
    int32_t shading_mode = 0;         // device shading code: 0 dots/dither, 1-2 colour ramps
    int32_t background_colour_code = 0;  // packed H + 1000 L + 1000000 S
    int32_t background_by_code = 0;
    int32_t background_step_code = 0;    // step * 1000 + main colour
    int32_t background_mode = 0;         // 1 when given as main colour and step
    int32_t packed_colour_word_2 = 0;    // further colour words of the device services,
    int32_t colour_word_switch = 0;      // shown by the parameter listing
    int32_t main_colour_hue_word = 0;
    int32_t colour_setup_code = 0;
    int32_t rainbow_start = 0, rainbow_end = 0, rainbow_code = 0;
    int32_t rainbow_saturation_code = 0;
    int32_t rainbow_marker = 0;
    int32_t lighting_switch = 0;
    int32_t lightness_floor = 10;     // a
    int32_t lightness_margin = 10;    // b
    int32_t warm_tint = 28;           // d
    int32_t saturation_boost = 10;    // c
    int32_t bond_style_word = 0;
    int32_t dot_shading_word = 0;     // dot shading switch
    float highlight_size = 20.0f;

    // ---- devices --------------------------------------------------------------------------------
    float frame_low_x = 0.0f, frame_low_y = 0.0f;    // device low and high corners in cm
    float frame_high_x = 0.0f, frame_high_y = 0.0f;
    float page_cell_low_x = 0.0f, page_cell_low_y = 0.0f;
    float page_cell_high_x = 0.0f, page_cell_high_y = 0.0f;
    int32_t open_plot_file_device = 0;  // device number of the open plot file, 0 none

    // ---- Echo scaling (window adaptation) -------------------------------------------------------
    int32_t scaled_echo_level = 0;
    float frame_fit_x = 1.0f, frame_fit_y = 1.0f;
    float echo_factor_x = 1.0f, echo_factor_y = 1.0f;
    float recorded_origin_x = 0.0f, recorded_origin_y = 0.0f;

    // ---- picture --------------------------------------------------------------------------------
    int32_t stick_hiding_mode = 0;
    int32_t shading_code = 0;
    int32_t magnification_flag = 0;   // fixed-scale word
    float double_viewing_distance = 0.0f;
    float hiding_margin = 0.0f, halo_width = 0.0f, picture_line_width = 0.0f;
    float half_line_width = 0.0f, dot_step = 0.0f;
    int32_t hiding_margin_flag = 0;
    float line_width_cue_slope = 0.0f, line_width_cue_offset = 0.0f;
    float colour_cue_slope = 0.0f, colour_cue_offset = 0.0f;
    float density_cue_slope = 0.0f, density_cue_offset = 0.0f;
    FixedArray<float, 3> light_direction{{0.0f, 0.0f, 1.0f}};
    FixedArray2<float, 3, 3> light_matrix{};
    FixedArray<float, 3> second_light_direction{{0.0f, 0.0f, 1.0f}};
    // Drawing limits: the picture window in cm (x lo, y lo, x hi, y hi) and the depth range.
    float window_x_lo = 0.0f, window_y_lo = 0.0f, window_z_lo = -100000.0f;
    float window_x_hi = 24.0f, window_y_hi = 18.0f, window_z_hi = 100000.0f;
    FixedArray<float, 6> model_extent{};  // smallest x, y, z and largest x, y, z
    FixedArray<float, 5> model_extent_xy{};  // x min, y min, x max, y max, bounding radius
    FixedArray<float, 4> picture_extent{};   // left, right, bottom, top
    int32_t move_selected_switch = 0;
    int32_t axis_atom_1 = 0, axis_atom_2 = 0, axis_bond = 0;
    int32_t data_set_lock = 0, data_set_lock_2 = 0;
    float depth_near = 0.0f, depth_far = 0.0f;
    int32_t shadow_only_switch = 0;
    int32_t outline_line_count = 1;
    int32_t picture_dot_pattern = 0;
    int32_t dot_pass_switch = 0, dot_row_switch = 0, printer_shading_switch = 0;
    int32_t dot_pattern_sign = 0;
    int32_t raster_jitter_code = 0;
    int32_t fill_style = 0, fill_term_count = 0;
    float fill_constant = 0.0f, fill_frequency = 0.0f, ramp_start = 0.0f;

    // ---- constants ------------------------------------------------------------------------------
    float pi = 3.1415927f;
    float half_pi = 1.5707964f;
    float two_pi = 6.2831855f;
    float degrees_per_radian = 57.29578f;
    float radians_per_degree = 0.017453292f;
};

extern ParameterBlock parameters;

// A picture of these words is drawn in perspective: positions and radii are divided by
// 1 - z/D. Either sign of the flag counts (a negative one comes from a negative viewing
// distance typed); a distance of 0 projects nothing.
inline bool perspective_applied(const ParameterBlock& p) {
    return p.perspective_flag != 0 && p.viewing_distance != 0.0f;
}

}  // namespace gittron
