// The parameter changer on the parameter words (codes 20-69, 90), the device parameters,
// the box extent and the ZPAR field table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/device_parameters.hpp"
#include "structure/zpar_fields.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/scale_words.hpp"
#include "structure/dataset_reader.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron {
namespace {

using testing_support::ParameterFixture;

// Runs single command lines through the parameter changer and reads back the shared blocks they
// change: parameters, device table, scale words, control words and atoms. The fixture's run()
// tokenizes a line, decodes its arguments and calls CHAPAR with a code given by the test, so the
// command letters never choose the code. Table tests reset all blocks before a row, which makes
// rows independent. The other tests are sequences in which a later expectation may rest on words
// left by earlier commands, so their steps cannot be reordered freely. The last tests call the
// box-extent routine directly and check the field table behind the ZPAR card text.
class ParameterWordsTest : public ParameterFixture {};

struct WordCase {
    const char* line;
    int code;
    // Runs after the blocks are reset and before the command, to give a word a starting value that
    // the command must change or keep.
    std::function<void()> before;     // may be empty
    // Returns double so that integer codes, flags and float sizes fit one table. It is a function
    // because the word must be read after the command has run.
    std::function<double()> word;     // the word read back
    double expected;
};

// Returns a reference, so the captureless lambdas of the tables can both assign and read the live
// block.
ParameterBlock& P() { return parameters; }

// Radians in one degree. The commands take angles in degrees while the words hold radians: 30
// degrees is expected as about 0.5236.
constexpr double kDeg = 0.017453292;

// Rows that repeat a command line look at different words written by the same command, so a side
// effect is tested as well as the main word. For example M D 0.6 must set the darkness and also
// clear the colour cue mode.
TEST_F(ParameterWordsTest, TableOfWordCodes) {
    // Several words pack decimal fields, and a missing argument may keep the old digits. S P 3
    // turns 1234 into 1203, replacing the last two digits; S P 3 4 on fresh blocks gives 4 x 100 +
    // 3 = 403. Some rows also pack two words into one expected number: period 5 and length 2 are
    // read back as 5 x 10 + 2 = 52.
    const std::vector<WordCase> cases = {
        // 23 drawing mode; 28 line width scale and stick hiding; 29 stereo.
        {"G M 2", 23, [] { P().model_code = 1; P().shading_switch = 1; }, [] { return P().model_code; }, 51},
        {"G M -7", 23, [] { P().model_code = 1; }, [] { return P().model_code; }, 11},
        {"G M 2", 23, [] { P().shading_switch = 1; }, [] { return P().shading_switch; }, 0},
        {"G L 23", 28, {}, [] { return P().line_width_scale; }, 6.0},
        {"G L 23", 28, {}, [] { return P().stick_hiding_mode; }, 2},
        {"G L -5", 28, {}, [] { return P().line_width_scale; }, 1.0},
        {"G V 21", 29, {}, [] { return P().stereo_code; }, 21},
        {"G V 22", 29, {}, [] { return P().stereo_code; }, -21},
        {"G V 30", 29, [] { P().stereo_code = 5; }, [] { return P().stereo_code; }, 0},
        {"G V 1 6", 29, {}, [] { return P().stereo_angle; }, 6 * kDeg},
        // 32, 33 sizes.
        {"M L 0.4", 32, {}, [] { return P().label_size_2; }, 1.0},
        {"M L 0.4 0.7", 32, {}, [] { return P().label_size_2; }, 0.7},
        {"M W 2", 33, {}, [] { return P().width_parameter_2; }, 2.0},
        {"M W 2 3 4", 33, {}, [] { return P().label_distance_factor; }, 4.0},
        {"M W 2 3", 33, {}, [] { return P().label_distance_factor; }, 1.0},
        // 34 darkness: plain, operators, and a depth-cue range.
        {"M D 0.6", 34, [] { P().colour_cue_mode = 2; }, [] { return P().darkness; }, 0.6},
        {"M D 0.6", 34, [] { P().colour_cue_mode = 2; }, [] { return P().colour_cue_mode; }, 0},
        {"M D", 34, [] { P().darkness = 0.3f; }, [] { return P().darkness; }, 1.0},
        {"M D *2", 34, [] { P().darkness = 0.3f; }, [] { return P().darkness; }, 0.6},
        {"M D *2", 34, [] { P().colour_cue_b = 0.5f; }, [] { return P().colour_cue_b; }, 1.0},
        {"M D /4", 34, [] { P().darkness = 0.8f; }, [] { return P().darkness; }, 0.2},
        {"M D /0", 34, [] { P().darkness = 0.8f; }, [] { return P().darkness; }, 0.8},
        {"M D -0.4 0.8 2", 34, {}, [] { return P().darkness; }, 0.6},
        {"M D -0.4 0.8 2", 34, {}, [] { return P().colour_cue_mode; }, 2},
        {"M D 0.4 0.8", 34, {}, [] { return P().colour_cue_mode; }, 1},
        {"M D 0.4 0.8", 34, {}, [] { return P().colour_cue_a; }, 0.4},
        // 35-38.
        {"M S", 35, [] { P().code35_value = 3; }, [] { return P().code35_value; }, 1.0},
        {"M S *3", 35, [] { P().code35_value = 0.5f; }, [] { return P().code35_value; }, 1.5},
        {"M S 2 -7", 35, {}, [] { return P().shadow_depth_limit; }, 7.0},
        {"M C", 36, [] { P().contrast = 3; }, [] { return P().contrast; }, 1.0},
        {"M C -1", 36, {}, [] { return P().contrast; }, 0.0001},
        {"M C /2", 36, [] { P().contrast = 3; }, [] { return P().contrast; }, 1.5},
        {"M H 2 5", 37, {}, [] { return P().code37_second; }, 5.0},
        {"M H", 37, [] { P().code37_second = 4; }, [] { return P().code37_second; }, 1.0},
        {"M T 0 3", 38, {}, [] { return P().text_size_x; }, 1.0},
        {"M T 2", 38, {}, [] { return P().text_size_y; }, 2.0},
        // 39 density depth: count, range.
        {"M E 4", 39, {}, [] { return P().shading_density_setting; }, 5},
        {"M E 40", 39, {}, [] { return P().shading_density_setting; }, 20},
        {"M E -3", 39, {}, [] { return P().shading_density_setting; }, -4},
        {"M E 4 30", 39, {}, [] { return P().density_cue_b; }, 21.0},
        {"M E 4 30", 39, {}, [] { return P().shading_density_setting; }, 1},
        {"M E 0 5 3", 39, {}, [] { return P().density_cue_mode; }, 3},
        {"M E 0 5 3", 39, {}, [] { return P().density_cue_a; }, 0.0},
        // 41-44, 47.
        {"S L 10 20 30", 41, {}, [] { return control_block.light_angles[2]; }, 30 * kDeg},
        {"S A 5 6 1", 42, [] { P().grid_line_code = 123456; }, [] { return P().grid_line_code; }, 123456},
        {"S A 5 6", 42, [] { P().grid_line_code = 123456; }, [] { return P().grid_line_code; }, 23456},
        {"S A 5 6", 42, {}, [] { return control_block.light_angles[4]; }, 6 * kDeg},
        {"S R 0.5 3", 43, {}, [] { return device_table.line_width; }, 0.15},
        {"S R 0.5 3", 43, {}, [] { return device_table.raster_step; }, 3},
        {"S D 5 2", 44, {}, [] { return P().dash_period * 10 + P().dash_length; }, 52},
        {"S T 0.001", 47, {}, [] { return P().taper_parameter; }, 0.02},
        {"S T -7", 47, {}, [] { return P().taper_parameter; }, -1.0},
        {"S T 0.5", 47, {}, [] { return P().taper_parameter; }, 0.5},
        // 46 perspective.
        {"S V -50", 46, {}, [] { return P().perspective_flag; }, -1},
        {"S V -50", 46, {}, [] { return P().viewing_distance; }, 50.0},
        {"S V 30 4", 46, {}, [] { return P().perspective_flag; }, 5},
        {"S V 30 40", 46, {}, [] { return P().perspective_flag; }, 9},
        {"S V 30", 46, {}, [] { return P().double_viewing_distance; }, 60.0},
        {"S V", 46, [] { P().perspective_flag = 3; }, [] { return P().perspective_flag; }, 0},
        {"S V *1 2", 46, {}, [] { return P().perspective_flag; }, 3},
        // 52 depth limits; 53 grid; 55, 56 label words.
        {"S Z -2 3", 52, {}, [] { return P().window_z_lo; }, -2.0},
        {"S Z", 52, [] { P().window_z_hi = 1; }, [] { return P().window_z_hi; }, 100000.0},
        {"S G *2.5", 53, {}, [] { return control_block.grid_factor; }, 2.5},
        {"S G 1.5", 53, [] { P().grid_line_code = 100000; }, [] { return P().grid_line_code; }, 110150},
        {"S G 500", 53, {}, [] { return P().grid_line_code; }, 19990},
        {"S P 3", 55, [] { P().label_placement_word = 1234; }, [] { return P().label_placement_word; }, 1203},
        {"S P 3 4", 55, {}, [] { return P().label_placement_word; }, 403},
        {"S P -3 4 5", 55, {}, [] { return P().label_placement_word; }, -4503},
        {"S Q 2", 56, [] { P().label_word_2 = 345; }, [] { return P().label_word_2; }, 302},
        {"S Q 1 2", 56, {}, [] { return P().label_word_2; }, 12},
        // 60-67 line widths and additions.
        {"B B 0", 61, {}, [] { return P().ball_line_width; }, 1.001},
        {"B B 2", 61, [] { P().line_width_cue_mode = 2; }, [] { return P().line_width_cue_mode; }, 0},
        {"B S 3", 63, [] { P().ball_line_width = 0; }, [] { return P().ball_line_width; }, 1.001},
        {"B W", 64, {}, [] { return P().stick_line_width; }, 1.001},
        {"B W 2 -3", 64, {}, [] { return P().line_width_cue_b; }, 3.0},
        {"B W 2 -3", 64, {}, [] { return P().line_width_cue_mode; }, 1},
        {"B L", 65, {}, [] { return P().line_work_count; }, 2.001},
        {"B L -3", 65, {}, [] { return P().arrow_width_term; }, 3.0},
        {"B T 3", 66, {}, [] { return P().text_copies_up; }, 3.0},
        {"B T 0 5 0.2", 66, {}, [] { return P().text_copies_across * 100 + P().text_copies_up; }, 205.0},
        {"S K 0.5 0.5", 67, {}, [] { return panel_changer_words.code67_switch; }, -1},
        {"S K 2 0.3 -4", 67, {}, [] { return panel_changer_words.code67_triple[1] + panel_changer_words.code67_triple[3]; }, 2.0},
    };
    for (const WordCase& c : cases) {
        // The reset must come before the row's own setup, which it would otherwise wipe out, and
        // it keeps words of the previous row from reaching this one.
        reset_all_blocks();
        // Rows written with {} hold an empty function, and calling that would throw
        // std::bad_function_call.
        if (c.before) c.before();
        run(c.line, c.code);
        // The tolerance is absolute (1e-5) up to a magnitude of 1 and relative above it, because
        // float words are compared with double constants: an expected 100000 may differ by 1.0, an
        // expected 0.6 by 0.00001.
        EXPECT_NEAR(c.word(), c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected))) << c.line << " (code " << c.code << ")";
    }
}

