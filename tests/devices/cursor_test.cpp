// The cursor: positions taken with the mouse and the keys, on the screen and on the preview
// of a file device, the cursor lines of the log and the Echo file, and their replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/panel_state.hpp"
#include "devices/cursor.hpp"
#include "device_fixture.hpp"
#include "platform/runtime_units.hpp"
#include "shell/keyboard.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron::test {
namespace {

class CursorTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        MOUSEP(0);
    }
    void TearDown() override {
        close_all_units();
        DeviceTest::TearDown();
    }
    // Window row of a screen position (y upwards).
    static int row(int y) { return window_y_max() - y; }
    std::vector<std::string> lines_of(const std::string& name) {
        flush_all_units();
        std::vector<std::string> lines;
        std::ifstream in(folder_ / "user" / name);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(CursorTest, MouseAndKeysEndTheCursor) {
    struct Case {
        const char* what;
        int button;            // 1 left, 2 right, 0 a key
        std::string keys;      // typed one at a time
        int32_t key;           // the key that ends it
        int32_t x, y;          // where it ends (screen, y upwards)
    };
    const Case cases[] = {
        {"left button", 1, "", 12, 40, 30},
        {"right button", 2, "", 13, 200, 100},
        {"space", 0, " ", 12, 120, 60},
        {"keypad steps", 0, "6668 ", 12, 123, 61},
        {"Esc", 0, "\x1b", 1, 120, 60},
    };
    for (const Case& c : cases) {
        if (c.button != 0) {
            headless::click_mouse(c.button, c.x, row(c.y));
        } else {
            headless::move_mouse(120, row(60));
            headless::type_line(c.keys);  // a key at a time; the Enter behind them is ignored
        }
        CURSOR(1);
        EXPECT_EQ(control_block.status, c.key) << c.what;
        EXPECT_EQ(cursor_words.key, c.key) << c.what;
        EXPECT_EQ(device_table.cursor_device_x, c.x) << c.what;
        EXPECT_EQ(device_table.cursor_device_y, c.y) << c.what;
    }
    // Nothing more can come: the cursor ends at once as by Esc.
    CURSOR(1);
    EXPECT_EQ(control_block.status, 1);
}

// On a file device the cursor stands on the preview: device units through its factor.
TEST_F(CursorTest, FileDevicePositionsGoThroughThePreview) {
    select_device(6, 1, 3);
    MonitorPreview& p = device_table.preview;
    p.factor = 10.0f;
    p.x_min = 0, p.y_min = 0;
    device_table.cursor_device_x = 1000;
    device_table.cursor_device_y = 500;
    headless::type_line(" ");
    CURSOR(2);  // the pointer goes to the cursor first
    EXPECT_EQ(device_table.cursor_start_x, 100);
    EXPECT_EQ(device_table.cursor_start_y, 50);
    EXPECT_EQ(device_table.cursor_device_x, 1001);
    EXPECT_EQ(device_table.cursor_device_y, 501);
    EXPECT_EQ(control_block.status, 12);
}

TEST_F(CursorTest, PositionsGoIntoTheLogAndTheEchoFile) {
    ASSERT_EQ(open_unit(control_block.log_unit, (folder_ / "user" / "log.pro").string(), OpenMode::unknown), Io::ok);
    ASSERT_EQ(open_unit(control_block.echo_record_unit, (folder_ / "user" / "rec.gtm").string(), OpenMode::unknown),
              Io::ok);
    headless::click_mouse(1, 101, row(51));
    CURSOR(1);
    control_block.recording_flag = 1;
    headless::click_mouse(2, 7, row(230));
    CURSOR(1);
    EXPECT_EQ(lines_of("log.pro"), (std::vector<std::string>{"#   101    51 12", "#     7   230 13"}));
    EXPECT_EQ(lines_of("rec.gtm"), (std::vector<std::string>{"#     7   230 13"}));
    EXPECT_EQ(control_block.recorded_line_count, 1);
    int32_t x = 0, y = 0, key = 0;
    EXPECT_TRUE(read_cursor_line("#   101    51 12", x, y, key));
    EXPECT_EQ(x, 101);
    EXPECT_EQ(key, 12);
}

// A replayed command file gives the position from its next line when that is a cursor
// line; any other line, a comment of blanks too, stays for the command reader.
TEST_F(CursorTest, ReplayedCursorLinesGiveThePosition) {
    const std::string file = (folder_ / "user" / "replay.gtm").string();
    std::ofstream(file) << "#   120   340 12\n# a comment\n#   \n#    12    ab  1\n";
    ASSERT_EQ(open_unit(26, file, OpenMode::old_file), Io::ok);
    control_block.current_input_unit = 26;
    stand_in_parameters.window_adaptation_mark = -27;
    CURSOR(0);
    EXPECT_EQ(control_block.status, 12);
    EXPECT_EQ(cursor_words.result, 10);
    EXPECT_EQ(device_table.cursor_device_x, 120);
    EXPECT_EQ(device_table.cursor_device_y, 340);
    for (const char* kept : {"# a comment", "#   ", "#    12    ab  1"}) {
        CURSOR(0);  // runs as typed, and ends at once: nothing comes
        EXPECT_EQ(control_block.status, 1) << kept;
        EXPECT_EQ(cursor_words.result, 0) << kept;
        std::string line;
        ASSERT_EQ(read_record(26, line), Io::ok);
        EXPECT_EQ(line, kept);
    }
    // The cursors of a text-position command on the base replay unit are not replayed.
    std::ofstream(file) << "#     1     2 12\n";
    ASSERT_EQ(open_unit(25, file, OpenMode::old_file), Io::ok);
    control_block.current_input_unit = 25;
    stand_in_parameters.window_adaptation_mark = -26;
    panel_state.text_pick_word = 1;
    CURSOR(0);
    EXPECT_EQ(control_block.status, 1);
    EXPECT_EQ(panel_state.text_pick_word, -1);
    CURSOR(0);
    EXPECT_EQ(control_block.status, 1);
    panel_state.text_pick_word = 0;  // the next command
    CURSOR(0);
    EXPECT_EQ(control_block.status, 12);
    EXPECT_EQ(device_table.cursor_device_y, 2);
}

TEST_F(CursorTest, CursorColourStandsOutAgainstTheBackground) {
    struct Case {
        int32_t brightness, main, step;
        int32_t screen_code;
        int32_t pen;
    };
    const Case cases[] = {
        {0, 1, 0, 19013, 10},      // step trunc(128 / 256 * 19) = 9
        {255, 1, 0, 19013, 10},    // step trunc(129 / 256 * 19) = 9
        {200, 1, 0, 19013, 14},    // step trunc(184 / 256 * 19) = 13
        {0, 3, 4, 19013, 43},
        {100, 1, 0, 2013, 1},      // few steps and step 0: white
        {200, 1, 0, 1013, 15},     // ... or black on a bright background (the palette size)
        {0, 14, 0, 19013, 249},    // no such main colour: the palette size
        {0, 0, 3, 19013, 1},
    };
    for (const Case& c : cases) {
        device_table.screen_colour_code = c.screen_code;
        parameters.background_brightness = c.brightness;
        parameters.cursor_main_colour = c.main;
        parameters.cursor_step = c.step;
        parameters.palette_size = (c.screen_code / 1000) * (c.screen_code % 1000) + 2;
        CRSCOL();
        EXPECT_EQ(pen.pen_word, c.pen) << c.brightness << " " << c.main << " " << c.step;
    }
}

}  // namespace
}  // namespace gittron::test
