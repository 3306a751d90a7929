// HLS to RGB, the default palette, the background rules and the colour commands.
#include <gtest/gtest.h>

#include <tuple>

#include "device_fixture.hpp"
#include "devices/colour_model.hpp"
#include "shell/command_reader.hpp"

namespace gittron::test {
namespace {

// HLSRGB converts in place: hue, lightness and saturation go in through entry_r, entry_g and
// entry_b, and red, green and blue come back in the same three words. They have to be filled again
// before another conversion.
std::tuple<int, int, int> hls(int h, int l, int s) {
    pen.entry_index = 5;
    pen.entry_r = h;
    pen.entry_g = l;
    pen.entry_b = s;
    HLSRGB();
    return {pen.entry_r, pen.entry_g, pen.entry_b};
}

// Palette entries count from 0, the background, while the arrays count from 1; hence the shift by
// one.
std::tuple<int, int, int> entry(int index) {
    return {palette.red[index + 1], palette.green[index + 1], palette.blue[index + 1]};
}

using Rgb = std::tuple<int, int, int>;

TEST_F(DeviceTest, HlsToRgbMatchesTheProgramsOwnFormula) {
    struct Case { int h, l, s; Rgb rgb; };
    const Case cases[] = {
        {0, 50, 100, {0, 0, 255}},     // hue 0 is blue
        {120, 50, 100, {255, 0, 0}},   // 120 red
        {240, 50, 100, {0, 255, 0}},   // 240 green
        {60, 50, 100, {254, 0, 255}},
        {0, 100, 0, {255, 255, 255}},
        {200, 100, 100, {255, 255, 255}},
        {0, 100, 50, {249, 249, 255}},
        {0, 75, 100, {127, 127, 255}},
        {77, 0, 60, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(hls(c.h, c.l, c.s), c.rgb) << c.h << " " << c.l << " " << c.s;
}

TEST_F(DeviceTest, LightingSwitchLiftsLightnessAndWarmsTheColour) {
    parameters.lighting_switch = 1;
    // L 0 becomes the floor 10; the warm tint takes 14 % off green and blue.
    const auto [r, g, b] = hls(0, 0, 0);
    // Lightness 10 % of 255 is 25.5. Green and blue keep 86 % of that, 21.93, cut to 21, while red
    // ends above 25.5.
    EXPECT_EQ(r, 29);
    EXPECT_EQ(g, 21);
    EXPECT_EQ(b, 21);
}

TEST_F(DeviceTest, DefaultPaletteHoldsWhiteRampsBlackAndTheBackground) {
    EXPECT_EQ(parameters.colour_steps, 19);
    EXPECT_EQ(parameters.main_colour_count, 13);
    // 19 steps * 13 main colours + 2 = 249. Step s of main colour m sits at 1 + (m - 1) * 19 + s,
    // so main colour 3 at step 9 is entry 1 + 38 + 9 = 48.
    EXPECT_EQ(parameters.palette_size, 249);
    EXPECT_EQ(entry(0), Rgb(2, 2, 2));          // black background kept apart from black
    EXPECT_EQ(entry(1), Rgb(255, 255, 255));    // white
    EXPECT_EQ(entry(2), Rgb(242, 242, 242));    // main colour 1 (grey) step 1: L 95
    EXPECT_EQ(entry(20), Rgb(12, 12, 12));      // main colour 1 step 19: L 5
    EXPECT_EQ(entry(29), Rgb(234, 67, 81));     // main colour 2 (H 115, S 80) step 9: L 55
    EXPECT_EQ(entry(48), Rgb(92, 209, 131));    // main colour 3 (H 260, S 60) step 9: L 53
    EXPECT_EQ(entry(249), Rgb(0, 0, 0));        // black after the ramps
    EXPECT_EQ(palette.packed[1 + 1], static_cast<int32_t>(RGB(255, 255, 255)));
}

// Pure black and white are stored slightly shifted but read back as they were given. A background
// moved away from a drawing colour reads back as stored, so the third case does not return its
// input.
TEST_F(DeviceTest, BackgroundKeepsApartFromBlackWhiteAndDrawingColours) {
    struct Case { Rgb given, stored, read_back; };
    const Case cases[] = {
        {{0, 0, 0}, {2, 2, 2}, {0, 0, 0}},
        {{255, 255, 255}, {253, 253, 253}, {255, 255, 255}},
        {{242, 241, 243}, {243, 239, 244}, {243, 239, 244}},  // within 2 of palette entry 2
        {{10, 200, 30}, {10, 200, 30}, {10, 200, 30}},
    };
    for (const Case& c : cases) {
        pen.entry_index = 0;
        std::tie(pen.entry_r, pen.entry_g, pen.entry_b) = c.given;
        GRAFTM(GraphicsService::background);
        EXPECT_EQ(entry(0), c.stored);
        pen.entry_index = 0;
        GRAFTM(GraphicsService::read_back);
        EXPECT_EQ(Rgb(pen.entry_r, pen.entry_g, pen.entry_b), c.read_back);
        // The drawing area is cleared to the stored background.
        EXPECT_EQ(device_pixel(100, 100), RGB(std::get<0>(c.stored), std::get<1>(c.stored), std::get<2>(c.stored)));
    }
}

// Unlike the background service, a palette entry written at index 0 is stored exactly as given and
// leaves the drawing alone. The pixel at x 30 lies on the line drawn from 10 to 50.
TEST_F(DeviceTest, PaletteEntryZeroSetsTheBackgroundWithoutClearing) {
    pen.pen_word = 2;
    NEWCOL();
    pen.move_x = 10, pen.move_y = 10;
    MOVEP();
    pen.draw_x = 50, pen.draw_y = 10;
    DRAWP();
    pen.entry_index = 0;
    pen.entry_r = 0, pen.entry_g = 0, pen.entry_b = 200;
    GRAFTM(GraphicsService::palette_entry);
    // The service leaves -1 in the index word, so a caller has to set it before the next entry.
    EXPECT_EQ(pen.entry_index, -1);
    EXPECT_EQ(entry(0), Rgb(0, 0, 200));
    EXPECT_EQ(device_pixel(30, 10), palette_colour(2));  // the line is still there
}

TEST_F(DeviceTest, ColourIndexMapFindsTheFirstEntryOfAColour) {
    EXPECT_EQ(palette_index_of(RGB(255, 255, 255)), 1);
    EXPECT_EQ(palette_index_of(RGB(0, 0, 0)), 249);
    EXPECT_EQ(palette_index_of(RGB(1, 2, 3)), -1);
    store_palette_entry(7, 1, 2, 3);
    EXPECT_EQ(palette_index_of(RGB(1, 2, 3)), 7);
    // With the same colour in entries 3 and 7 the lower index wins, although it was stored later.
    store_palette_entry(3, 1, 2, 3);
    EXPECT_EQ(palette_index_of(RGB(1, 2, 3)), 3);
}

// ---- colour commands -------------------------------------------------------------------

struct LayoutCase {
    int steps, mains;
    int want_steps, want_mains;
};

// A main colour count of 0 or one that is too large becomes 250 / steps, cut to a whole number: 25
// steps allow 10 main colours, 250 steps allow 1. Zero steps give the default 19, and 250 / 19
// gives 13.
TEST_F(DeviceTest, PaletteLayoutCommandKeepsTheProductWithinThePalette) {
    const LayoutCase cases[] = {
        {0, 0, 19, 13}, {25, 0, 25, 10}, {25, 40, 25, 10}, {9, 3, 9, 3}, {250, 0, 250, 1}, {1, 999, 1, 250},
    };
    for (const LayoutCase& c : cases) {
        int p = 100, a = c.steps, b = c.mains;
        GRAE(p, a, b);
        EXPECT_EQ(parameters.colour_steps, c.want_steps);
        EXPECT_EQ(parameters.main_colour_count, c.want_mains);
        EXPECT_EQ(parameters.palette_size, c.want_steps * c.want_mains + 2);
        EXPECT_LE(parameters.palette_size, 255);
        // Steps and main colours share one word: 25 steps of 10 main colours give 25010.
        EXPECT_EQ(device_table.screen_colour_code, c.want_steps * 1000 + c.want_mains);
        EXPECT_EQ(entry(parameters.palette_size), Rgb(0, 0, 0));
    }
}

// 250 steps are the most that the layout command takes, so 251 is the first value refused.
TEST_F(DeviceTest, LayoutsThePaletteCannotHoldGiveMessage312AndChangeNothing) {
    const int before_steps = parameters.colour_steps, before_mains = parameters.main_colour_count;
    for (int steps : {251, 255, 1000}) {
        int p = 100, a = steps, b = 1;
        GRAE(p, a, b);
        EXPECT_NE(take_shown_text().find("Inappropriate device"), std::string::npos) << steps;
        EXPECT_EQ(parameters.colour_steps, before_steps);
        EXPECT_EQ(parameters.main_colour_count, before_mains);
    }
}

// A negative start asks for a rainbow run. The two arguments are then hues in degrees, and the run
// makes a single main colour with one step for every 2 degrees.
TEST_F(DeviceTest, RainbowRunsAreBoundedTo180Entries) {
    int p = 100, a = -1, b = 0;  // 1 to 0: the whole circle in steps of 2 degrees
    GRAE(p, a, b);
    EXPECT_EQ(parameters.colour_steps, 180);
    EXPECT_EQ(parameters.main_colour_count, 1);
    EXPECT_EQ(parameters.palette_size, 182);
    // The negative sign of the code tells a rainbow run from a layout of steps and main colours.
    EXPECT_LT(device_table.screen_colour_code, 0);
    take_shown_text();
    // These runs would need more than 180 entries: 1 to 800 alone takes about 400. The refusal
    // leaves the 180 steps of the accepted run in place.
    for (auto [start, end] : {std::pair{-1, 800}, std::pair{-1000, 0}, std::pair{-5000, -3000}}) {
        int pp = 100, aa = start, bb = end;
        GRAE(pp, aa, bb);
        EXPECT_NE(take_shown_text().find("Inappropriate device"), std::string::npos) << start << " " << end;
        EXPECT_EQ(parameters.colour_steps, 180);
    }
    // A backward run from 300 to 100 walks down through 200 degrees.
    int p2 = 100, a2 = -300, b2 = -100;
    GRAE(p2, a2, b2);
    // (300 - 100) / 2 + 1 = 101, both ends included.
    EXPECT_EQ(parameters.colour_steps, 101);
}

TEST_F(DeviceTest, MainColoursBeyondThirteenReadTheTablesWithinBounds) {
    int p = 100, a = 12, b = 20;  // 12 steps of 20 main colours
    GRAE(p, a, b);
    ASSERT_EQ(parameters.main_colour_count, 20);
    // The colour commands take the number of typed arguments from the shared command reader, not
    // from their parameters, so it has to be set before each form of the command.
    command_reader.argument_count = 1;
    int m = 20, h = 0, s = 0;
    GRAH(m, h, s);  // one argument, beyond the table: nothing
    command_reader.argument_count = 2;
    int bg_a = 17, bg_b = 3, bg_c = 0;
    GRAG(bg_a, bg_b, bg_c);  // background from main colour 17 (hue of row 4)
    // The step code is step * 1000 + main colour: 3 * 1000 + 17. The hue comes from row 17 - 13 =
    // 4 of the table.
    EXPECT_EQ(parameters.background_step_code, 3017);
    EXPECT_EQ(parameters.background_colour_code % 1000, colour_tables.hue[4]);
}

TEST_F(DeviceTest, BackgroundFromStepZeroOrOneGivesBlackOrWhite) {
    command_reader.argument_count = 2;
    int a = 0, b = 1, c = 0;
    GRAG(a, b, c);
    EXPECT_EQ(entry(0), Rgb(253, 253, 253));
    // The brightness belongs to the white that was asked for, not to the 253 that is stored to
    // keep the background apart from it.
    EXPECT_EQ(parameters.background_brightness, 255);
    a = 0, b = 0;
    GRAG(a, b, c);
    EXPECT_EQ(entry(0), Rgb(2, 2, 2));
    EXPECT_EQ(parameters.background_brightness, 0);
}

TEST_F(DeviceTest, OneMainColourRampIsRebuiltWithANewHue) {
    command_reader.argument_count = 3;
    int m = 2, h = 480, s = 0;
    GRAH(m, h, s);
    // The arguments are corrected in place: 480 - 360 = 120 for the hue, and a saturation of 0
    // comes back as 100.
    EXPECT_EQ(h, 120);
    EXPECT_EQ(s, 100);
    EXPECT_EQ(colour_tables.hue[2], 120);
    // Step 10 of main colour 2 (L 49, red at full saturation).
    EXPECT_EQ(entry(19 + 1 + 10), Rgb(249, 0, 0));
    // A lightness value: main colour 1, ramp position 1 := 50.
    int m2 = -1, j = 1, v = 50;
    // A negative first argument switches the command from hue and saturation to the lightness ramp
    // of that main colour. The next two are then position and lightness, and 50 % of 255, cut to a
    // whole number, gives the grey 127 in entry 2.
    GRAH(m2, j, v);
    EXPECT_EQ(colour_tables.ramp(1, 1), 50);
    EXPECT_EQ(entry(2), Rgb(127, 127, 127));
}

}  // namespace
}  // namespace gittron::test