TEST_F(ParameterWordsTest, ReducedAndFullRadii) {
    // This atom gets index 1 and the corner below index 2; the radius checks rely on that order.
    atom("C", 0, 0, 0, 1.6f);
    corner(1, 0, 0, 0);
    // A start value that is neither 0 nor 1, so the model codes checked after the two commands
    // must have been written by them.
    parameters.model_code = 31;
    run("G B", 21);
    // Reduction is to a fifth: 1.6 x 0.2 = 0.32. A second reduction would give 0.064, which the
    // repeated command below rules out.
    EXPECT_FLOAT_EQ(atom_table.radius[1], 0.32f);
    EXPECT_FLOAT_EQ(atom_table.radius[2], 0.1f);  // corners keep their size
    EXPECT_FLOAT_EQ(parameters.shadow_depth_limit, 10.0f);
    EXPECT_EQ(parameters.model_code, 0);
    run("G B", 21);  // already reduced: nothing more
    EXPECT_FLOAT_EQ(atom_table.radius[1], 0.32f);
    run("G C", 22);
    // The full radius is recovered from the reduced one, 0.32 / 0.2 = 1.6.
    EXPECT_FLOAT_EQ(atom_table.radius[1], 1.6f);
    EXPECT_FLOAT_EQ(parameters.shadow_depth_limit, 20.0f);
    EXPECT_EQ(parameters.model_code, 1);
}

