// Window size, text cell, the start and Window Size dialogs, the window callback.
#include <gtest/gtest.h>

#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "platform/dialog.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/sleeper.hpp"
#include "shell/start_dialog.hpp"
#include "shell/startup.hpp"
#include "shell/text_lines.hpp"

namespace gittron {
namespace {

// Follows the graphics window on a headless screen of 1280 x 1024. WSCALC turns screen, start size
// and mode into a window size and text cell, SYSCHK carries the size over to the device limits,
// GRAWIN opens the window and CLBACK takes its events. The results are read from shell_words,
// text_cell and device_table, which SetUp resets. Dialogs are answered by scripts that must be
// queued before the call that opens them. TearDown closes the window, so none is left for the next
// test.
class GraphicsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        headless::reset(1280, 1024);
        screen(1280, 1024);
    }
    void TearDown() override { close_graphics_window(); }
    // The window starts as large as the screen, so a smaller size afterwards comes from WSCALC.
    static void screen(int32_t w, int32_t h) {
        shell_words.screen_width = w;
        shell_words.screen_depth = h;
        shell_words.window_width = w;
        shell_words.window_depth = h;
    }
};

struct SizeCase {
    int32_t screen_w, screen_h, mode, start_w, start_h;
    int32_t width, height;
};

TEST_F(GraphicsWindowTest, WindowSizeFromScreenStartSizeAndMode) {
    // In modes 1 and 3 the frame takes 4 from the width and 32 from the height: 800 x 600 gives
    // 796 x 568. A start height of 0 is derived from the width: 796 * 992 / 1276 is about 618.8,
    // cut to the multiple of 4 below, 616. Modes 0 and 2 take nothing off.
    const SizeCase cases[] = {
        {1280, 1024, 3, 0, 0, 1276, 988},   // 992/1276 in single precision: 991.99999 -> 988
        {1280, 1024, 3, 99, 66, 1276, 988},  // too small start sizes are ignored
        {1280, 1024, 3, 800, 600, 796, 568},
        {1280, 1024, 3, 800, 0, 796, 616},
        {1280, 1024, 0, 0, 0, 1280, 1024},
        {1280, 1024, 2, 1024, 768, 1024, 768},
        {1280, 1024, 3, 2000, 2000, 1276, 988},  // larger than the screen: ignored
        {1024, 768, 1, 0, 0, 1020, 736},
    };
    for (const auto& c : cases) {
        // Each case starts from reset blocks, so no size or mode of the case before it is carried
        // along.
        SetUp();
        screen(c.screen_w, c.screen_h);
        shell_words.window_mode = c.mode;
        shell_words.start_width = c.start_w;
        shell_words.start_height = c.start_h;
        WSCALC(0);
        EXPECT_EQ(shell_words.window_width, c.width) << c.start_w << "x" << c.start_h << " mode " << c.mode;
        EXPECT_EQ(shell_words.window_depth, c.height) << c.start_w << "x" << c.start_h << " mode " << c.mode;
    }
}

TEST_F(GraphicsWindowTest, TextCellFollowsTheWindowWidth) {
    struct CellCase {
        int32_t width, cell_w, cell_h, scaled;
    };
    // Widths 800 and 640 have unscaled cells of the same width that differ in height; the other
    // widths listed set font_scaled.
    const CellCase cases[] = {{1276, 10, 18, 1}, {800, 7, 16, 0}, {640, 7, 14, 0}, {500, 5, 10, 1}, {400, 5, 8, 1}};
    for (const auto& c : cases) {
        shell_words.window_width = c.width;
        // With argument 1 the cell is worked out from the window width set just before.
        WSCALC(1);
        EXPECT_EQ(text_cell.width, c.cell_w) << c.width;
        EXPECT_EQ(text_cell.height, c.cell_h) << c.width;
        EXPECT_EQ(shell_words.font_scaled, c.scaled) << c.width;
    }
}

TEST_F(GraphicsWindowTest, ScreenDeviceLimitsFromTheWindow) {
    shell_words.window_width = 1276;
    shell_words.window_depth = 988;
    SYSCHK();
    const DeviceEntry& screen_entry = device_table.entry[device_table.screen_device];
    // Limits are the highest coordinates and not sizes, so each is one less: 1276 gives 1275 and
    // 988 gives 987.
    EXPECT_EQ(screen_entry.x_limit, 1275);
    EXPECT_EQ(screen_entry.y_limit, 987);
    EXPECT_EQ(device_table.window_y_limit, 987);
    // The width counts as 28 cm, which makes about 45.6 units per cm here.
    EXPECT_FLOAT_EQ(screen_entry.units_per_cm, 1276.0f / 28.0f);
    EXPECT_EQ(shell_words.text_area_switch, 1);
}

