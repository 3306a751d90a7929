// The test card: lines, polylines, shaded scan-line runs, dots and a filled box drawn
// through the primitives onto the screen, compared with a reviewed picture; text in the
// text area over it, and the picture put back when the text is cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device_fixture.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"
#include "devices/text_area.hpp"
#include "support/golden_picture.hpp"
#include "support/png_image.hpp"

namespace gittron::test {
namespace {

RgbImage screen_image() {
    RgbImage image;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    const std::uint32_t* p = region_pixels(1);
    image.pixels.assign(p, p + kScreenWidth * kScreenHeight);
    for (std::uint32_t& v : image.pixels) v &= 0xFFFFFFu;
    return image;
}

// Compares the screen with a golden picture (written for review when asked or missing).
void expect_golden(const std::string& name) { expect_golden_picture(screen_image(), name); }

void to(float x, float y, int pen_flag) {
    plot_layer.x = x;
    plot_layer.y = y;
    plot_layer.pen_flag = pen_flag;
}

void select_colour(int main_colour, int step) {
    colour_state.current_main_colour = main_colour;
    colour_state.current_step = step;
    PLOTTD(colour_state);
}

// Draws the test card in picture units (1 unit = 1 pixel; origin at the lower left).
void draw_test_card() {
    colour_tables.plot_scale = 1.0f;
    colour_tables.plot_origin_x = 0.0f;
    colour_tables.plot_origin_y = 0.0f;
    plot_layer.collinearity_tolerance = 0.6f;
    INTEP(PictureControl::begin);
    // Frame in white.
    select_colour(1, 0);
    to(4, 4, 0), PLOTTA();
    for (auto [x, y] : {std::pair{315, 4}, {315, 235}, {4, 235}, {4, 4}}) to(x, y, 1), PLOTTA();
    // Diagonals in the darkest grey step and in black-red.
    select_colour(1, 10);
    to(4, 4, 0), PLOTTA(), to(315, 235, 1), PLOTTA();
    select_colour(2, 19);
    to(4, 235, 0), PLOTTA(), to(315, 4, 1), PLOTTA();
    // A sine wave as one polyline (main colour 3, middle step).
    select_colour(3, 10);
    for (int i = 0; i <= 120; ++i) {
        to(20.0f + 2.0f * i, 190.0f + 25.0f * std::sin(i * 0.1f), 1);
        plot_layer.polyline_control = i == 0 ? 1 : 0;
        PLOTTC(colour_state);
    }
    plot_layer.polyline_control = -1;
    PLOTTC(colour_state);
    // Shaded bars: scan-line runs whose step follows x, one bar per main colour 2 to 6.
    colour_state.colour_step_switch = 1;
    for (int m = 2; m <= 6; ++m) {
        select_colour(m, 1);
        for (int row = 0; row < 14; ++row) {
            const float y = 150.0f - 16.0f * (m - 2) - row;
            plot_layer.previous_y = y;
            for (int x = 20; x <= 134; ++x) {
                to(static_cast<float>(x), y, 1);
                plot_layer.current_step = (x - 20) / 6 + 1;
                PLOTTB(colour_state);
            }
            to(135, y, 0);
            PLOTTB(colour_state);
        }
    }
    colour_state.colour_step_switch = 0;
    // A filled box (main colour 4, step 8) and a background box inside it.
    pen.move_x = 170, pen.move_y = 60;
    pen.draw_x = 290, pen.draw_y = 150;
    pen.pen_word = 3 * 19 + 1 + 8;
    GRAFTM(GraphicsService::fill);
    pen.move_x = 260, pen.move_y = 80;  // right to left: columns in the given order
    pen.draw_x = 200, pen.draw_y = 130;
    pen.pen_word = 0;
    GRAFTM(GraphicsService::fill);
    // Dots in an ordered-dither ramp of main colour 5.
    select_colour(5, 1);
    for (int y = 10; y < 50; ++y) {
        for (int x = 20; x < 300; ++x) {
            if ((x + y) % 3 != 0) continue;
            pen.draw_x = static_cast<float>(x);
            pen.draw_y = static_cast<float>(y);
            colour_state.current_step = (x - 20) / 15 + 1;
            PLOTTD(colour_state);
            SDOTP();
        }
    }
    INTEP(PictureControl::mark);
    TXTWDW(0);  // the picture is complete: save it under the text area
}

TEST_F(DeviceTest, TestCardMatchesTheReviewedPicture) {
    draw_test_card();
    expect_golden("devices_test_card.png");
}

TEST_F(DeviceTest, TextOverThePictureIsClearedBackToThePicture) {
    draw_test_card();
    const RgbImage picture = screen_image();
    ASSERT_EQ(parameters.text_area_saved, 1);
    show_line(" GITTRON test card: text in the text area");
    show_line(" 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(text_lines.line_counter, 2);
    const RgbImage with_text = screen_image();
    int changed = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) changed += picture.pixels[i] != with_text.pixels[i];
    EXPECT_GT(changed, 100);
    expect_golden("devices_test_card_text.png");
    TXTWDW(1);
    EXPECT_EQ(text_lines.line_counter, 0);
    const RgbImage restored = screen_image();
    EXPECT_TRUE(restored.pixels == picture.pixels);
    // Nothing written: a second restore does nothing; without a saved picture the text is
    // cleared to black.
    TXTWDW(1);
    EXPECT_TRUE(screen_image().pixels == picture.pixels);
    parameters.text_area_saved = 0;
    show_line(" a line");
    TXTWDW(1);
    EXPECT_EQ(get_pixel(5, 5), 0);
}

TEST_F(DeviceTest, PagingWaitsOrAsksWhenTheTextAreaIsFull) {
    text_lines.line_counter = 23;
    TXTSV(0);
    EXPECT_EQ(text_lines.line_counter, 23);
    text_lines.line_counter = 24;
    headless::type_line("");
    TXTSV(0);
    EXPECT_NE(take_shown_text().find("Press RETURN to continue"), std::string::npos);
    EXPECT_EQ(text_lines.line_counter, 0);
}

TEST_F(DeviceTest, TextColoursStandOutFromTheBackground) {
    parameters.background_brightness = 0;
    TCOLRS(0);
    EXPECT_EQ(text_lines.text_colour, 84);
    parameters.background_brightness = 200;
    TCOLRS(0);
    EXPECT_EQ(text_lines.text_colour, 68);
    TCOLRS(1);
    EXPECT_EQ(text_lines.text_colour, 19 - 2 + 1);
}

TEST_F(DeviceTest, ScreenRowsReadBackAsPaletteIndices) {
    draw_test_card();
    raster_rows.first_column = 1;
    raster_rows.last_column = kScreenWidth;
    raster_rows.current_row = kScreenHeight - 1 - 100;  // device row 100: the filled box
    RWLINE(1);
    EXPECT_EQ(raster_rows.row_a[181], 3 * 19 + 1 + 8);
    EXPECT_EQ(raster_rows.row_a[231], 0);  // the background box inside
    EXPECT_EQ(raster_rows.row_a[5], 1);    // the white frame
    // Drawn back one row lower.
    raster_rows.row_b = raster_rows.row_a;
    raster_rows.first_index_b = 1;
    raster_rows.last_index_b = kScreenWidth;
    raster_rows.drawing_row = kScreenHeight - 1 - 2;
    RWLINE(2);
    EXPECT_EQ(device_pixel(181, 2), palette_colour(3 * 19 + 1 + 8));
}

TEST_F(DeviceTest, SoftRedrawRepaintsOnlyTheOldBackground) {
    draw_test_card();
    const std::uint32_t old_background = palette_colour(0);
    pen.entry_index = 0;
    pen.entry_r = 0, pen.entry_g = 0, pen.entry_b = 120;
    command_reader.command_variant_flag = 1;
    command_reader.command_letters[2] = 2;
    GRAFTM(GraphicsService::background);
    EXPECT_EQ(command_reader.command_variant_flag, 0);
    EXPECT_EQ(device_pixel(150, 215), RGB(0, 0, 120));           // was background
    EXPECT_EQ(device_pixel(4, 100), palette_colour(1));          // the frame stays
    EXPECT_EQ(device_pixel(181, 100), palette_colour(3 * 19 + 1 + 8));
    EXPECT_NE(old_background, RGB(0, 0, 120));
}

}  // namespace
}  // namespace gittron::test