// One shading command sets three words together, so the table checks all three. Codes 24 and 26
// leave the switch at 0 and 1, while code 25 makes it negative.
TEST_F(ParameterWordsTest, ShadingCodesAndTheFixedShadowLatch) {
    struct Case {
        const char* line;
        int code;
        // Expected values after the command. The underscore is there because switch is a C++
        // keyword.
        int32_t switch_, flag, shadow_only;
    };
    // Different numbers can share a switch and differ in the flag alone: 35 and 34 both give -11,
    // with flag 1 and 0. Small numbers n give -(n + 1), as 7 gives -8.
    const std::vector<Case> cases = {
        {"G O 3", 24, 0, 1, 1},  {"G S 4", 26, 1, 0, 1}, {"G S 1", 26, 1, 1, 0}, {"G S 0", 26, 1, 0, 0},
        {"G S -2", 26, 1, -2, 0},
        // G G n arrives as i1 = n + 30.
        {"G G 35", 25, -11, 1, 1}, {"G G 32", 25, -21, 1, 0}, {"G G 42", 25, -22, 1, 0}, {"G G 30", 25, -1, 0, 0},
        {"G G 34", 25, -11, 0, 1}, {"G G 7", 25, -8, 0, 0},
    };
    for (const Case& c : cases) {
        reset_all_blocks();
        run(c.line, c.code);
        EXPECT_EQ(parameters.shading_switch, c.switch_) << c.line;
        EXPECT_EQ(parameters.shading_code_flag, c.flag) << c.line;
        EXPECT_EQ(parameters.shadow_only_setting, c.shadow_only) << c.line;
    }
    // Without an argument the default shading code of code 54 is used.
    reset_all_blocks();
    // The first argument becomes the default shading code and the second the shadow depth limit.
    // No reset may follow before the bare G S, which picks up the stored 3.
    run("S S 3 5", 54);
    EXPECT_EQ(control_block.default_shading_code, 3);
    EXPECT_FLOAT_EQ(parameters.shadow_depth_limit, 5.0f);
    run("G S", 26);
    EXPECT_EQ(parameters.shading_code, 3);
    EXPECT_EQ(parameters.shadow_only_setting, 1);
    // Section-plane mode with an offset (G H: code 25 with i1 = 100).
    decode("G H 1.5");
    // The decoded 1.5 sits in argument 1, but code 25 expects the mode number there and the offset
    // in argument 2. The value therefore has to be moved before argument 1 is overwritten with
    // 100.
    command_reader.real_arguments[2] = command_reader.real_arguments[1];
    command_reader.integer_arguments[1] = 100;
    // Called directly because run() would decode the text again and discard the two patched
    // arguments. The switch then becomes -(100 + 1) = -101.
    CHAPAR(25);
    EXPECT_EQ(parameters.shading_switch, -101);
    EXPECT_FLOAT_EQ(parameters.section_offset, 1.5f);
    // The latch keeps the shading code flag until code 54 with i1 <= 9.
    run("S S 12", 54);
    // The 12 is above 9, so the flag is set to 2 and held there. The G S 0 that follows would
    // otherwise bring it to 0, as the table row for the same line shows.
    EXPECT_EQ(parameters.shading_code_flag, 2);
    run("G S 0", 26);
    EXPECT_EQ(parameters.shading_code_flag, 2);
    run("S S 1", 54);
    run("G S 0", 26);
    EXPECT_EQ(parameters.shading_code_flag, 0);
}