TEST_F(GraphicsWindowTest, WindowHasTheComputedRegionAndIgnoresItsFirstResize) {
    WSCALC(0);
    SYSCHK();
    GRAWIN();
    ASSERT_TRUE(graphics_window_is_open());
    EXPECT_EQ(graphics_width(), 1276);
    EXPECT_EQ(graphics_depth(), 988);
    // Opening the window must not look like a resize by the user, so the flag is still 0.
    EXPECT_EQ(shell_words.resize_flag, 0);

    WindowEvent minimised;
    minimised.reason = CallbackReason::resize;  // 0 x 0
    EXPECT_EQ(CLBACK(minimised), 2);
    EXPECT_EQ(shell_words.resize_flag, 0);  // size 0: no device set-up
}

TEST_F(GraphicsWindowTest, ResizeSetsTheNewSizeAndStopsTheRunningOperation) {
    WSCALC(0);
    SYSCHK();
    GRAWIN();
    // The new size is only queued here; poll_window delivers it to the callback.
    headless::inject_resize(802, 601);
    poll_window();
    EXPECT_EQ(shell_words.resize_flag, 1);
    EXPECT_EQ(shell_words.window_width, 800);  // multiples of 4
    EXPECT_EQ(shell_words.window_depth, 600);
    // The device limits follow the rounded size and not the injected one: 802 becomes 800, so the
    // limit is 799.
    EXPECT_EQ(device_table.window_x_limit, 799);
    EXPECT_EQ(device_table.entry[device_table.screen_device].y_limit, 599);
}

TEST_F(GraphicsWindowTest, SleeperSecondsGiveTheStates) {
    // Zero and negative values are codes and not times: 0 gives state -1, and -1 gives state -2,
    // the indicator mode. A positive time gives state 0 and is stored in milliseconds, 5 as 5000.
    apply_sleeper_seconds(0);
    EXPECT_EQ(shell_words.sleeper_state, -1);
    apply_sleeper_seconds(-1);
    EXPECT_EQ(shell_words.sleeper_state, -2);
    apply_sleeper_seconds(5);
    EXPECT_EQ(shell_words.sleeper_state, 0);
    EXPECT_EQ(shell_words.sleeper_time, 5000);
    EXPECT_EQ(shell_words.idle_limit, 5000);
    // Suspending moves the state from 0 to 1, and arming moves it back to 0.
    WINFUN(WindowService::suspend_sleeper);
    EXPECT_EQ(shell_words.sleeper_state, 1);
    WINFUN(WindowService::arm_sleeper);
    EXPECT_EQ(shell_words.sleeper_state, 0);
}

TEST_F(GraphicsWindowTest, SleeperIndicatorClosesAtTheNextKey) {
    WSCALC(0);
    GRAWIN();
    WINFUN(WindowService::sleeper_indicator);
    EXPECT_EQ(modeless_window_count(), 0);  // only in indicator mode
    apply_sleeper_seconds(-1);
    WINFUN(WindowService::sleeper_indicator);
    WINFUN(WindowService::sleeper_indicator);  // shown once
    EXPECT_EQ(modeless_window_count(), 2);
    EXPECT_EQ(shell_words.indicator_control, 1);
    WindowEvent key;
    key.reason = CallbackReason::key_down;
    key.key = 'a';
    // The event goes straight to the callback without polling; one key press must take away both
    // modeless windows and clear the control word.
    EXPECT_EQ(CLBACK(key), 2);
    EXPECT_EQ(shell_words.indicator_control, 0);
    EXPECT_EQ(modeless_window_count(), 0);
}

