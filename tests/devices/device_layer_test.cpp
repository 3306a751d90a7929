// Picture control and graphics services of the device layer.
#include <gtest/gtest.h>

#include "device_fixture.hpp"
#include "devices/text_area.hpp"

namespace gittron::test {
namespace {

TEST_F(DeviceTest, OperationsOutsideTheTablesActAsOne) {
    GRAFTM(0);
    EXPECT_EQ(device_layer.graphics_open, 1);
    GRAFTM(2);
    GRAFTM(9);
    EXPECT_EQ(device_layer.graphics_open, 1);
    GRAFTM(2);
    store_palette_entry(1, 9, 9, 9);
    INTEP(0);  // begins a picture: the palette is sent again
    EXPECT_EQ(palette.red[2], 255);
    store_palette_entry(1, 9, 9, 9);
    INTEP(12);
    EXPECT_EQ(palette.red[2], 255);
}

TEST_F(DeviceTest, EndingOnTheScreenSwitchesToTextModeOnce) {
    INTEP(2);
    EXPECT_EQ(device_layer.text_mode_calls, 1);
    INTEP(-2);
    EXPECT_EQ(device_layer.text_mode_calls, 2);
    select_device(6, 1, 2);
    const int before = device_layer.text_mode_calls;
    INTEP(2);  // a file device: closes its file, stays in graphics
    EXPECT_EQ(device_layer.text_mode_calls, before);
    INTEP(-2);
    EXPECT_EQ(device_layer.text_mode_calls, before + 1);
}

TEST_F(DeviceTest, NothingIsDrawnOnTheNoneDeviceNorColourChangedOnPcl5) {
    pen.device_code = 9;
    pen.move_x = 10, pen.move_y = 10;
    device_layer.pen_x = 3;
    MOVEP();
    EXPECT_EQ(device_layer.pen_x, 3);
    pen.device_code = 4;
    device_layer.colour_index = 7;
    pen.pen_word = 50;
    NEWCOL();
    EXPECT_EQ(device_layer.colour_index, 7);
}

TEST_F(DeviceTest, FillsTakeTheirCornersInAnyOrder) {
    pen.move_x = 100, pen.move_y = 50;
    pen.draw_x = 60, pen.draw_y = 90;
    pen.pen_word = 30;
    GRAFTM(8);
    EXPECT_EQ(device_pixel(60, 50), palette_colour(30));
    EXPECT_EQ(device_pixel(100, 90), palette_colour(30));
    EXPECT_EQ(device_pixel(80, 70), palette_colour(30));
    EXPECT_EQ(device_pixel(59, 70), palette_colour(0));
}

TEST_F(DeviceTest, ColourIndicesOutsideThePaletteStayInside) {
    pen.pen_word = 100000;
    NEWCOL();
    pen.move_x = 10, pen.move_y = 10;
    MOVEP();
    pen.draw_x = 20, pen.draw_y = 10;
    DRAWP();
    EXPECT_EQ(device_pixel(15, 10), palette_colour(255));
    pen.entry_index = 300;
    pen.entry_r = 1;
    GRAFTM(4);  // ignored
    pen.entry_index = 300;
    GRAFTM(7);
    EXPECT_EQ(pen.entry_r, palette.red[256]);
}

// Points millions of pixels away (a damaged plot file read back) are cut to the window
// before the line is stepped; the visible part lies where the whole line would.
TEST_F(DeviceTest, LinesFromFarOffTheScreenDrawTheirVisiblePart) {
    pen.pen_word = 30;
    NEWCOL();
    pen.move_x = -4.0e6f, pen.move_y = -4.0e6f;
    MOVEP();
    pen.draw_x = 4.0e6f, pen.draw_y = 4.0e6f;
    DRAWP();
    for (int v : {0, 17, 150, kScreenHeight - 1}) EXPECT_EQ(device_pixel(v, v), palette_colour(30)) << v;
    EXPECT_NE(device_pixel(20, 10), palette_colour(30));
    pen.move_x = -3.0e6f, pen.move_y = 40;
    MOVEP();
    pen.draw_x = 3.0e6f, pen.draw_y = 40;
    DRAWP();
    for (int x : {0, 1, 200, kScreenWidth - 1}) EXPECT_EQ(device_pixel(x, 40), palette_colour(30)) << x;
    EXPECT_NE(device_pixel(5, 41), palette_colour(30));
}

TEST_F(DeviceTest, ResizeRedrawKeepsTheDeviceAndRestoresTheText) {
    select_device(6, 1, 2);
    TWSIZE(0);
    EXPECT_EQ(pen.device_code, 6);
    EXPECT_EQ(device_table.output_class, 1);
    EXPECT_EQ(shell_words.text_area_switch, 1);
    EXPECT_EQ(text_lines.line_counter, 0);
    TWSIZE(1);
    EXPECT_EQ(shell_words.text_area_switch, 0);
}

TEST_F(DeviceTest, OffScreenCopyOfTheWholeScreen) {
    STREST(10);
    STREST(11);
    EXPECT_EQ(selected_region(), kScreenCopyRegion);
    pen.pen_word = 1;
    NEWCOL();
    pen.move_x = 0, pen.move_y = 0;
    MOVEP();
    pen.draw_x = 319, pen.draw_y = 0;
    DRAWP();
    select_region(1);
    EXPECT_EQ(device_pixel(10, 0), palette_colour(0));  // not yet on the screen
    select_region(kScreenCopyRegion);
    STREST(12);
    STREST(13);
    EXPECT_EQ(selected_region(), 1);
    EXPECT_EQ(device_pixel(10, 0), palette_colour(1));
}

TEST_F(DeviceTest, PageReformatAppliesColoursWithinThePalette) {
    page_reformat.colour_steps = 300;
    REFORM(1);
    EXPECT_EQ(parameters.colour_steps, 19);
    page_reformat.colour_steps = 9;
    page_reformat.main_colours = 0;
    command_reader.argument_count = 2;
    REFORM(1);
    EXPECT_EQ(parameters.colour_steps, 9);
    EXPECT_EQ(parameters.main_colour_count, 27);
    EXPECT_EQ(device_table.entry[1].colour_code, 9027);
    EXPECT_EQ(pen.device_code, 0);
}

}  // namespace
}  // namespace gittron::test
