// Picture control and graphics services of the device layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "common/device_kind.hpp"
#include "device_fixture.hpp"
#include "devices/device_writer.hpp"
#include "devices/page_clip.hpp"
#include "devices/screen_surface.hpp"
#include "devices/text_area.hpp"
#include "shell/graphics_window.hpp"

namespace gittron::test {
namespace {

TEST_F(DeviceTest, OperationsOutsideTheTablesActAsOne) {
    GRAFTM(static_cast<GraphicsService>(0));
    EXPECT_EQ(device_layer.graphics_open, 1);
    GRAFTM(GraphicsService::off);
    GRAFTM(static_cast<GraphicsService>(9));
    EXPECT_EQ(device_layer.graphics_open, 1);
    GRAFTM(GraphicsService::off);
    store_palette_entry(1, 9, 9, 9);
    INTEP(static_cast<PictureControl>(0));  // begins a picture: the palette is sent again
    EXPECT_EQ(palette.red[2], 255);
    store_palette_entry(1, 9, 9, 9);
    INTEP(static_cast<PictureControl>(12));
    EXPECT_EQ(palette.red[2], 255);
}

TEST_F(DeviceTest, AResizeSwitchesTheGraphicsOffAndOnAgainOnlyWhenTheyWereOn) {
    WindowEvent resize;
    resize.reason = CallbackReason::resize;
    resize.width = kScreenWidth;
    resize.height = kScreenHeight;
    CLBACK(resize);  // the first call only marks that the callback ran
    testing::internal::CaptureStdout();
    CLBACK(resize);  // at the prompt
    EXPECT_EQ(device_layer.graphics_open, 0);
    GRAFTM(GraphicsService::on);
    CLBACK(resize);  // while a picture draws
    EXPECT_EQ(device_layer.graphics_open, 1);
    GRAFTM(GraphicsService::off);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "graphics switched on or off twice";
}

TEST_F(DeviceTest, EndingOnTheScreenSwitchesToTextModeOnce) {
    INTEP(PictureControl::end);
    EXPECT_EQ(device_layer.text_mode_calls, 1);
    INTEP(PictureControl::end_in_text_mode);
    EXPECT_EQ(device_layer.text_mode_calls, 2);
    select_device(6, 1, 2);
    const int before = device_layer.text_mode_calls;
    INTEP(PictureControl::end);  // a file device: closes its file, stays in graphics
    EXPECT_EQ(device_layer.text_mode_calls, before);
    INTEP(PictureControl::end_in_text_mode);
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

// The two numberings of the devices: device numbers (entries of the table) and the device
// codes of the pen words agree but for the screen.
TEST(DeviceKinds, NumbersAndCodesNameTheSameKinds) {
    struct Case {
        int32_t value;
        DeviceKind by_code, by_number;
    };
    const Case cases[] = {
        {-2, DeviceKind::unknown, DeviceKind::unknown},     {0, DeviceKind::screen, DeviceKind::unknown},
        {1, DeviceKind::screen, DeviceKind::screen},         {2, DeviceKind::screen, DeviceKind::screen},
        {3, DeviceKind::hpgl, DeviceKind::hpgl},             {4, DeviceKind::pcl5, DeviceKind::pcl5},
        {5, DeviceKind::hpgl2, DeviceKind::hpgl2},           {6, DeviceKind::postscript, DeviceKind::postscript},
        {7, DeviceKind::metafile, DeviceKind::metafile},     {8, DeviceKind::printer, DeviceKind::printer},
        {9, DeviceKind::none, DeviceKind::none},             {10, DeviceKind::unknown, DeviceKind::unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kind_of_device_code(c.value), c.by_code) << c.value;
        EXPECT_EQ(kind_of_device_number(c.value), c.by_number) << c.value;
        if (c.by_number != DeviceKind::unknown && c.value != 2) {
            EXPECT_EQ(device_number_of(c.by_number), c.value);
        }
    }
    // The per-device text rows (extensions, printer ports) are those of devices 3 to 7.
    for (int32_t n = 1; n <= kDeviceEntries; ++n) {
        const int32_t row = plot_device_row(kind_of_device_number(n));
        EXPECT_EQ(row, n >= 3 && n <= 7 ? n - 2 : 0) << n;
    }
}

// A device code outside the table draws, fills and colours nothing, and takes no palette
// entries.
TEST_F(DeviceTest, CodesOutsideTheTableDrawNothing) {
    for (int32_t code : {-1, 10}) {
        pen.device_code = code;
        INTEP(PictureControl::begin);
        store_palette_entry(1, 9, 9, 9);
        pen.entry_index = 1;
        pen.entry_r = pen.entry_g = pen.entry_b = 200;
        GRAFTM(GraphicsService::palette_entry);
        EXPECT_EQ(palette.red[2], 9) << code;
        device_layer.pen_x = 3;
        device_layer.colour_index = 7;
        pen.pen_word = 30;
        NEWCOL();
        pen.move_x = 100, pen.move_y = 50;
        MOVEP();
        pen.draw_x = 60, pen.draw_y = 90;
        const int drawn = device_layer.lines_drawn;
        DRAWP();
        GRAFTM(GraphicsService::fill);
        EXPECT_EQ(device_layer.pen_x, 3) << code;
        EXPECT_EQ(device_layer.colour_index, 7) << code;
        EXPECT_EQ(device_layer.lines_drawn, drawn) << code;
        EXPECT_EQ(device_pixel(80, 70), palette_colour(0)) << code;
    }
}

TEST_F(DeviceTest, FillsTakeTheirCornersInAnyOrder) {
    pen.move_x = 100, pen.move_y = 50;
    pen.draw_x = 60, pen.draw_y = 90;
    pen.pen_word = 30;
    GRAFTM(GraphicsService::fill);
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
    GRAFTM(GraphicsService::palette_entry);  // ignored
    pen.entry_index = 300;
    GRAFTM(GraphicsService::read_back);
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

// The points of a screen line as the plain stepping sets them, with a test per point.
std::vector<std::pair<int, int>> stepped_points(int ax, int ay, int bx, int by) {
    std::vector<std::pair<int, int>> points;
    int x = ax, y = ay;
    const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
    const int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight) points.emplace_back(x, y);
        if (x == bx && y == by) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    return points;
}

// Lines wholly inside the screen are stepped without a test per point: every short line in
// each direction and many long ones set exactly the points of the plain stepping, and
// nothing else in their box.
TEST_F(DeviceTest, LinesInsideTheScreenSetThePointsOfThePlainStepping) {
    constexpr std::uint32_t kBack = 0x010203u, kInk = 0xA0B0C0u;
    auto check = [&](int ax, int ay, int bx, int by) {
        const int x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by), y1 = std::max(ay, by);
        fill_rect(x0, y0, x1, y1, kBack);
        surface_line(ax, ay, bx, by, kInk);
        std::set<std::pair<int, int>> expected;
        for (const auto& point : stepped_points(ax, ay, bx, by)) expected.insert(point);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const bool inked = static_cast<std::uint32_t>(surface_pixel(x, y)) == kInk;
                if (inked != (expected.count({x, y}) == 1)) {
                    ADD_FAILURE() << "line " << ax << "," << ay << " - " << bx << "," << by << " at " << x << "," << y;
                    return false;
                }
            }
        }
        return true;
    };
    for (int dy = -24; dy <= 24; ++dy)
        for (int dx = -24; dx <= 24; ++dx)
            if (!check(100, 100, 100 + dx, 100 + dy)) return;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> across(0, kScreenWidth - 1), down(0, kScreenHeight - 1);
    for (int i = 0; i < 400; ++i) {
        const int ax = across(random);
        const int ay = down(random);
        const int bx = across(random);
        const int by = down(random);
        if (!check(ax, ay, bx, by)) return;
    }
    for (int v : {0, kScreenHeight - 1}) ASSERT_TRUE(check(0, v, kScreenWidth - 1, kScreenHeight - 1 - v));
}

