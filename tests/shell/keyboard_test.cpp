// Keys, typed lines and text output.
#include <string>
#include <vector>

#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "platform/dialog.hpp"
#include "shell/keyboard.hpp"
#include "shell/sleeper.hpp"
#include "shell/unbuilt_services.hpp"
#include "shell/messages.hpp"
#include "tests/shell/command_reader_fixture.hpp"

namespace gittron {
namespace {

using testing_support::ShellFixture;

class KeyboardTest : public ShellFixture {};

struct KeyCase {
    int key;
    int32_t status;
    int32_t key_code;
};

TEST_F(KeyboardTest, KeyToStatusMapping) {
    const std::vector<KeyCase> cases = {
        {key_right, 2, 77}, {'M', 2, 77},   {key_left, 3, 75}, {'K', 3, 75},     {key_down, 4, 80}, {'P', 4, 80},
        {key_up, 5, 72},    {'4', 6, '4'},  {'6', 7, '6'},     {'8', 8, '8'},     {'2', 9, '2'},     {key_keypad_8, 8, '8'},
        {key_keypad_4, 6, '4'}, {key_keypad_6, 7, '6'}, {key_keypad_2, 9, '2'}, {key_keypad_centre, 10, 76},
        {'x', 11, 'x'},     {'X', 11, 'X'}, {' ', 12, ' '},    {'m', 13, 'm'},    {27, 1, 27},       {'a', 0, 'a'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        headless::inject_key(c.key);
        KEYCHK(1);
        EXPECT_EQ(control_block.status, c.status);
        EXPECT_EQ(shell_words.key_code, c.key_code);
        if (c.status != 0) {
            EXPECT_EQ(control_block.last_interaction_code, c.status);
        }
    }
}

TEST_F(KeyboardTest, EscPollsLeaveTypedKeysQueuedAndModesAndResize) {
    // Mode 2 and negative modes poll for Esc only: they take the Esc from among the keys
    // typed ahead and leave those waiting, in their order.
    headless::inject_keys("ab");
    headless::inject_key(key_escape);
    headless::inject_key(key_right);
    KEYCHK(-1);
    EXPECT_EQ(control_block.status, 1);
    KEYCHK(2);
    EXPECT_EQ(control_block.status, 0);
    const std::vector<KeyCase> in_order = {{'a', 0, 'a'}, {'b', 0, 'b'}, {key_right, 2, 77}, {0, 0, 0}};
    for (const auto& c : in_order) {
        KEYCHK(1);
        EXPECT_EQ(control_block.status, c.status);
        EXPECT_EQ(shell_words.key_code, c.key_code);
    }
    // Mode 0 reads nothing.
    headless::inject_key('x');
    KEYCHK(0);
    EXPECT_EQ(control_block.status, 0);
    KEYCHK(1);
    EXPECT_EQ(control_block.status, 11);
    // Two keys waiting together: each counts, in turn.
    headless::inject_keys("xm");
    KEYCHK(1);
    EXPECT_EQ(control_block.status, 11);
    KEYCHK(1);
    EXPECT_EQ(control_block.status, 13);
    // A resize is reported once as status 1.
    shell_words.resize_flag = 1;
    KEYCHK(1);
    EXPECT_EQ(control_block.status, 1);
    KEYCHK(1);
    EXPECT_EQ(control_block.status, 0);
}

struct TypedLineCase {
    const char* name;
    std::vector<int> keys;  // all waiting at once, as fast typing leaves them
    std::string line;
    bool cancelled;
    bool too_long;
};

TEST_F(KeyboardTest, TypedLineKeepsEveryKeyAndSpecialKeysTypeNothing) {
    std::vector<int> long_line(85, 'q');
    long_line.push_back(key_enter);
    const std::vector<TypedLineCase> cases = {
        {"fast typing", {'U', ' ', 'X', ' ', '6', ' ', '"', 'a', '.', 'c', 'i', 'f', '"', key_enter}, "U X 6 \"a.cif\"", false, false},
        {"arrows, function keys", {'R', key_up, key_left, key_right, key_down, key_f1, key_f1 + 9, 'O', key_enter}, "RO", false, false},
        {"home, end, pages, insert, delete", {'a', key_home, key_end, key_page_up, key_page_down, key_insert, key_delete, 'b', key_enter}, "ab", false, false},
        {"keypad digits", {key_keypad_8, key_keypad_4, key_keypad_6, key_keypad_2, key_keypad_centre, key_enter}, "8462", false, false},
        {"Esc cancels", {'X', ' ', 'Y', key_escape}, "", true, false},
        {"beyond column 80", long_line, std::string(80, 'q'), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        message_block.message_line.clear();
        for (int key : c.keys) headless::inject_key(key);
        RDIN();
        EXPECT_EQ(message_block.message_line.str(), c.line);
        EXPECT_EQ(keyboard_block.line_cancelled != 0, c.cancelled);
        EXPECT_EQ(keyboard_block.line_overflow != 0, c.too_long);
    }
}

TEST_F(KeyboardTest, TheLineReadUsesUpAResizeAndShowsTheSleeperIndicator) {
    // A resize reported while a line is typed belongs to the typing: the picture the line
    // starts must not stop at its first poll.
    shell_words.resize_flag = 1;
    message_block.message_line.clear();
    headless::type_line("X");
    RDIN();
    EXPECT_EQ(message_block.message_line.str(), "X");
    EXPECT_EQ(shell_words.resize_flag, 0);
    EXPECT_EQ(control_block.status, 0);
    KEYCHK(key_check::escape_only);
    EXPECT_EQ(control_block.status, 0);
    // In the sleeper's indicator mode the prompt shows the indicator's two windows.
    shell_words.sleeper_state = -2;
    headless::type_line("Y");
    RDIN();
    EXPECT_EQ(message_block.message_line.str(), "Y");
    EXPECT_NE(shell_words.indicator_control, 0);
    EXPECT_EQ(modeless_window_count(), 2);
    close_sleeper_indicator();
    EXPECT_EQ(modeless_window_count(), 0);
}

TEST_F(KeyboardTest, BackspaceAtColumnZeroAndLongLines) {
    // Backspaces before any character stay at column 0.
    message_block.message_line.clear();
    headless::type_line(std::string("\b\bab\bc"));
    RDIN();
    EXPECT_EQ(message_block.message_line.str(), "ac");
    // Characters beyond column 80 are not stored.
    headless::type_line(std::string(100, 'z'));
    message_block.message_line.clear();
    RDIN();
    EXPECT_EQ(message_block.message_line.str(), std::string(80, 'z'));
}

TEST_F(KeyboardTest, OutputLinesAndLineBuffer) {
    show_line(" first line");
    WROUT(-3);  // with the text area on: nothing
    WROUT(-1);
    show_line(" third");
    EXPECT_EQ(text_lines.line_counter, 3);
    EXPECT_EQ(text_lines.line_buffer[1].str(), "first line");
    EXPECT_EQ(text_lines.line_buffer[3].str(), "third");
    // Level 2: logged with the protocol switch on, not drawn, not counted.
    control_block.screen_output_level = 2;
    control_block.protocol_switch = 1;
    show_line(" hidden");
    EXPECT_EQ(text_lines.line_counter, 3);
    const auto log = log_lines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], " hidden");
    const auto shown = shown_lines();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], "third");
}