// The order in which the pseudo atoms are appended fixes the character positions in the expected
// strings: 1-8 first corners, 9-16 repeated corners, 17 label 92, 18 label 1205. The ordinary atom
// is 19 and lies outside the string.
TEST_F(ParameterWordsTest, CellDisplay) {
    // Corners 1-8 twice (the second eight repeat the labels) and two edge points.
    for (int32_t k = 1; k <= 8; ++k) corner(k, 0, 0, 0);
    for (int32_t k = 1; k <= 8; ++k) corner(k, 1, 1, 1);
    corner(92, 0, 0, 0);
    corner(1205, 0, 0, 0);
    atom("C", 0, 0, 0);
    // Draws the visibility of the 18 pseudo atoms as a string, '1' for a positive colour code and
    // '0' otherwise, so that one comparison covers them all.
    const auto shown = [] {
        std::string s;
        for (int32_t i = 1; i <= 18; ++i) s += atom_table.colour_code[i] > 0 ? '1' : '0';
        return s;
    };
    // Arguments 0 and 1 are swapped on the way into the mode word: G U 1 stores 0 and hides the
    // cell, G U 0 stores 1 and shows it whole.
    run("G U 1", 27);
    EXPECT_EQ(parameters.cell_display_mode, 0);
    EXPECT_EQ(shown(), "000000000000000000");
    run("G U 0", 27);
    EXPECT_EQ(parameters.cell_display_mode, 1);
    EXPECT_EQ(shown(), "111111111111111111");
    // The remaining modes run on the visibility left by the previous one, so a mode has to show
    // points again as well as hide them. Mode 5 below must bring back point 18, which mode 4 had
    // hidden.
    run("G U 2", 27);
    EXPECT_EQ(shown(), "111111111111111110");
    run("G U 3", 27);
    // Atoms 9-16 repeat labels 1-8 and disappear, so one copy of each corner remains.
    EXPECT_EQ(shown(), "111111110000000000");
    run("G U 4", 27);
    EXPECT_EQ(shown(), "111100000000000000");
    // The second argument picks the point with label 1205, whose whole hundreds are 12. Label 92
    // has none and stays hidden.
    run("G U 5 12", 27);
    EXPECT_EQ(shown(), "000000000000000001");
    EXPECT_EQ(parameters.cell_display_mode, 5);
    EXPECT_GT(atom_table.colour_code[19], 0);  // ordinary atoms are not touched
}