// The writer of the pen words' device code, taken from the table by code, is the writer of
// the code's kind (the plain lookup), for every code and for codes outside the table.
TEST_F(DeviceTest, TheWriterOfEachDeviceCodeIsTheWriterOfItsKind) {
    const int32_t kept = pen.device_code;
    for (int32_t code : {-2000000000, -9, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100, 2000000000}) {
        pen.device_code = code;
        EXPECT_EQ(&current_writer(), &device_writer(kind_of_device_code(code))) << code;
    }
    pen.device_code = kept;
}

// A preview keeps the selected region's pixels from line to line: a line after the
// selection changes, a region is made again in another size, resized or deleted, goes into
// the region selected then, never into pixels kept from before.
TEST_F(DeviceTest, LinesFollowTheSelectedRegionThroughEveryChange) {
    constexpr std::uint32_t kInk = 0x405060u;
    surface_line(3, 4, 9, 4, kInk);  // the window's pixels are kept now
    ASSERT_EQ(static_cast<std::uint32_t>(surface_pixel(5, 4)), kInk);
    ASSERT_TRUE(create_region(7, 40, 30));
    ASSERT_TRUE(select_region(7));
    surface_line(1, 2, 6, 2, kInk);
    EXPECT_EQ(region_pixels(7)[2 * 40 + 4], kInk);
    ASSERT_TRUE(create_region(7, 20, 10));  // made again: new pixels, the selection kept
    surface_line(1, 2, 6, 2, kInk);
    surface_line(0, 9, 19, 0, kInk);
    EXPECT_EQ(region_pixels(7)[2 * 20 + 4], kInk);
    EXPECT_EQ(region_pixels(7)[9 * 20 + 0], kInk);
    delete_region(7);
    surface_line(1, 2, 6, 2, kInk);  // nothing is selected: nothing is drawn
    ASSERT_TRUE(select_region(1));
    surface_line(2, 30, 8, 30, 0x010101u);
    EXPECT_EQ(static_cast<std::uint32_t>(surface_pixel(6, 30)), 0x010101u);
    EXPECT_EQ(static_cast<std::uint32_t>(surface_pixel(5, 4)), kInk);
}