TEST_F(KeyboardTest, BannerGoesToTheLineBufferBeforeTheWindow) {
    shell_words.input_enable = 0;
    show_line(" G I T T R O N");
    show_line("$$");
    EXPECT_EQ(text_lines.line_buffer[1].str(), " G I T T R O N");
    EXPECT_EQ(text_lines.line_buffer[2].str(), "$$");
    EXPECT_TRUE(shown_lines().empty());
}

TEST_F(KeyboardTest, MousePollCountsFromTheBottomAndReportsButtons) {
    device_table.entry[kScreenDevice].x_limit = 639;
    device_table.entry[kScreenDevice].y_limit = 479;
    MOUSEP(0);
    headless::move_mouse(10, 479);
    MOUSEP(3);
    EXPECT_EQ(panel_state.mouse_x, 10);
    EXPECT_EQ(panel_state.mouse_y, 0);  // the bottom edge of the graphics region
    headless::move_mouse(700, -5);
    MOUSEP(3);
    EXPECT_EQ(panel_state.mouse_x, 639);
    EXPECT_EQ(panel_state.mouse_y, 479);
    headless::press_mouse(1);
    MOUSEP(3);
    EXPECT_EQ(control_block.status, 12);
    EXPECT_EQ(panel_state.released_button, 0);
    headless::release_mouse(1);
    MOUSEP(3);
    EXPECT_EQ(control_block.status, 0);
    EXPECT_EQ(panel_state.released_button, 12);
    headless::press_mouse(2);
    MOUSEP(3);
    EXPECT_EQ(control_block.status, 13);
}

TEST_F(KeyboardTest, CalibratedWaitCountsSines) {
    control_block.machine_speed = 0;
    WAITSL(-0.5f);  // returns at once without a machine speed
    control_block.machine_speed = 1000;
    WAITSL(-0.5f);  // 500 sines
    SUCCEED();
}

}  // namespace
}  // namespace gittron