// The tens digit of the first argument picks the parameter and the units digit carries the value:
// 23 sets the hatch style to 3, 32 the dot pattern to 2. Out-of-range values are limited, so S M 2
// 9, read as 29, stores 5 rather than 9.
TEST_F(ParameterWordsTest, MultiParameterCode) {
    struct Case {
        const char* line;
        std::function<double()> word;
        double expected;
    };
    const std::vector<Case> cases = {
        {"S M 23", [] { return P().hatch_style; }, 3},
        {"S M 2 9", [] { return P().hatch_style; }, 5},
        {"S M 32", [] { return P().dot_pattern; }, 2},
        {"S M -32", [] { return P().dot_pattern_sign; }, 1},
        {"S M -41", [] { return P().depth_intensity_switch; }, -1},
        {"S M 53 0.5 0", [] { return P().ball_outline_lightening; }, 0.5},
        {"S M 53 0.5 0", [] { return P().outline_emphasis; }, 0.4},
        {"S M 5 3", [] { return P().outline_line_count_setting; }, 3},  // two arguments: 5 x 10 + 3
        {"S M 53 0.5 7", [] { return P().outline_emphasis; }, 1.0},
        {"S M 53", [] { return P().outline_line_count_setting; }, 3},
        {"S M 61", [] { return P().raster_jitter_code; }, 1},
        {"S M 99", [] { return P().raster_jitter_code; }, 9},
    };
    for (const Case& c : cases) {
        reset_all_blocks();
        run(c.line, 49);
        EXPECT_NEAR(c.word(), c.expected, 1e-6) << c.line;
    }
    // Negative code: k = 4 only sets the pen group mode.
    reset_all_blocks();
    // The same 35 under code 49 would be split into 3 and 5; here it is kept whole.
    run("G D 35", -49);
    EXPECT_EQ(parameters.pen_group_mode, 35);
}