// Device coordinates of reals as the plain form takes them: truncated toward zero, below
// -2e9 and NaN pinned to -2000000000, from 2e9 on to 2000000000.
TEST(DevicePoints, RealsAreTruncatedOrPinnedAsThePlainFormDoes) {
    auto plain = [](float v) {
        if (!(v > -2.0e9f)) return -2000000000;
        if (!(v < 2.0e9f)) return 2000000000;
        return static_cast<int32_t>(v);
    };
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f, -0.0f, 0.9f, -0.9f, 1.5f, -1.5f, 2.0e9f, -2.0e9f, inf, -inf,
                                 std::nanf(""), std::nextafter(2.0e9f, 0.0f), std::nextafter(-2.0e9f, 0.0f),
                                 std::nextafter(2.0e9f, inf), std::nextafter(-2.0e9f, -inf)};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> wide(-3.0e9f, 3.0e9f), near(-3000.0f, 3000.0f);
    for (int i = 0; i < 2000; ++i) values.push_back(i % 2 == 0 ? wide(random) : near(random));
    for (float v : values) {
        EXPECT_EQ(device_point(v), plain(v)) << v;
        EXPECT_EQ(device_int(v), plain(v)) << v;
    }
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

// The text area saved again, at the same size (its region used again) or another, and
// restored: the window shows what it showed at the last save.
TEST_F(DeviceTest, TheTextAreaRestoresWhatTheLastSaveTook) {
    for (int second_width : {40, 30}) {
        SCOPED_TRACE(second_width);
        const int top = window_y_max();
        parameters.text_area_left = 0;
        parameters.text_area_right = 40;
        parameters.text_area_top = top;
        parameters.text_area_bottom = top - 20;
        select_region(kWindowRegion);
        fill_rect(0, 0, 59, 19, RGB(10, 10, 10));
        STREST(1);
        fill_rect(0, 0, 59, 19, RGB(20, 20, 20));
        set_pixel(3, 3, RGB(30, 30, 30));
        parameters.text_area_right = second_width;
        STREST(1);
        EXPECT_EQ(region_width(kTextAreaRegion), second_width);
        fill_rect(0, 0, 59, 19, RGB(40, 40, 40));
        STREST(2);
        EXPECT_EQ(selected_region(), kWindowRegion);
        EXPECT_EQ(get_pixel(3, 3), 0x1e1e1e);
        EXPECT_EQ(get_pixel(0, 0), 0x141414);
        EXPECT_EQ(get_pixel(second_width - 1, 19), 0x141414);
        EXPECT_EQ(get_pixel(second_width, 0), 0x282828);
    }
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
