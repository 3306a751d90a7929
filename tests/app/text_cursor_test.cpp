// The text line placed with the cursor on the screen, through the real command reader with
// clicks of the mouse: "T T" alone lets the text follow each left click (the copy before is
// drawn over in the background colour), the right button leaves a copy and starts another,
// and every point goes into the log as a cursor line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/panel_state.hpp"
#include "devices/cursor.hpp"
#include "devices/device_layer.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "platform/window.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron {
namespace {

struct ScreenPoint {
    int x = 0, y = 0;  // pixels, y upwards from the bottom of the window
};

class TextCursorTest : public testing_support::CommandSessionFixture {
protected:
    void SetUp() override {
        CommandSessionFixture::SetUp();
        use_session_folders();
        testing_support::open_screen_window(1000, 800);
        ASSERT_EQ(control_block.status, 0);
        GRAFTM(GraphicsService::background);
        MOUSEP(0);
    }
    void TearDown() override {
        headless::keep_typed_lines_for_line_reads(false);
        CommandSessionFixture::TearDown();
    }
    static int window_top() { return graphics_depth() - 1; }
    // Types the lines, then clicks at the points (right button where asked), then Q.
    void run(const std::vector<std::string>& lines, const std::vector<ScreenPoint>& clicks, int right_click) {
        headless::keep_typed_lines_for_line_reads(true);
        write("gtn99.ini", "Y R\n");
        open_unit(25, path("gtn99.ini").string(), OpenMode::old_file);
        for (const auto& line : lines) headless::type_line(line);
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            headless::type_click(static_cast<int>(i) == right_click ? 2 : 1, clicks[i].x, window_top() - clicks[i].y);
        }
        headless::type_line("Q");
        READCO();
    }
    // Pixels of another colour than the background in the box right of and above `p`.
    static int marked(ScreenPoint p) {
        const std::uint32_t background = static_cast<std::uint32_t>(get_pixel(5, 5));
        int n = 0;
        for (int y = p.y - 4; y <= p.y + 40; ++y) {
            for (int x = p.x - 4; x <= p.x + 90; ++x) {
                if (static_cast<std::uint32_t>(get_pixel(x, window_top() - y)) != background) ++n;
            }
        }
        return n;
    }
};

TEST_F(TextCursorTest, TextFollowsLeftClicksAndTheRightButtonLeavesACopy) {
    const ScreenPoint first{200, 200}, second{500, 250}, third{300, 500};
    // Left at the first point, right at the second (moved there and left), left at the
    // third (a new copy); no further click ends the cursor there.
    run({"U T \"HEH\"", "B T 2 2", "T T"}, {first, second, third}, 1);
    EXPECT_EQ(marked(first), 0);
    EXPECT_GT(marked(second), 40);
    EXPECT_GT(marked(third), 40);
    // The pattern file's text form cleared the pick word at its end.
    EXPECT_EQ(panel_state.text_pick_word, 0);
    // Each point as a cursor line: position and the key that gave it; the end without one.
    std::vector<std::string> cursor_lines;
    for (const auto& line : log_lines()) {
        if (!line.empty() && line[0] == '#' && line.size() == 16) cursor_lines.push_back(line);
    }
    ASSERT_EQ(cursor_lines.size(), 4u) << ::testing::PrintToString(log_lines());
    EXPECT_EQ(cursor_lines[0], cursor_line(first.x, first.y, 12));
    EXPECT_EQ(cursor_lines[1], cursor_line(second.x, second.y, 13));
    EXPECT_EQ(cursor_lines[2], cursor_line(third.x, third.y, 12));
    EXPECT_EQ(cursor_lines[3].substr(13), "  1");
}

}  // namespace
}  // namespace gittron