// The indicator shows while the on-screen rotation is at rest (its step word at most 0.0001
// in size), also while the rotation mode runs, and never while the model turns.
TEST_F(GraphicsWindowTest, SleeperIndicatorShowsOnlyWhileTheRotationIsAtRest) {
    struct Case {
        float step;
        int32_t rotation_state;
        bool shown;
    };
    // The step is static because the hook is a lambda without a capture, and such a lambda can
    // still read a static variable.
    static float step = 0.0f;
    // The hooks are shared by the whole program, so they are kept here and put back at the end for
    // the tests that follow.
    const Hooks kept = hooks;
    hooks.rotation_step_word = [] { return step; };
    WSCALC(0);
    GRAWIN();
    apply_sleeper_seconds(-1);
    // The limit itself still counts as rest: 0.0001 shows the indicator, 0.0002 does not. The sign
    // plays no part, and rotation state 2 appears with both results, so the step alone decides.
    for (const Case c : {Case{0.0f, 0, true}, Case{0.0001f, 0, true}, Case{-0.00009f, 2, true}, Case{0.0002f, 0, false},
                         Case{-0.0175f, 0, false}, Case{0.5f, 2, false}}) {
        step = c.step;
        control_block.rotation_state = c.rotation_state;
        WINFUN(WindowService::sleeper_indicator);
        EXPECT_EQ(shell_words.indicator_control, c.shown ? 1 : 0) << "step " << c.step << ", state " << c.rotation_state;
        // Closing it after each case keeps a shown indicator from being mistaken for the result of
        // the next case.
        close_sleeper_indicator();
    }
    hooks = kept;
}

TEST_F(GraphicsWindowTest, PixelWarningIsSilencedByOhBeQuiet) {
    headless::script_dialog().expect_caption("GITTRON 99").press("Oh, be quiet!");
    WINFUN(WindowService::pixel_warning);
    // The value -1 marks the warning as silenced, which the second call below respects.
    EXPECT_EQ(shell_words.pixel_warning_count, -1);
    WINFUN(WindowService::pixel_warning);  // no dialog any more (a second one would have no script)
    // The one script was used up by the first call, so none may be left waiting.
    EXPECT_EQ(headless::pending_dialog_scripts(), 0u);
}

TEST_F(GraphicsWindowTest, WindowSizeListKeepsSizesThatFitTheScreen) {
    const auto list = window_size_list();
    ASSERT_EQ(list.size(), 4u);  // the screen, then the sizes narrower than the screen - 5
    // Both numbers are set right-aligned in four places, with a closing blank, so the entries line
    // up: "1024 *  768 ".
    EXPECT_EQ(list[0], "1280 * 1024 ");
    EXPECT_EQ(list[1], "1024 *  768 ");
    EXPECT_EQ(list[3], " 640 *  480 ");
}

TEST_F(GraphicsWindowTest, WindowSizeDialogSelectionAndTypedWidth) {
    // Dialog items count from 1, so item 2 is list[1], the size 1024 * 768.
    headless::script_dialog().expect_caption("Window Size").select(1, 2).press("OK");
    EXPECT_EQ(SETWSZ(), 0);
    EXPECT_EQ(shell_words.start_width, 1024);
    EXPECT_EQ(shell_words.start_height, 768);
    EXPECT_EQ(shell_words.window_size_choice, 1);

    headless::script_dialog().set_int(1, 900).set_int(2, 50).set_toggle(2, 0).press("OK");
    EXPECT_EQ(SETWSZ(), 0);
    EXPECT_EQ(shell_words.start_width, 900);
    // The typed height of 50 is not taken over. With 0 stored, WSCALC derives the height from the
    // width.
    EXPECT_EQ(shell_words.start_height, 0);
    EXPECT_EQ(shell_words.window_size_choice, 2);
    EXPECT_EQ(shell_words.window_mode, 1);

    headless::script_dialog().press("Quit");
    EXPECT_EQ(SETWSZ(), 2);  // nothing chosen: the start dialog stays
}

TEST_F(GraphicsWindowTest, StartDialogShowsTheBannerAndItsButtons) {
    FSTPGE();
    // The first dialog gets two presses: "Sleeper" opens the second dialog, which the next script
    // answers, and then "Full screen" ends the first one. The scripts are used in the order in
    // which the dialogs open.
    headless::script_dialog()
        .expect_caption("GITTRON 99")
        .press("Sleeper")
        .press("Full screen");
    headless::script_dialog().expect_caption("GITTRON 99 Sleeper").set_int(1, 7).press("OK");
    EXPECT_TRUE(show_start_dialog());
    // "Full screen" sets window mode 0, the mode in which WSCALC gives the whole screen.
    EXPECT_EQ(shell_words.window_mode, 0);
    EXPECT_EQ(shell_words.sleeper_time, 7000);

    headless::script_dialog().press("Quit");
    // The false result is how the caller learns that the user quit instead of choosing a window.
    EXPECT_FALSE(show_start_dialog());
}

}  // namespace
}  // namespace gittron