// The third argument selects the target: none for the model, 1 for additions, 3 for the cursor.
// The first is the main colour, limited to 100, and the second the step. Blocks are not reset
// between the commands, because later checks look at values left by earlier ones.
TEST_F(ParameterWordsTest, ColoursOfModelAdditionsAndCursor) {
    run("S C 5 3", 45);
    EXPECT_EQ(parameters.colour_mode, 5);
    EXPECT_EQ(parameters.colour_mode_copy, 5);
    EXPECT_EQ(parameters.colour_mode_step, 3);
    EXPECT_EQ(parameters.line_main_colour, 5);
    run("S C 150", 45);
    EXPECT_EQ(parameters.colour_mode, 100);
    run("S C -1", 45);
    EXPECT_EQ(parameters.colour_mode, -1);
    EXPECT_EQ(parameters.line_main_colour, 100);  // a negative mode ends before the pen
    run("S C 120 4 1", 45);
    EXPECT_EQ(parameters.addition_main_colour, 100);
    EXPECT_EQ(parameters.addition_step, 4);
    run("S C 7 2 3", 45);
    EXPECT_EQ(parameters.cursor_main_colour, 7);
    EXPECT_EQ(parameters.cursor_step, 2);
    // A saved pen comes back with i1 >= 1000.
    parameters.saved_pen_flag = 1;
    // The saved colour 9 differs from the line colour 100 checked above, so its return proves that
    // the saved pen was restored.
    parameters.saved_pen_main_colour = 9;
    parameters.saved_pen_step = 6;
    parameters.saved_colour_mode = 4;
    run("S C 1000", 45);
    EXPECT_EQ(parameters.line_main_colour, 9);
    EXPECT_EQ(parameters.line_step, 6);
    EXPECT_EQ(parameters.colour_mode, 4);
    // Restoring uses up the saved pen, so the flag must be cleared.
    EXPECT_EQ(parameters.saved_pen_flag, 0);
}

TEST_F(ParameterWordsTest, PictureOriginAndDrawingLimits) {
    // A frame that is 20 wide and 10 high with its low corner at (1, 2). Unequal sides and a
    // corner away from zero expose a mixed-up axis or a forgotten offset.
    parameters.frame_low_x = 1.0f;
    parameters.frame_high_x = 21.0f;
    parameters.frame_low_y = 2.0f;
    parameters.frame_high_y = 12.0f;
    // Small values are fractions of the frame: 1 + 0.5 x 20 = 11 and 2 + 0.25 x 10 = 4.5.
    run("S O 0.5 0.25", 48);
    EXPECT_FLOAT_EQ(control_block.picture_origin[0], 11.0f);
    EXPECT_FLOAT_EQ(control_block.picture_origin[1], 4.5f);
    EXPECT_FLOAT_EQ(device_table.frame.centre_x, 11.0f);
    // The plus sign on the first argument makes both relative to the current origin: 11 + 2 = 13
    // and 4.5 + 1 = 5.5. This depends on the origin left by the command before.
    run("S O +2 1", 48);
    EXPECT_FLOAT_EQ(control_block.picture_origin[0], 13.0f);
    EXPECT_FLOAT_EQ(control_block.picture_origin[1], 5.5f);
    // A lone 1000 brings the origin back to the middle of the frame, 1 + 20 / 2 = 11.
    run("S O 1000", 48);
    EXPECT_FLOAT_EQ(control_block.picture_origin[0], 11.0f);
    // Larger values are distances from the low corner instead of fractions: 1 + 5 = 6 and 2 + 6 =
    // 8.
    run("S O 5 6", 48);
    EXPECT_FLOAT_EQ(control_block.picture_origin[0], 6.0f);
    EXPECT_FLOAT_EQ(control_block.picture_origin[1], 8.0f);
    run("S O 1200 6", 48);  // an area origin: taken as it stands
    EXPECT_FLOAT_EQ(control_block.picture_origin[0], 1200.0f);

    run("S X 0.25 0.75", 50);
    EXPECT_FLOAT_EQ(parameters.window_x_lo, 6.0f);
    EXPECT_FLOAT_EQ(parameters.window_x_hi, 16.0f);
    // The limits arrive in the wrong order and are sorted: 2 + 3 = 5 becomes the low one, and 2 +
    // 30 = 32 is cut to the frame's 12 for the high one.
    run("S Y 30 3", 51);  // centimetres from the low corner, limited to the device
    EXPECT_FLOAT_EQ(parameters.window_y_lo, 5.0f);
    EXPECT_FLOAT_EQ(parameters.window_y_hi, 12.0f);
    // The window adaptation of a replayed window line: count 2, r1 = 0, r2 = extent.
    parameters.scaled_echo_level = 1;
    parameters.frame_fit_x = 0.5f;
    // With a scaled echo level the extent is multiplied by the fit factor before the low corner is
    // added: 1 + 16 x 0.5 = 9.
    run("S X 0 16", 50);
    EXPECT_FLOAT_EQ(parameters.window_x_lo, 1.0f);
    EXPECT_FLOAT_EQ(parameters.window_x_hi, 9.0f);
}

