// The device table: presets, limits, classes and the report lines of a selection.
#include <gtest/gtest.h>

#include <string>

#include "common/device_kind.hpp"
#include "common/panel_state.hpp"
#include "common/scale_words.hpp"
#include "common/work_lists.hpp"
#include "device_fixture.hpp"
#include "shell/command_reader.hpp"

namespace gittron::test {
namespace {

TEST_F(DeviceTest, FirstSelectionPresetsTheScreenAndTheWorkListLimits) {
    EXPECT_EQ(device_table.device_set, 1);
    EXPECT_EQ(pen.device_code, 0);
    EXPECT_EQ(device_table.output_class, 2);
    EXPECT_EQ(device_table.palette_class, 2);
    const int32_t limits[8] = {7998, 7998, 9, 9, 3999, 1999, 11997, 30};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(work_lists.limit[i], limits[i - 1]) << i;
    EXPECT_EQ(colour_tables.hue[2], 115);
    EXPECT_EQ(control_block.current_input_unit, 5);
    EXPECT_EQ(control_block.card_input_unit, 11);
    // The first call reports nothing.
    EXPECT_EQ(take_shown_text(), "");
    // Screen entry: paper from the pixel limits, text area in the upper left.
    EXPECT_FLOAT_EQ(device_table.entry[1].paper_width, 319.5f / 36.557144f);
    EXPECT_EQ(parameters.text_area_top, 239);
    EXPECT_EQ(parameters.text_area_left, 0);
    EXPECT_EQ(parameters.text_area_bottom, std::max(239 - 27 * 16, 0));
}

struct LimitCase {
    int device, code;
    int32_t x_limit, y_limit;
    const char* name;
};

// Limits from paper and units per cm, pinned with the values the HP-GL and PCL 5 headers
// show ("PS16158,11040", "SC0,3389,0,2180") and the PostScript entry's height 3841.
TEST_F(DeviceTest, FileDeviceLimitsFollowThePaperPresets) {
    const LimitCase cases[] = {
        {3, 2, 16158, 11040, "HP-GL A3"},
        {5, 1, 11040, 7721, "HPGL2 A4"},
        {4, 11, 11 * 100000 + 3389, 64 * 100000 + 2180, "PCL 5 A4"},
        {6, 1, 5492, 3841, "PostscA4"},
        {6, 2, 8037, 5492, "PostscA3"},
        {7, 3, 10312, 7921, "WinMF  A"},
    };
    for (const LimitCase& c : cases) {
        select_device(c.device, c.code, 2);
        ASSERT_EQ(control_block.status, 0) << c.device;
        EXPECT_EQ(device_table.entry[c.device].x_limit, c.x_limit) << c.device << " " << c.code;
        EXPECT_EQ(device_table.entry[c.device].y_limit, c.y_limit) << c.device << " " << c.code;
        EXPECT_EQ(device_table.device_name.str(), std::string(c.name));
        EXPECT_EQ(pen.device_code, c.device);
        EXPECT_EQ(device_table.output_class, 1);
    }
}

TEST_F(DeviceTest, DeviceLimitsDoNotDependOnFloatRounding) {
    EXPECT_EQ(device_units(19.205f, 200.0f), 3841);
    EXPECT_EQ(device_units(27.46f, 200.0f), 5492);
    EXPECT_EQ(device_units(0.55f, 118.11024f), 64);
    EXPECT_EQ(device_units(40.189f, 402.06519f), 16158);
}

TEST_F(DeviceTest, PresetsByResolutionAndShadingCode) {
    // PCL 5: code 2 behaves as 11; 23 gives 600 dpi on A paper.
    select_device(4, 2, 2);
    EXPECT_EQ(device_table.resolution_code, 11);
    EXPECT_FLOAT_EQ(device_table.entry[4].paper_width, 28.695f);
    EXPECT_EQ(device_table.device_name.str(), "PCL 5 A4");
    EXPECT_EQ(device_table.dot_raster, 1);
    EXPECT_EQ(device_table.palette_class, 1);
    select_device(4, 23, 2);
    EXPECT_FLOAT_EQ(device_table.entry[4].paper_width, 26.925f);
    EXPECT_FLOAT_EQ(device_table.entry[4].units_per_cm, 236.22047f);
    EXPECT_EQ(device_table.device_name.str(), "PCL 5  A");
    // HP-GL code 11: thin pens; with a shading tens digit 8 pens and "HPGL+".
    select_device(3, 11, 2);
    EXPECT_FLOAT_EQ(device_table.line_width, 0.017f);
    EXPECT_EQ(device_table.raster_step, 8);
    EXPECT_EQ(device_table.entry[3].colour_code, 1006);
    device_table.shading_tens = 1;
    select_device(3, 11, 3);
    EXPECT_EQ(device_table.entry[3].colour_code, 1008);
    EXPECT_EQ(device_table.device_name.str(), "HPGL+ A4");
    EXPECT_EQ(parameters.main_colour_count, 8);
    EXPECT_EQ(parameters.colour_steps, 1);
}

// What came with the device decides its resolution code and its shading digits: the number
// alone keeps the file device's own code and form; a typed resolution code counts, 0 as
// 1; typed codes count, but a resolution code of 0 among them keeps the device's own.
TEST_F(DeviceTest, WhatWasTypedDecidesTheResolutionAndTheForm) {
    using Typed = DeviceChoice::Typed;
    struct Case {
        DeviceChoice choice;
        int32_t resolution, tens, units;
    };
    const Case cases[] = {
        {{6, 2, 1, 1, Typed::codes}, 2, 1, 1},
        {{6, 3, 0, 1, Typed::number}, 2, 1, 1},
        {{6, 0, 0, 1, Typed::resolution}, 1, 1, 1},
        {{6, 0, 2, 0, Typed::codes}, 1, 2, 0},
        {{6, 4, 0, 0, Typed::resolution}, 4, 2, 0},
    };
    for (const Case& c : cases) {
        gittron::select_device(c.choice);
        ASSERT_EQ(control_block.status, 0) << c.choice.resolution;
        EXPECT_EQ(device_table.resolution_code, c.resolution) << c.choice.resolution;
        EXPECT_EQ(device_table.entry[6].resolution_code, c.resolution) << c.choice.resolution;
        EXPECT_EQ(device_table.shading_tens, c.tens) << c.choice.resolution;
        EXPECT_EQ(device_table.shading_units, c.units) << c.choice.resolution;
        EXPECT_EQ(device_table.shading_code[6], c.tens * 10 + c.units) << c.choice.resolution;
    }
    // The words SETDEV reads give the same choice back.
    const DeviceChoice in_force = choice_in_force(typed_codes(3));
    EXPECT_EQ(in_force.number, 6);
    EXPECT_EQ(in_force.resolution, 4);
    EXPECT_EQ(in_force.shading_tens, 2);
    EXPECT_EQ(in_force.typed, Typed::codes);
    EXPECT_EQ(typed_codes(1), Typed::number);
    EXPECT_EQ(typed_codes(2), Typed::resolution);
    EXPECT_EQ(typed_codes(0), Typed::resolution);
}

// Screen colours are set up on the screen: while the scope lives the screen entry is the
// device (a colour file device draws as a screen); the file device comes back after it.
TEST_F(DeviceTest, TheScreenIsTheDeviceWhileTheScopeLives) {
    for (int n : {6, 3, 1}) {
        select_device(n, 1, 2);
        const int32_t code = pen.device_code, output_class = device_table.output_class;
        {
            const ScreenDeviceScope on_the_screen;
            EXPECT_TRUE(screen_entry_selected()) << n;
            EXPECT_EQ(current_device_kind(), DeviceKind::screen) << n;
            EXPECT_EQ(device_table.output_class, n == 3 ? 1 : 2) << n;  // pens stay pens
        }
        EXPECT_EQ(device_table.device_number, n);
        EXPECT_EQ(pen.device_code, code) << n;
        EXPECT_EQ(device_table.output_class, output_class) << n;
    }
}

TEST_F(DeviceTest, ScreenEntriesAndTheWindowsPrinter) {
    select_device(2);
    EXPECT_EQ(device_table.device_number, 1);
    select_device(-2);
    EXPECT_EQ(device_table.device_number, 2);
    EXPECT_EQ(pen.device_code, 2);
    select_device(8);
    EXPECT_EQ(device_table.device_number, 5);
    EXPECT_EQ(pen.device_code, 5);
    EXPECT_EQ(device_table.device_name.str(), "WinPrint");
    EXPECT_EQ(device_table.windows_printer, 8);
}

TEST_F(DeviceTest, DeviceNotInstalledKeepsThePreviousSelectionAndSetsStatus4) {
    select_device(6, 1, 2);
    ASSERT_EQ(pen.device_code, 6);
    take_shown_text();
    for (int n : {9, 12, -11}) {
        select_device(n);
        EXPECT_EQ(control_block.status, 4) << n;
        EXPECT_EQ(device_table.device_number, 6) << n;
        EXPECT_EQ(pen.device_code, 6) << n;
        const std::string shown = take_shown_text();
        const std::string number = (std::abs(n) < 10 ? " " : "") + std::to_string(std::abs(n));
        EXPECT_NE(shown.find("Device " + number + " not installed !"), std::string::npos) << shown;
    }
    device_table.entry[3].resolution_code = -1;  // disabled
    select_device(3);
    EXPECT_EQ(control_block.status, 4);
    EXPECT_EQ(device_table.device_number, 6);
}

TEST_F(DeviceTest, SelectionReportsTheNewDevice) {
    take_shown_text();
    select_device(6, 1, 2);
    const std::string expected =
        "\n"
        "New Device: PostscA4 (Code: 6 1)  Resolution: 0.025\n"
        "\n"
        "The following default values for this device have been reset:\n"
        "Colour Code : -1   Shading Code:  1   X-Limits:   0.00  27.46\n"
        "Main Colours: 13   Colour Steps: 19   Y-Limits:   0.00  19.20\n"
        "Origo positioned at 13.73  9.60 (for fixed scale factor only)\n";
    const std::string shown = take_shown_text();
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
    EXPECT_NE(shown.find("\nDevice has been initialized !\n"), std::string::npos);
    EXPECT_NE(shown.find("Printer file:"), std::string::npos);
}

TEST_F(DeviceTest, ReselectingTheSameFileDeviceDoesNotInitialiseAgain) {
    select_device(6, 1, 2);
    take_shown_text();
    select_device(6, 1, 2);
    EXPECT_EQ(take_shown_text().find("initialized"), std::string::npos);
    select_device(6, 2, 2);  // another paper: initialised again
    EXPECT_NE(take_shown_text().find("initialized"), std::string::npos);
}

// The screen with resolution code 3: a picture three times the screen's size, drawn one
// tile at a time; the frame is the whole picture, the picture window one tile of it, and
// the tile size is what the picture of each tile is shifted by.
TEST_F(DeviceTest, EnlargedScreenPictureIsLaidOutInTiles) {
    select_device(1, 3, 2);
    const float paper_width = device_table.entry[1].paper_width, paper_height = device_table.entry[1].paper_height;
    EXPECT_EQ(panel_state.enhancement_factor, 3);
    EXPECT_FLOAT_EQ(device_table.frame.copy_upper_right_x, paper_width);
    EXPECT_FLOAT_EQ(device_table.frame.copy_upper_right_y, paper_height);
    EXPECT_NEAR(parameters.window_x_hi - parameters.window_x_lo, paper_width / 3.0f, 1e-5f);
    EXPECT_NEAR(scale_words.tile_width, paper_width / 3.0f, 1e-5f);
    EXPECT_NEAR(scale_words.tile_height, paper_height / 3.0f, 1e-5f);
    select_device(1, 1, 2);
    EXPECT_EQ(panel_state.enhancement_factor, 0);
    EXPECT_EQ(scale_words.tile_width, 0.0f);
    EXPECT_EQ(scale_words.tile_height, 0.0f);
}

TEST_F(DeviceTest, MonitorPreviewFitsThePaperIntoTheScreen) {
    select_device(6, 1, 2);
    const MonitorPreview& p = device_table.preview;
    // A4 landscape (5493 x 3842 units) is relatively wider than 320 x 240: full width.
    EXPECT_FLOAT_EQ(p.factor, 5493.0f / 320.0f);
    EXPECT_EQ(p.edge_x, 0);
    EXPECT_EQ(p.edge_y, static_cast<int>(319 * (3842.0f / 5493.0f)));
    // The strip above the paper is grey, the paper white.
    const int steps = 19;
    const int grey = std::max(static_cast<int>(steps * 0.66f + 1), 2);
    EXPECT_EQ(device_pixel(100, 235), palette_colour(grey));
    EXPECT_EQ(device_pixel(100, 100), RGB(253, 253, 253));
    // A device point appears at its preview position.
    pen.pen_word = 249;
    NEWCOL();
    pen.move_x = 1000, pen.move_y = 1000;
    MOVEP();
    pen.draw_x = 3000, pen.draw_y = 1000;
    DRAWP();
    EXPECT_EQ(device_pixel(static_cast<int>(2000 / p.factor), static_cast<int>(1000 / p.factor)), RGB(0, 0, 0));
}

}  // namespace
}  // namespace gittron::test
