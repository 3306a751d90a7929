// Colour steps from shade values, dither, pen numbers, and the colour selection of PLOTTD.
#include <gtest/gtest.h>

#include "device_fixture.hpp"
#include "devices/colour_model.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/pen_plot.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "devices/depth_cue_words.hpp"

#include <cstring>
#include <random>

namespace gittron::test {
namespace {

// The 16 thresholds 1 to 16 occur once each, and the table is read from index 1. Dot (5, 6) of the
// next test leaves 1 and 2 modulo 4, which gives index 2 * 4 + 1 + 1 = 10 and threshold 12.
TEST_F(DeviceTest, DitherMatrixIsTheOrderedFourByFour) {
    const int expected[16] = {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6};
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(dither.values[i], expected[i - 1]);
}

TEST_F(DeviceTest, ShadeValuesQuantiseWithRandomOrderedAndCoarseDither) {
    struct Case {
        float shade, random;
        int d2, dither_flag, dot_x, dot_y;
        int step;
    };
    // The shade is multiplied by steps + 1 = 20. The whole part is the step, and the remainder
    // decides whether it goes up. In the last case 0.56 * 20 = 11.2 lies 2.2 above the coarse step
    // 9, and 2.2 / 3 = 0.73 exceeds 0.2, so the step rises by 3 to 12.
    const Case cases[] = {
        {0.5f, 0.5f, 0, 0, 0, 0, 10},    // 19 steps: 0.5 * 20 = 10, remainder 0 adds nothing
        {0.52f, 0.3f, 0, 0, 0, 0, 11},   // remainder 0.4 above the random value
        {0.52f, 0.5f, 0, 0, 0, 0, 10},
        {0.525f, 0.0f, 0, 1, 5, 6, 10},  // ordered: index 10, threshold 12, trunc(0.5 * 16) = 8
        {0.54f, 0.9f, 0, 1, 5, 6, 11},   // trunc(0.8 * 16 + 0.9) = 13 above 12
        {0.53f, 0.6f, 3, 0, 0, 0, 9},    // coarse steps of 3: 10 -> 9, (10.6 - 9) / 3 = 0.53
        {0.56f, 0.2f, 3, 0, 0, 0, 12},
    };
    for (const Case& c : cases) {
        plot_layer.shade_value = c.shade;
        plot_layer.random_value = c.random;
        colour_state.shading.d2 = c.d2;
        colour_state.dither_flag = c.dither_flag;
        dot_raster.dot_x = c.dot_x;
        dot_raster.dot_y = c.dot_y;
        GRAC(colour_state, plot_layer, dot_raster);
        EXPECT_EQ(plot_layer.current_step, c.step) << c.shade << " " << c.random << " " << c.d2;
    }
    // Index 10 comes from the ordered cases; the coarse cases after them run with the flag at 0
    // and leave it standing.
    EXPECT_EQ(colour_state.dither_last_index, 10);
}

TEST_F(DeviceTest, StepsWithoutDitherAndPenNumbers) {
    plot_layer.shade_value = 1.3f;
    GRAD(colour_state, plot_layer);
    // 1.3 * 20 = 26 is held at 20, one above the 19 steps, and the result goes into both the plot
    // layer and the colour state.
    EXPECT_EQ(plot_layer.current_step, 20);
    EXPECT_EQ(colour_state.current_step, 20);
    int pen_number = 3;
    GRAJ(pen_number);
    // Main colour 3 is taken at its middle step 10: 2 * 19 + 1 + 10 = 49. The value -10 stands for
    // the background, entry 0.
    EXPECT_EQ(pen_number, 49);
    int background = -10;
    GRAJ(background);
    EXPECT_EQ(background, 0);
    int m = 4;
    GRAB(colour_state, m, 0);
    EXPECT_EQ(m, 4);
    // Step 0 asks for the middle of the ramp. Below, main colour 17 folds back to 17 - 13 = 4 and
    // step 25 is held at 19.
    EXPECT_EQ(colour_state.current_step, 10);
    m = 17;
    GRAB(colour_state, m, 25);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(colour_state.current_step, 19);
}

TEST_F(DeviceTest, PlottdSelectsThePaletteIndexOfMainColourAndStep) {
    struct Case { int main, step, index; };
    // Steps outside the ramp select fixed entries: above 19 black at the palette size 249, 0 white
    // at 1, and below 0 the background at 0. Main colour 100 does not fold back but uses the first
    // ramp, so step 4 gives 1 + 4 = 5.
    const Case cases[] = {{1, 1, 2}, {3, 5, 2 * 19 + 1 + 5}, {100, 4, 5}, {2, 25, 249}, {2, -1, 0}, {2, 0, 1}};
    for (const Case& c : cases) {
        colour_state.current_main_colour = c.main;
        colour_state.current_step = c.step;
        PLOTTD(colour_state);
        EXPECT_EQ(device_layer.colour_index, c.index) << c.main << " " << c.step;
    }
}

TEST_F(DeviceTest, PenDevicesSendAPenOnlyWhenItChanges) {
    select_device(3, 1, 2);
    ASSERT_EQ(device_table.palette_class, 1);
    // A last colour that differs from the wanted pen makes the first call send it.
    pen.last_colour = -1;
    colour_state.current_main_colour = 2;
    colour_state.current_step = 0;
    PLOTTD(colour_state);
    EXPECT_EQ(pen.last_colour, 2);
    // A marker value: it survives only if the second call sends no pen.
    pen.pen_word = 77;
    PLOTTD(colour_state);  // same pen: nothing sent, the pen word untouched
    EXPECT_EQ(pen.pen_word, 77);
    colour_state.current_step = -10;
    PLOTTD(colour_state);
    EXPECT_EQ(pen.last_colour, -10);
}

TEST_F(DeviceTest, ObjectColourCodesDecodeIntoMainColourAndShading) {
    atom_table.colour_code[1] = 3045;  // main colour 3, shading part 45: type 5, options 2
    parameters.model_code = 10;
    // The second argument chooses what FARBE works out for the object: 1 is checked here for the
    // main colour, 2 below for the shading of a ball.
    FARBE(colour_state, 1, 1, parameters);
    EXPECT_EQ(colour_state.main_colour_word, 3);
    EXPECT_EQ(colour_state.current_main_colour, 3);
    FARBE(colour_state, 2, 1, parameters);
    EXPECT_EQ(colour_state.shading.d0, 2);
    EXPECT_EQ(colour_state.shading.d1, 0);
    EXPECT_EQ(colour_state.shading.d2, 0);
    EXPECT_FLOAT_EQ(colour_state.ball_shading.rim_level, 0.93f);
    // Main colours above the count fold back: 16 of 13 is 3.
    atom_table.colour_code[2] = 16001;
    FARBE(colour_state, 1, 2, parameters);
    EXPECT_EQ(colour_state.current_main_colour, 3);
}

TEST_F(DeviceTest, ShadingParametersFromTheMemoMatchThoseWorkedOutAfresh) {
    // Balls and sticks of a few shading codes, between changes of every word the shading
    // parameters are worked out from: what FARBE leaves with its memo of the objects before
    // the change is what it leaves when it works everything out again, read marks and seed
    // included.
    std::mt19937 rng(5);
    // Gives 0 to n - 1. The fixed seed makes a failing step come up again on the next run.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const int32_t codes[] = {1001, 2045, 3122, 13007, 100019, 5063, 7180};
    // These are the main colours of the codes above (code / 1000), so changed hues and saturations
    // reach the objects. Only the 100 of 100019 is left out.
    const int mains[] = {1, 2, 3, 5, 7, 13};
    for (int n = 1; n <= 7; ++n) {
        atom_table.colour_code[n] = codes[n - 1];
        // Sticks get the codes shifted by four places, so ball n and stick n differ: ball 1 has
        // 1001 and stick 1 has 100019.
        bond_table.style_code[n] = codes[(n + 3) % 7];
    }
    parameters.dot_pattern = 2;
    // The state is passed by value, so colour_state stays the same input for every object. The
    // memo lives outside the state and carries over from one call to the next.
    auto shade = [](ColourState c, int kind, int n) {
        c.begin_ball();
        FARBE(c, kind, n, parameters);
        return c;
    };
    int differing = 0;
    for (int step = 0; step < 1500; ++step) {
        // At most one word changes in a step, so a word missing from the memo's check shows up as
        // a difference right after its change. Values 0 to 19 have their own case and 20 falls to
        // the default.
        switch (pick(21)) {
            case 0: parameters.shading_mode = pick(2); break;
            case 1: parameters.bond_style_word = pick(4); break;
            case 2: parameters.dot_pattern = pick(3); break;
            case 3: parameters.contrast = 0.5f + 0.25f * static_cast<float>(pick(4)); break;
            case 4: parameters.code37_first = 0.5f * static_cast<float>(pick(5)); break;
            case 5: parameters.code37_second = 0.5f * static_cast<float>(pick(4)); break;
            case 6: parameters.shading_switch = pick(3) - 1; break;
            case 7: parameters.highlight_size = 0.1f * static_cast<float>(pick(4)); break;
            case 8: parameters.code35_value = 0.5f * static_cast<float>(pick(4)); break;
            case 9: parameters.darkness = pick(2) == 0 ? 1.0f : 1.5f; break;
            case 10: panel_light.light_mode = pick(5) - 2; break;
            case 11: panel_light.fixed_base = 0.1f * static_cast<float>(pick(3)); break;
            case 12: panel_light.fixed_total = 0.4f * static_cast<float>(pick(3) - 1); break;
            case 13: panel_light.fixed_peak = 0.5f * static_cast<float>(pick(3)); break;
            case 14: device_table.shading_units = pick(2); break;
            case 15: device_table.palette_class = 1 + pick(2); break;
            case 16: colour_tables.hue[mains[pick(6)]] = 20 * pick(18); break;
            case 17: colour_tables.saturation[mains[pick(6)]] = 25 * pick(5); break;
            case 18: colour_state.two_colour_flag = pick(4) == 0 ? 1 : 0; break;
            case 19: colour_state.second_main_colour = pick(3); break;
            default: colour_state.current_main_colour = pick(4); break;
        }
        ColourState with_memo[14], afresh[14];
        // This pass has to come first, while the memo still holds the objects from before the
        // change. Indexes 0 to 6 are balls 1 to 7 and 7 to 13 are sticks 1 to 7: i = 9 is stick 3.
        for (int i = 0; i < 14; ++i) with_memo[i] = shade(colour_state, i < 7 ? 2 : 6, i % 7 + 1);
        for (int i = 0; i < 14; ++i) {
            // Emptied before each object, so that none can use what the one before it left.
            forget_shading_memo();
            afresh[i] = shade(colour_state, i < 7 ? 2 : 6, i % 7 + 1);
        }
        for (int i = 0; i < 14; ++i) {
            const ColourState& a = with_memo[i];
            const ColourState& b = afresh[i];
            ASSERT_EQ(std::memcmp(&a.shading, &b.shading, sizeof(ShadingParameters)), 0) << step << " " << i;
            ASSERT_EQ(std::memcmp(&a.ball_shading, &b.ball_shading, sizeof(BallShadingValues)), 0) << step << " " << i;
            ASSERT_EQ(a.dither_flag, b.dither_flag) << step << " " << i;
            ASSERT_EQ(a.random_seed, b.random_seed) << step << " " << i;
            ASSERT_EQ(a.read_first, b.read_first) << step << " " << i;
            ASSERT_EQ(a.written, b.written) << step << " " << i;
            if (i > 0) differing += std::memcmp(&a.shading, &with_memo[i - 1].shading, sizeof(ShadingParameters)) != 0;
        }
        // The memo of these objects for the next change.
        forget_shading_memo();
        // Fills the memo under the present values. The next step then changes a word and meets
        // entries that may be out of date.
        for (int i = 0; i < 14; ++i) shade(colour_state, i < 7 ? 2 : 6, i % 7 + 1);
    }
    // Out of 1500 * 13 = 19500 neighbouring pairs. Without this the comparison could pass on
    // objects that all share the same parameters.
    EXPECT_GT(differing, 5000);  // the objects' parameters differ from one another
}

}  // namespace
}  // namespace gittron::test