TEST_F(ParameterWordsTest, MagnificationAndFrozenScale) {
    run("M M 2.5", 31);
    EXPECT_FLOAT_EQ(control_block.model_scale_factor, 2.5f);
    EXPECT_EQ(parameters.magnification_flag, 1);
    // Factor 0 asks for a scale fitted to the model, so the magnification flag goes off. A single
    // margin then serves both directions.
    run("M M 0 1.5", 31);
    EXPECT_FLOAT_EQ(control_block.model_scale_factor, 0.0f);
    EXPECT_EQ(parameters.magnification_flag, 0);
    EXPECT_FLOAT_EQ(scale_words.margin_x, 1.5f);
    EXPECT_FLOAT_EQ(scale_words.margin_y, 1.5f);
    run("M M 0 2 3", 31);
    EXPECT_FLOAT_EQ(scale_words.margin_y, 3.0f);
    // A frozen scale is released by the next factor, which then stays.
    scale_words.scale_lock = 1;
    scale_words.lock_origin_x = 4.0f;
    run("M M 3", 31);
    EXPECT_EQ(scale_words.scale_lock, 0);
    EXPECT_FLOAT_EQ(control_block.model_scale_factor, 3.0f);
    EXPECT_EQ(parameters.magnification_flag, 1);
}

TEST_F(ParameterWordsTest, RescaleWhenAScaledEchoLevelEnds) {
    parameters.frame_fit_x = 0.5f;
    control_block.model_scale_factor = 2.0f;
    parameters.label_size = -2.0f;
    parameters.ball_line_width = 3.0f;
    parameters.line_work_count = 3.0f;
    parameters.character_spacing = 0.5f;
    // Called without a command line because the factor comes from frame_fit_x. The sizes are
    // multiplied by 0.5, and a negative label size keeps its sign: -2 becomes -1.
    CHAPAR(90);
    EXPECT_FLOAT_EQ(control_block.model_scale_factor, 1.0f);
    EXPECT_FLOAT_EQ(parameters.label_size, -1.0f);
    EXPECT_FLOAT_EQ(parameters.ball_line_width, 1.5f);
    EXPECT_FLOAT_EQ(parameters.line_work_count, 1.5f);
    EXPECT_FLOAT_EQ(parameters.text_copies_across, 1.0f);  // raised to at least 1
    EXPECT_FLOAT_EQ(parameters.character_spacing, 0.25f);
    // Unlike the magnification command, which releases a frozen scale, this rescaling has to
    // respect it.
    scale_words.scale_lock = 1;
    CHAPAR(95);
    EXPECT_FLOAT_EQ(control_block.model_scale_factor, 1.0f);  // frozen: unchanged
}

// The first argument is device x 100 + item: 602 is item 2 of device 6. Numbers below 100 address
// words shared by all devices instead of a table entry.
TEST_F(ParameterWordsTest, DeviceParameters) {
    device_table.device_count = 8;
    // Device 9 lies beyond the count of 8 set above, so the values land in the last entry, 8.
    run("G D! 903 0.5 4", -49);  // '!': device-table words through CHDVPR
    EXPECT_FLOAT_EQ(device_table.entry[8].line_width, 0.5f);
    EXPECT_EQ(device_table.entry[8].raster_step, 4);
    run("G D! 2 3 0", -49);
    EXPECT_FLOAT_EQ(device_parameter_words.interaction_step, 1.0f);
    EXPECT_FLOAT_EQ(device_parameter_words.interaction_ratio, 3.0f);
    run("G D! 410 1", -49);
    run("G D! 405 0 28", -49);
    EXPECT_FLOAT_EQ(device_table.entry[4].x_margin, 0.1f);
    EXPECT_FLOAT_EQ(device_table.entry[4].paper_width, 28.0f);
    run("G D! 406 0 18", -49);
    EXPECT_FLOAT_EQ(device_table.entry[4].y_margin, 0.51f);
    run("G D! 307 100 16000", -49);
    // Two numbers are packed into one word, 100 x 100000 + 16000 = 10016000; the colour code below
    // is packed the same way with a factor of 1000, 19 x 1000 + 13 = 19013.
    EXPECT_EQ(device_table.entry[3].x_limit, 100 * 100000 + 16000);
    run("G D! 602 19 13", -49);
    EXPECT_EQ(device_table.entry[6].colour_code, 19013);
    // Kept because the next command divides the present value, so the expectation has to be
    // relative to it.
    const float units = device_table.entry[6].units_per_cm;
    run("G D! 600 2", -49);
    EXPECT_FLOAT_EQ(device_table.entry[6].units_per_cm, units / 2.0f);
    run("G D! 604 0", -49);  // no units per cm would divide by zero later
    EXPECT_FLOAT_EQ(device_table.entry[6].units_per_cm, units / 2.0f);
    run("G D! 1 -1", -49);
    EXPECT_EQ(device_parameter_words.cursor_step_flag, 1);
    run("G D! 4 0 2", -49);
    EXPECT_NEAR(device_parameter_words.line_factor, 0.03f, 1e-7f);
    EXPECT_EQ(device_parameter_words.line_mode, 1);
}

TEST_F(ParameterWordsTest, BoxExtent) {
    // Preset so the test can tell a kept extent from a default: two arguments leave the 7 alone,
    // while a command with no arguments sets it to 1.
    fill_gradient.box_extent[3] = 7.0f;
    decode("M B -2 3");
    // CHFRPR takes the decoded arguments itself and needs no code, hence decode() instead of
    // run(). Negative extents are stored by magnitude, -2 as 2.
    CHFRPR();
    EXPECT_FLOAT_EQ(fill_gradient.box_extent[1], 2.0f);
    EXPECT_FLOAT_EQ(fill_gradient.box_extent[2], 3.0f);
    EXPECT_FLOAT_EQ(fill_gradient.box_extent[3], 7.0f);
    decode("M B");
    CHFRPR();
    EXPECT_FLOAT_EQ(fill_gradient.box_extent[3], 1.0f);
}

TEST_F(ParameterWordsTest, ZparFieldTable) {
    EXPECT_EQ(zpar_field_count(1), 12);
    EXPECT_EQ(zpar_field_count(7), 11);
    EXPECT_EQ(zpar_field_count(8), 0);
    EXPECT_EQ(zpar_field(2, 7).real, nullptr);
    // Addresses are compared, not values: a field must point at the live word, so that reading or
    // writing through it reaches the block itself.
    EXPECT_EQ(zpar_field(2, 1).real, &control_block.model_scale_factor);
    EXPECT_EQ(zpar_field(7, 2).integer, &control_block.default_shading_code);
    // Every field names a distinct word.
    std::vector<const void*> seen;
    for (int32_t g = 1; g <= kZparGroups; ++g) {
        for (int32_t k = 1; k <= zpar_field_count(g); ++k) {
            const ZparField f = zpar_field(g, k);
            // A field has either an integer or a real pointer. Both are reduced to a plain address
            // so that one list can hold them; a shared address would let two card fields overwrite
            // each other.
            const void* w = f.integer != nullptr ? static_cast<const void*>(f.integer) : f.real;
            ASSERT_NE(w, nullptr) << g << " " << k;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), w), 0) << g << " " << k;
            seen.push_back(w);
        }
    }
    parameters.model_code = 31;
    parameters.grid_line_code = 1234567;
    // The first eleven fields are five columns wide, but the grid line code takes eight, so a
    // seven-digit value still keeps a blank before it.
    EXPECT_EQ(zpar_card_text(1), "ZPAR 1   31    0    0    0    0    0    0    0    0    0    0 1234567");
    EXPECT_EQ(zpar_card_text(6), "ZPAR 6     1.000     1.000     1.000     1.000    20.000     0.000");
    // This group mixes integers with reals of two and of no decimals, all five columns wide; its
    // 11 fields agree with the count checked above.
    EXPECT_EQ(zpar_card_text(7), "ZPAR 7    0    0    0    1 0.20 0.40    0    0   0.   0.    0");
}

}  // namespace
}  // namespace gittron
