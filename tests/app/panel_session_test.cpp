// The control panel on a 1216 x 840 window, driven through the real command reader: Z M 0
// paints it beside the picture, clicks build command lines (logged like typed ones), the
// right button shows help, Z M 1 switches it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/device_table.hpp"
#include "common/directory_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "common/pen_words.hpp"
#include "common/selection_lists.hpp"
#include "devices/cursor.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/text_area.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "shell/hooks.hpp"
#include "common/palette.hpp"
#include "panel/choice_page.hpp"
#include "panel/colour_strip.hpp"
#include "panel/parameter_page.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_fields.hpp"
#include "panel/panel_input.hpp"
#include "panel/panel_menu.hpp"
#include "panel/panel_painter.hpp"
#include "panel/panel_services.hpp"
#include "panel/panel_status.hpp"
#include "panel/frame_files.hpp"
#include "panel/rotation_loop.hpp"
#include "panel/rotation_words.hpp"
#include "platform/headless.hpp"
#include "platform/system_services.hpp"
#include "platform/window.hpp"
#include "shell/file_viewer.hpp"
#include "shell/command_table.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/sleeper.hpp"
#include "shell/text_lines.hpp"
#include <cstring>
#include "support/golden_picture.hpp"
#include "support/png_image.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/app/panel_session_fixture.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

TEST_F(PanelSession, ZM0PaintsThePanelBesideThePictureAndZM1SwitchesItOff) {
    std::uint32_t group_pixel = 0, picture_pixel = 0;
    int32_t picture_left = 0, picture_right = 0, active = 0;
    pending_inputs().push_back([&] {
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(1, 1, 2);
        group_pixel = pixel(b.left + 3, (b.bottom + b.top) / 2);
        picture_pixel = pixel(g.picture_left + 40, 40);
        picture_left = limit_min(device_table.entry[1].x_limit);
        picture_right = limit_max(device_table.entry[1].x_limit);
        active = panel_state.panel_active;
        headless::type_line("Z M 1");
        headless::type_line("Q");  // read without the panel
    });
    run({"Z M 0"});
    EXPECT_EQ(active, 1);
    EXPECT_NE(group_pixel, picture_pixel);
    EXPECT_EQ(picture_left, 180);  // right of the item column, a multiple of 4
    EXPECT_EQ(picture_right, 1215);
    EXPECT_EQ(panel_state.panel_active, 0);
    EXPECT_EQ(limit_min(device_table.entry[1].x_limit), 0);
    EXPECT_TRUE(logged("Z M 1"));
}

TEST_F(PanelSession, EnterAndLeavePaintingGiveBackEveryWordTheyChange) {
    ASSERT_TRUE(lay_out_panel());
    panel_state.panel_active = 1;
    device_table.device_number = 6;
    pen.device_code = kCodePostScript;
    parameters.text_size_x = 1.5f;
    parameters.line_work_count = 3.0f;
    parameters.dash_period = 7;
    parameters.label_word_2 = 123;
    parameters.colour_mode = -1;
    const ParameterBlock before = parameters;
    const DeviceTable devices = device_table;
    const PenWords pens = pen;
    SURFAC(PanelAction::enter);
    EXPECT_EQ(panel_state.panel_active, -1);
    EXPECT_EQ(device_table.device_number, 1);
    EXPECT_EQ(parameters.dash_period, 0);
    SURFAC(PanelAction::group_row);
    SURFAC(PanelAction::item_column);
    SURFAC(PanelAction::leave);
    EXPECT_EQ(panel_state.panel_active, 1);
    EXPECT_EQ(std::memcmp(&parameters, &before, sizeof before), 0);
    EXPECT_EQ(device_table.device_number, devices.device_number);
    EXPECT_EQ(device_table.picture_scale, devices.picture_scale);
    EXPECT_EQ(device_table.output_class, devices.output_class);
    EXPECT_EQ(pen.device_code, pens.device_code);
}

TEST_F(PanelSession, AMenuFileWithTooFewGroupsIsRefusedAndThePanelStaysOff) {
    write("gtn99.mn0", ".2001 ONE         1\nA P               1P   1001\n.2020 ANS         1\n");
    run({"Z M 0", "Q"});
    EXPECT_EQ(panel_state.panel_active, 0);
    EXPECT_TRUE(shows(shown_lines(), "No control panel: the menu file has 1 command groups, 16 needed"));
}

TEST_F(PanelSession, GroupQuartersRunQuickCommandsAndItemsRunRightOfTheirDivider) {
    // Group 3 (COL): its first quarter runs the left quick command, its last the right one;
    // its middle opens the group.
    click_quarter(1, 9);
    click_quarter(1, 12);
    click_quarter(1, 10);
    // Item 3 of the open group right of its divider (half column 4).
    click_half(6, 4);
    run({"Z M 0"});
    EXPECT_TRUE(logged("C R"));
    EXPECT_TRUE(logged("C C"));
    EXPECT_EQ(panel_block.open_group, 3);
    const std::string item(panel_block.items.rows[3].name.view());
    EXPECT_TRUE(logged(item)) << item;
    EXPECT_EQ(panel_state.panel_active, 1);
}

TEST_F(PanelSession, HelpOnTheRightButtonAndASecondHelpClickGivesTheCommandsHelp) {
    click_quarter(1, 10);    // open group 3
    click_half(7, 2, 2);     // help of item 4
    click_half(7, 2, 2);     // again: the command's own help
    type("n");               // the manual page's pause
    run({"Z M 0"});
    const auto lines = shown_lines();
    EXPECT_TRUE(shows(lines, "C S:")) << "item help";
    EXPECT_TRUE(logged("Help C S"));
}

// The help of an item of the picture group (right button, right of the item's divider) says
// what the item's command does: the command table's words, as the command reference gives them.
TEST_F(PanelSession, TheHelpOfThePictureGroupsAdditionItemsSaysWhatTheirCommandsDo) {
    std::vector<std::string> menu;
    ASSERT_TRUE(read_menu_lines(std::string(GITTRON_SOURCE_DATA) + "/gtn99.mn0", menu));
    constexpr int kPictureGroup = 18;
    MenuItems items;
    MenuWarnings warnings;
    read_menu_items(menu, kPictureGroup, items, warnings);
    for (const char letter : {'C', 'L', 'G', 'R', 'E', 'O'}) {
        const std::string name = std::string("X ") + letter;
        SCOPED_TRACE(name);
        int32_t row = 0;
        for (int32_t i = 1; i <= items.count; ++i) {
            std::string item(items.rows[i].name.view());
            while (!item.empty() && item.back() == ' ') item.pop_back();
            if (item == name) row = i + 3;
        }
        ASSERT_NE(row, 0);
        const CommandEntry* entry = find_command('X' - 'A' + 1, letter - 'A' + 1);
        ASSERT_NE(entry, nullptr);
        TearDown();
        SetUp();
        take_shown_text();
        click_quarter(1, 4 * kPictureGroup - 2);  // open the group
        click_half(row, 4, 2);                     // the item's help
        run({"Z M 0"});
        // The help's lines, joined.
        std::string help;
        for (std::string line : shown_lines()) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            const std::size_t text = line.find_first_not_of(' ');
            if (text == std::string::npos) continue;
            help += (help.empty() ? "" : " ") + line.substr(text);
        }
        EXPECT_NE(help.find(name + ": " + std::string(entry->description)), std::string::npos) << help;
    }
}

TEST_F(PanelSession, ControlWordsAnswerKeysAndThePanelOffCellOnAPlotDevice) {
    pending_inputs().push_back([] {
        // Row 2, the third control-word cell (cells are 0.4 columns wide): KILL Scrn.
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        headless::click_mouse(1, g.x0 + 5 * g.column_pixels / 5, window_y_max() - (b.bottom + b.top) / 2);
    });
    click_half(4, 7);        // the '?' answer key
    pending_inputs().push_back([] {
        // A plot device: the panel-off cell of row 3 is refused.
        device_table.device_number = 6;
        pen.device_code = kCodePostScript;
        int x = 0, y = 0;
        at(3, 1, x, y);
        headless::click_mouse(1, x, y);
    });
    pending_inputs().push_back([] {
        device_table.device_number = 1;
        pen.device_code = kCodeScreen;
        headless::type_line("Z A 1");
    });
    run({"Z M 0"});
    EXPECT_TRUE(logged("KILL Scrn"));
    EXPECT_TRUE(logged("-93"));
    EXPECT_TRUE(shows(shown_lines(), "Inappropriate device"));
    EXPECT_EQ(panel_state.panel_active, 1);
}

TEST_F(PanelSession, CommandFileCellRunsItsFileOrListsItsMenu) {
    // Cell 1 of row 1 ($fonts): its last quarter runs the file.
    click_quarter(2, 16);
    // Its first quarter lists the menu; the first entry runs the file with its parameter word.
    click_quarter(2, 13);
    pending_inputs().push_back([] {
        int x = 0, y = 0;
        at(9, 2, x, y);  // entry 3: the first entry read from the file
        headless::click_mouse(1, x, y);
    });
    run({"Z M 0"});
    EXPECT_TRUE(logged("Use Commf \"$fonts"));
    ASSERT_GE(panel_block.menu.count, 3);
    const std::string entry(panel_block.menu.names[3].view());
    EXPECT_TRUE(logged("Use Commf \"$fonts  " + entry)) << entry;
}

TEST_F(PanelSession, TypedKeysStayWithinTheLineAndBackspaceStopsAtItsStart) {
    pending_inputs().push_back([] {
        headless::inject_keys("Z A 1 2 3" + std::string(90, ' ') + "x");
        headless::inject_key(13);
    });
    pending_inputs().push_back([] {
        for (int i = 0; i < 100; ++i) headless::inject_key(8);
        headless::inject_keys("Z A 4 5 6");
        headless::inject_key(13);
    });
    run({"Z M 0"});
    // The line that ran past column 80 is refused whole, as without the panel.
    EXPECT_FALSE(shows(shown_lines(), "1.000   2.000   3.000"));
    EXPECT_FALSE(logged("x"));
    EXPECT_TRUE(logged("Z A 4 5 6"));
}

// Arrows, function keys, Home and Delete type nothing into the panel's line and are no click
// at the pointer, which lies on a command group's field; keypad digits type digits.
TEST_F(PanelSession, SpecialKeysTypeNothingAndClickNothingAndKeypadDigitsTypeDigits) {
    int32_t group_after = 0;
    pending_inputs().push_back([] {
        int x = 0, y = 0;
        at(1, 3, x, y);  // the field of group 2
        headless::move_mouse(x, y);
        // One key per poll, so that the pointer is polled between them.
        headless::type_keys({'#', ' ', 'a', 'b', key_left, key_right, key_up, key_down, key_f1, key_f1 + 9, key_home,
                             key_delete, 'c', key_keypad_8, 13});
    });
    pending_inputs().push_back([&] {
        group_after = panel_block.open_group;
        headless::type_line("Q");
    });
    run({"Z M 0"});
    const auto lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "# abc8"), lines.end()) << testing_support::read_file(path("gtn99.pro"));
    EXPECT_EQ(group_after, 1) << "a key opened the group under the pointer";
}

// The idle check of the sleeper reads the clock at each wait of the panel, not after so many
// mouse polls (a million on a fast machine): set to 3 seconds, the sleep window opens once
// 3 seconds have passed without a key or a button change, and not before. (The button held
// down on the picture, where a click does nothing, keeps the test's input from running out.)
TEST_F(PanelSession, TheSleepWindowOpensWhenTheSetSecondsHavePassedWithoutAKey) {
    static double now = 0.0;
    static double start = 0.0;
    static double opened = -1.0;
    now = 100.0;
    opened = -1.0;
    set_test_clock(now);
    control_block.machine_speed = 300000000;
    MOUSEP(0);
    ASSERT_GE(shell_words.sleeper_poll_divider, 1000000);
    apply_sleeper_seconds(3);
    headless::script_dialog().expect_caption("GITTRON 99").run([] { opened = now; }).press("Wake up");
    pending_inputs().push_back([] {
        const PanelGeometry& g = panel_block.geometry;
        headless::move_mouse(g.picture_left + 40, window_y_max() - 20);
        headless::press_mouse(1);
        start = now;
        // Each wait of the panel takes a tenth of a second; 20 seconds at most.
        panel_services.idle = [] {
            now += 0.1;
            set_test_clock(now);
            if (opened >= 0.0 || now > start + 20.0) {
                headless::release_mouse(1);
                headless::type_line("Q");
                panel_services.idle = no_action;
            }
        };
    });
    run({"Z M 0"});
    use_real_clock();
    ASSERT_GE(opened, 0.0) << "no sleep window in 20 seconds";
    EXPECT_GE(opened - start, 3.0);
    EXPECT_LE(opened - start, 3.15);
    EXPECT_EQ(headless::pending_dialog_scripts(), 0u);
}

TEST_F(PanelSession, AResizeLaysThePanelOutAgainEvenWithAPlotDeviceSelected) {
    int32_t before = 0;
    pending_inputs().push_back([&] {
        before = panel_block.geometry.width_class;
        device_table.device_number = 6;
        pen.device_code = kCodePostScript;
        headless::inject_resize(899, 600);
        headless::type_line("Z A 1");
    });
    run({"Z M 0"});
    EXPECT_EQ(before, 0);
    EXPECT_EQ(panel_block.geometry.width_class, 2);
    EXPECT_EQ(panel_block.geometry.width, 896);  // the window keeps whole groups of four pixels
    EXPECT_EQ(panel_state.panel_active, 1);
}

// The shipped menu with item K Z of group 9 (a command without a page of its own, so the
// page has the default slots) opening a page of one numeric slot (code digit 5) left of its
// divider (units digit 3: the divider takes the right half of the field).
void write_menu_with_slot_page(const fs::path& to) {
    std::string menu = testing_support::read_file(fs::path(GITTRON_SOURCE_DATA) / "gtn99.mn0");
    const std::string item = "K Z               1    1329";
    const std::size_t at = menu.find(item);
    ASSERT_NE(at, std::string::npos);
    menu.replace(at, item.size(), "K Z           10003    1329");
    std::ofstream(to, std::ios::binary) << menu;
}

TEST_F(PanelSession, AnItemLeftOfItsDividerOpensItsPageAndSlotArrowsRewriteOnlyTheValue) {
    write_menu_with_slot_page(path("gtn99.mn0"));
    click_quarter(1, 34);            // open group 9
    click_half(13, 1);               // K Z left of its divider: its page opens
    click_quarter(2, 23);            // slot 1 up: 1
    click_quarter(2, 23);            // up again: 2, the value part rewritten
    click_quarter(2, 24);            // the fast arrow up: 2 + 10
    click_quarter(2, 16);            // down: 11
    click_half(2, 5);                // [OK]
    run({"Z M 0"});
    EXPECT_TRUE(logged("K Z     11")) << testing_support::read_file(path("gtn99.pro"));
    EXPECT_EQ(panel_state.mode[kModeSlotCount], 1);
}

// A held arrow: one step at once, then after 500 ms one every 100 ms until it is released.
TEST_F(PanelSession, AHeldSlotArrowRepeatsAfterHalfASecondThenEveryTenthOfASecond) {
    write_menu_with_slot_page(path("gtn99.mn0"));
    click_quarter(1, 34);
    click_half(13, 1);
    static double now = 0.0;
    now = 0.0;
    set_test_clock(now);
    pending_inputs().push_back([] {
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        const int32_t q = 23;
        headless::move_mouse(g.x0 + (2 * q - 1) * g.column_pixels / 8, window_y_max() - (b.bottom + b.top) / 2);
        headless::press_mouse(1);
        // While the button is down the clock moves 50 ms at every wait; at 950 ms it is let go.
        panel_services.idle = [] {
            now += 0.05;
            set_test_clock(now);
            if (now > 0.94 && now < 0.96) headless::release_mouse(1);
            if (now > 0.96) {
                panel_services.idle = feed_next_input;
                feed_next_input();
            }
        };
    });
    click_half(2, 5);                // [OK]
    run({"Z M 0"});
    // At once, then at 500, 600, 700, 800 and 900 ms.
    EXPECT_TRUE(logged("K Z      6")) << testing_support::read_file(path("gtn99.pro"));
}

// What the panel did is in the log as command lines: typing them again without the panel
// gives the same parameter block.
TEST_F(PanelSession, TheLoggedLinesReplayedWithoutThePanelGiveTheSameParameters) {
    click_quarter(1, 6);             // open group 2
    click_half(7, 1);                // B S left of its divider: its page
    click_quarter(2, 23);
    click_quarter(2, 23);
    click_quarter(2, 23);
    click_half(2, 5);                // [OK]: B S with its value three steps up
    click_quarter(1, 12);            // group 3's right quick command
    pending_inputs().push_back([] { headless::type_line("Z M 1"); headless::type_line("Q"); });
    run({"Z M 0"});
    const ParameterBlock with_panel = parameters;
    std::vector<std::string> replay;
    for (const std::string& line : log_lines()) {
        if (line.empty() || line[0] == '#' || line.rfind("Y Window", 0) == 0 || line.rfind("Z M", 0) == 0) continue;
        replay.push_back(line);
    }
    ASSERT_FALSE(replay.empty());
    EXPECT_EQ(replay.front().substr(0, 4), "B S ");
    EXPECT_NE(with_panel.stick_line_width, ParameterBlock{}.stick_line_width);

    TearDown();
    SetUp();
    type_session(std::vector<std::string>(replay.begin(), replay.end() - 1));  // without the final Q
    EXPECT_EQ(std::memcmp(&parameters, &with_panel, sizeof with_panel), 0);
}

TEST_F(PanelSession, StatusCodesOpenTheAnswerGroupAndComeBack) {
    ASSERT_TRUE(lay_out_panel());
    panel_block.open_group = 7;
    SFINTA(PanelStatus::typed_data_starts);  // a data line is asked for: the answer group
    EXPECT_EQ(panel_block.open_group, kAnswerGroup);
    EXPECT_EQ(panel_block.items.rows[2].name.view(), "Y");
    SFINTA(PanelStatus::typed_data_starts);  // again: the group to come back to stays 7
    SFINTA(PanelStatus::typed_data_ends);
    EXPECT_EQ(panel_block.open_group, 7);
    SFINTA(PanelStatus::command_waits);
    EXPECT_EQ(panel_state.status_value, 3);
    panel_state.status_value = 99;
    SFINTA(PanelStatus::command_waits);  // the same code again changes nothing
    EXPECT_EQ(panel_state.status_value, 99);
    SFINTA(PanelStatus::device_selected);  // the device fields
    EXPECT_EQ(panel_state.status_value, 12);
    SFINTA(PanelStatus::label_typing_starts);  // a label is asked for: the fonts menu in the item column
    EXPECT_EQ(panel_state.mode[kModeCommandList], 1);
    EXPECT_EQ(panel_block.menu.names[1].view(), "fonts");
    SFINTA(PanelStatus::label_typing_ends);
    EXPECT_EQ(panel_state.mode[kModeCommandList], 0);
    EXPECT_EQ(panel_block.open_group, 7);
    panel_state.panel_active = 0;
    SFINTA(PanelStatus::typed_data_starts);  // with the panel off nothing happens
    EXPECT_EQ(panel_block.open_group, 7);
}

// A cell with a value offers the suffix buttons: the suffix goes right behind the entry's
// name, and an entry whose name leaves no room for it is refused instead of being overwritten.
TEST_F(PanelSession, AMenuEntrysSuffixFollowsItsNameOrIsRefused) {
    std::string menu = testing_support::read_file(fs::path(GITTRON_SOURCE_DATA) / "gtn99.mn0");
    const std::string cell = ".  11 CMF         0\nfonts             0";
    ASSERT_NE(menu.find(cell), std::string::npos);
    menu.replace(menu.find(cell), cell.size(), ".  11 CMF         0\nmymenu            1");
    write("gtn99.mn0", menu);
    write("mymenu.gtm", "Y P \"abcdef\"\n# $ a long name\nY P\nY P \"ab\"\n# $ a short name\nY P\nY R\n");
    for (const char* entry_row : {"short", "long"}) {
        click_quarter(2, 13);        // the cell's menu
        click_half(7, 2);            // the first suffix button
        click_half(std::string(entry_row) == "short" ? 11 : 10, 2);
    }
    type("Z A 1");
    run({"Z M 0"});
    EXPECT_TRUE(logged("Use Commf \"$mymenu ab+w")) << testing_support::read_file(path("gtn99.pro"));
    EXPECT_FALSE(logged("abcdef"));
    EXPECT_FALSE(logged("abc+w"));
}

// The shipped menu's pages of colours: C C with a row of colours and a row of shades, S E
// with the hue, saturation and lightness sliders alone, S H with a colour first and then its
// hue and saturation. Left of their dividers they open their pages.
constexpr const char* kTwoCarbons =
    "TITL Two carbons\n"
    "CELL 8 8 8 90 90 90\n"
    "ATOM C1 0.40000 0.50000 0.50000\n"
    "ATOM C2 0.58000 0.50000 0.50000\n"
    "END\n";

// Window pixel x of fraction f along the sliders (three columns right of column 11).
int slider_x(float f) {
    const PanelGeometry& g = panel_block.geometry;
    return g.x0 + 11 * g.column_pixels + 1 + static_cast<int>(f * 3.0f * static_cast<float>(g.column_pixels));
}

TEST_F(PanelSession, AColourAndAShadeChosenOnTheColourPageRunWithTheItemAndRecolourTheAtoms) {
    write("two.dat", kTwoCarbons);
    std::uint32_t colour_key = 0, shade_key = 0, empty_key = 0;
    click_quarter(1, 10);            // open group 3
    click_half(6, 1);                // C C left of its divider: the colour row opens
    click_quarter(2, 18);            // colour 3 (the first key is colour 0)
    pending_inputs().push_back([&] {
        const PixelBox colour = panel_quarter_field(2, 18, 18), shade = panel_quarter_field(3, 19, 19);
        colour_key = pixel((colour.left + colour.right) / 2, (colour.bottom + colour.top) / 2);
        shade_key = pixel((shade.left + shade.right) / 2, (shade.bottom + shade.top) / 2);
        const PixelBox cell = panel_field(2, 7, 7);
        empty_key = pixel(cell.left + 2, cell.bottom + 2);
        int x = 0, y = 0;
        at(3, 1, x, y);
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(3, 1, 1);
        const int q = 19;            // shade 5
        headless::click_mouse(1, g.x0 + (2 * q - 1) * g.column_pixels / 8, window_y_max() - (b.bottom + b.top) / 2);
    });
    click_half(2, 5);                // [OK]
    run({"USE INPTF \"two.dat\"", "Z M 0"});
    EXPECT_TRUE(logged("C C    3   5")) << testing_support::read_file(path("gtn99.pro"));
    EXPECT_NE(colour_key, shade_key);
    EXPECT_NE(colour_key, empty_key);
    int carbons = 0;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
        if (std::abs(atom_table.element_code[i]) == 1) continue;
        EXPECT_EQ(std::abs(atom_table.colour_code[i]) / 1000, 3) << i;
        ++carbons;
    }
    EXPECT_GT(carbons, 0);
}

TEST_F(PanelSession, TheSliderRowsGiveHueSaturationAndLightnessOverTheirColourStrips) {
    std::uint32_t hue_left = 0, hue_right = 0;
    int32_t strips = 0, strips_after = 0;
    const auto slide = [](int row, float f) {
        pending_inputs().push_back([=] {
            const PixelBox b = panel_block.geometry.box(row, 1, 1);
            headless::click_mouse(1, slider_x(f), window_y_max() - (b.bottom + b.top) / 2);
        });
    };
    click_quarter(1, 54);            // open group 14
    click_half(22, 1);               // S E left of its divider: the slider page
    slide(1, 0.5f);                  // hue 180
    slide(2, 0.25f);                 // saturation 25
    slide(3, 0.75f);                 // lightness 75
    pending_inputs().push_back([&] {
        const PixelBox row1 = panel_block.geometry.box(1, 1, 1);
        const int y = (row1.bottom + row1.top) / 2;
        hue_left = pixel(slider_x(0.02f), y);
        hue_right = pixel(slider_x(0.6f), y);
        strips = panel_state.strip_shown[1] + panel_state.strip_shown[2] + panel_state.strip_shown[3];
        int x = 0, yy = 0;
        at(2, 5, x, yy);
        headless::click_mouse(1, x, yy);  // [OK]
    });
    pending_inputs().push_back([&] {
        // The clearing cell (row 2, fifth cell) closes the page and gives the strips' colours back.
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        headless::click_mouse(1, g.x0 + 9 * g.column_pixels / 5, window_y_max() - (b.bottom + b.top) / 2);
    });
    pending_inputs().push_back([&] {
        strips_after = panel_state.strip_shown[1] + panel_state.strip_shown[2] + panel_state.strip_shown[3];
        headless::inject_key(27);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_TRUE(logged("S E  180  25  75")) << testing_support::read_file(path("gtn99.pro"));
    EXPECT_NE(hue_left, hue_right);
    EXPECT_EQ(strips, 3);
    EXPECT_EQ(strips_after, 0);
}

TEST_F(PanelSession, AColourChosenFirstGivesTheHueAndSaturationSlidersOfThatColour) {
    click_quarter(1, 54);            // open group 14
    click_half(21, 1);               // S H: the colour row
    click_quarter(2, 17);            // colour 2: its hue and saturation come into slots 2-3
    pending_inputs().push_back([] {
        const PixelBox b = panel_block.geometry.box(2, 1, 1);
        headless::click_mouse(1, slider_x(0.5f), window_y_max() - (b.bottom + b.top) / 2);  // saturation 50
    });
    click_half(2, 5);                // [OK]
    run({"Z M 0"});
    char expected[32];
    std::snprintf(expected, sizeof expected, "S H    2%4d  50", colour_tables.hue[2]);
    EXPECT_TRUE(logged(expected)) << expected << "\n" << testing_support::read_file(path("gtn99.pro"));
}

// A numeric slot whose values name choices shows the choice's text below its arrows, and the
// text follows the arrows.
TEST_F(PanelSession, ASlotWithChoicesShowsTheTextOfItsValueBelowIt) {
    static const std::map<int, std::string> kTexts = {{0, "displ.all edges"}, {1, "displ. no edges"},
                                                     {2, "cell edges only"}, {3, " modulo 1 cell "},
                                                     {4, "  tripod only  "}};
    std::uint32_t before = 0, after = 0;
    int32_t first = -1, second = -1;
    std::string first_text, second_text;
    const auto probe = [] {
        const PixelBox b = panel_quarter_field(3, 20, 20);
        return pixel((b.left + b.right) / 2, b.bottom + 2);
    };
    pending_inputs().push_back([&] {
        before = probe();
        int x = 0, y = 0;
        at(1, 14, x, y);             // open group 7
        headless::click_mouse(1, x, y);
    });
    click_half(11, 1);               // G U left of its divider: one slot of cell display modes
    pending_inputs().push_back([&] {
        first = parameter_page.slots[1].integer_value;
        first_text = choice_text(1);
        after = probe();
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        const int q = 23;            // slot 1 up
        headless::click_mouse(1, g.x0 + (2 * q - 1) * g.column_pixels / 8, window_y_max() - (b.bottom + b.top) / 2);
    });
    pending_inputs().push_back([&] {
        second = parameter_page.slots[1].integer_value;
        second_text = choice_text(1);
        headless::inject_key(27);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    ASSERT_TRUE(kTexts.count(first) == 1 && kTexts.count(second) == 1) << first << " " << second;
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(first_text, kTexts.at(first));
    EXPECT_EQ(second_text, kTexts.at(second));
    EXPECT_NE(before, after);
}

// The output device item of the shipped menu opens its page left of its divider: the device
// chosen with slot 1's arrows (screen up to PostScript), the paper with slot 2's, and "[OK]"
// runs G D with them.
TEST_F(PanelSession, TheDeviceItemChoosesDeviceAndPaperOnItsPage) {
    int32_t first_device = -1;
    std::string device_text, paper_text;
    const auto arrow = [](int q) {
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        headless::click_mouse(1, g.x0 + (2 * q - 1) * g.column_pixels / 8, window_y_max() - (b.bottom + b.top) / 2);
    };
    click_half(1, 14);               // open group 7
    click_half(19, 1);               // G D left of its divider: device, paper and form
    pending_inputs().push_back([&] {
        first_device = parameter_page.slots[1].integer_value;
        arrow(23);                   // slot 1 up
    });
    for (int k = 0; k < 4; ++k) pending_inputs().push_back([&] { arrow(23); });
    pending_inputs().push_back([&] { arrow(37); });  // slot 2 up
    pending_inputs().push_back([&] {
        device_text = choice_text(1);
        paper_text = choice_text(2);
        int x = 0, y = 0;
        at(2, 5, x, y);              // [OK]
        headless::click_mouse(1, x, y);
    });
    pending_inputs().push_back([] { headless::type_line("Q"); });
    run({"Z M 0"});
    EXPECT_EQ(first_device, 1);
    EXPECT_EQ(device_text, "   Postscript");
    EXPECT_EQ(paper_text, "Def.Res. MET A3");
    EXPECT_TRUE(logged("G D      6     2     0"));
    EXPECT_EQ(device_table.device_number, 6);
    EXPECT_EQ(device_table.resolution_code, 2);
}

// A choice page of one value (the colour of C C here) with the key grid: an element typed
// with the grid before the colour stays behind the colour's value, and a second element key
// after the choice replaces the first one there.
TEST_F(PanelSession, KeyGridTextTypedBeforeTheOnlyChoiceStaysBehindItsValue) {
    write("nacl.dat", "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nATOM Na1 0 0 0\nATOM Cl1 0.5 0.5 0.5\nEND\n");
    write_menu_with(path("gtn99.mn0"), {{"C C            2303 G  1082", "C C            1103 G  1082"}});
    std::string first, second, line_after_choice;
    click_quarter(1, 10);            // open group 3
    click_half(6, 1);                // C C left of its divider: one row of colours and the key grid
    pending_inputs().push_back([&] {
        first = std::string(panel_block.key_labels[1][6].view());
        second = std::string(panel_block.key_labels[2][6].view());
        int x = 0, y = 0;
        at(2, 26, x, y);             // the first element of the formula
        headless::click_mouse(1, x, y);
    });
    click_quarter(2, 20);            // colour 5
    pending_inputs().push_back([&] {
        line_after_choice = std::string(message_block.message_line.slice(1, message_block.message_length));
        int x = 0, y = 0;
        at(3, 26, x, y);             // the second element
        headless::click_mouse(1, x, y);
    });
    click_half(2, 5);                // [OK]
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(line_after_choice, "C C    5 " + first);
    EXPECT_TRUE(logged("C C    5 " + second)) << testing_support::read_file(path("gtn99.pro"));
    int recoloured = 0;  // the second element's atom only
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
        recoloured += std::abs(atom_table.colour_code[i]) / 1000 == 5 ? 1 : 0;
    }
    EXPECT_EQ(recoloured, 1);
}

// Key 5 of the key grid ("=" on pages of key grid mode 2) joins two keys: it types nothing
// before another key, and neither it nor the key after it replaces the key before; a further
// key replaces the key before it again.
TEST_F(PanelSession, TheJoiningKeyOfTheKeyGridKeepsTheKeysOnEitherSide) {
    write("nacl.dat", "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nATOM Na1 0 0 0\nATOM Cl1 0.5 0.5 0.5\nEND\n");
    write_menu_with(path("gtn99.mn0"), {{"C C            2303 G  1082", "C C            1203 G  1082"}});
    std::vector<std::string> lines;
    std::string first, second;
    const auto key = [&](int row, int half) {
        pending_inputs().push_back([&lines, row, half] {
            lines.emplace_back(message_block.message_line.slice(1, message_block.message_length));
            int x = 0, y = 0;
            at(row, half, x, y);
            headless::click_mouse(1, x, y);
        });
    };
    click_quarter(1, 10);            // open group 3
    click_half(6, 1);                // C C left of its divider: key grid mode 2
    key(2, 25);                      // "=" first: nothing
    key(2, 26);                      // the first element
    key(2, 25);                      // "="
    key(3, 26);                      // the second element stays behind "="
    key(2, 26);                      // the first element replaces the second
    pending_inputs().push_back([&] {
        lines.emplace_back(message_block.message_line.slice(1, message_block.message_length));
        first = std::string(panel_block.key_labels[1][6].view());
        second = std::string(panel_block.key_labels[2][6].view());
        headless::inject_key(27);
    });
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "C C ");
    EXPECT_EQ(lines[2], "C C  " + first);
    EXPECT_EQ(lines[3], "C C  " + first + " =");
    EXPECT_EQ(lines[4], "C C  " + first + " = " + second);
    EXPECT_EQ(lines[5], "C C  " + first + " = " + first);
}

// The key grid's fourth key of its second row types "rg" while a region polygon is drawn,
// else "tt".
TEST_F(PanelSession, TheRegionKeyOfTheKeyGridFollowsTheRegionPolygon) {
    write("nacl.dat", "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nATOM Na1 0 0 0\nATOM Cl1 0.5 0.5 0.5\nEND\n");
    write_menu_with(path("gtn99.mn0"), {{"C C            2303 G  1082", "C C            1103 G  1082"}});
    std::vector<std::string> lines;
    const auto line_now = [&] {
        lines.emplace_back(message_block.message_line.slice(1, message_block.message_length));
    };
    click_quarter(1, 10);            // open group 3
    for (const int32_t corners : {0, 3}) {
        pending_inputs().push_back([corners] {
            region_polygon.count = corners;
            int x = 0, y = 0;
            at(6, 1, x, y);          // C C left of its divider: the key grid is painted
            headless::click_mouse(1, x, y);
        });
        click_half(3, 24);           // the fourth key of the second row
        pending_inputs().push_back([&] {
            line_now();
            headless::inject_key(27);
        });
    }
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    region_polygon.count = 0;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "C C  tt");
    EXPECT_EQ(lines[1], "C C  rg");
}

// A colour slider page left open by the device choice item is closed when the next line
// begins (its strips give their colours back); on any other item's page it stays open.
TEST_F(PanelSession, ASliderPageOfTheDeviceChoiceClosesWhenTheNextLineBegins) {
    for (const bool device : {false, true}) {
        if (device) {
            TearDown();
            SetUp();
        }
        write_menu_with(path("gtn99.mn0"), {{"G D          230003    1255", "G D            5003    1255"}});
        int32_t open = -1, strips = -1;
        if (device) {
            click_half(1, 14);       // open group 7
            click_half(19, 1);       // G D left of its divider
        } else {
            click_quarter(1, 54);    // open group 14
            click_half(22, 1);       // S E left of its divider
        }
        type("Z A 1");
        pending_inputs().push_back([&] {
            open = panel_state.mode[kModeSliderPage];
            strips = panel_state.strip_shown[1] + panel_state.strip_shown[2] + panel_state.strip_shown[3];
            headless::inject_key(27);
            headless::type_line("Q");
        });
        run({"Z M 0"});
        EXPECT_TRUE(logged("Z A 1"));
        EXPECT_EQ(open, device ? 0 : 1) << device;
        EXPECT_EQ(strips, device ? 0 : 1) << device;
    }
}

// The text copies page keeps the proportion of its two counts while slot 1 steps, until slot
// 2 is stepped by hand: from then on slot 1 steps alone.
TEST_F(PanelSession, SlotTwoFollowsSlotOneInProportionUntilItIsSetByHand) {
    std::vector<std::array<int32_t, 2>> seen;
    const auto arrow = [&seen](int q) {
        pending_inputs().push_back([&seen, q] {
            seen.push_back({parameter_page.slots[1].integer_value, parameter_page.slots[2].integer_value});
            const PanelGeometry& g = panel_block.geometry;
            const PixelBox b = g.box(2, 1, 1);
            headless::click_mouse(1, g.x0 + (2 * q - 1) * g.column_pixels / 8, window_y_max() - (b.bottom + b.top) / 2);
        });
    };
    click_quarter(1, 6);             // open group 2
    click_half(10, 1);                // B T left of its divider: copies across and up, spacing
    arrow(23);                       // slot 1 up: slot 2 keeps the proportion
    arrow(37);                       // slot 2 up twice by hand
    arrow(37);
    arrow(23);                       // slot 1 up: slot 2 stays
    pending_inputs().push_back([&] {
        seen.push_back({parameter_page.slots[1].integer_value, parameter_page.slots[2].integer_value});
        headless::inject_key(27);
    });
    run({"B T 4 3", "Z M 0"});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (std::array<int32_t, 2>{4, 3}));  // the user's counts, not the panel's own
    EXPECT_EQ(seen[1], (std::array<int32_t, 2>{5, 3}));  // INT(5 x 3/4 + 0.001)
    EXPECT_EQ(seen[3], (std::array<int32_t, 2>{5, 5}));
    EXPECT_EQ(seen[4], (std::array<int32_t, 2>{6, 5}));
}

// The direction item of the first group opens its page of three lattice indices; "[OK]"
// turns the view along the remembered direction [0 0 1].
TEST_F(PanelSession, TheDirectionItemWritesThreeIndicesThatTurnTheView) {
    write("nacl.dat", "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nATOM Na1 0 0 0\nATOM Cl1 0.5 0.5 0.5\nEND\n");
    click_half(7, 1);                // A D left of its divider (group 1 is open)
    click_half(2, 5);                // [OK]
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    EXPECT_TRUE(logged("A Di      0     0     1")) << testing_support::read_file(path("gtn99.pro"));
    EXPECT_FALSE(shows(shown_lines(), "Zero direction"));
}

// A cell whose file is missing: the file service's message, and no list in the item column.
TEST_F(PanelSession, ACommandFileMenuThatCannotBeReadShowsTheFileMessageAndNoList) {
    write_menu_with(path("gtn99.mn0"), {{".  11 CMF         0\nfonts             0", ".  11 CMF         0\nnofile            0"}});
    std::uint32_t before = 0, after = 0;
    int32_t list_state = -1;
    const auto probe = [] {
        const PixelBox b = panel_field(9, 1, 4);
        return pixel(b.left + 4, (b.bottom + b.top) / 2);
    };
    pending_inputs().push_back([&] {
        before = probe();
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        const int q = 13;            // the cell's first quarter: its menu
        headless::click_mouse(1, g.x0 + (2 * q - 1) * g.column_pixels / 8, window_y_max() - (b.bottom + b.top) / 2);
    });
    pending_inputs().push_back([&] {
        after = probe();
        list_state = panel_state.mode[kModeCommandList];
        headless::inject_key(27);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_TRUE(shows(shown_lines(), "$nofile"));
    EXPECT_EQ(list_state, 0);
    EXPECT_EQ(before, after);
}

// A NaCl block of 17 x 17 x 17 cells (39,304 ions) read with the panel on: its bond search
// shows the bonds phase, its progress up to the whole, and the end of the phase.
TEST_F(PanelSession, TheBondSearchOfALargeModelShowsItsPhaseAndProgressOnThePanel) {
    write("nacl.dat",
          "TITL NaCl block\nCELL 5.64 5.64 5.64 90 90 90\n"
          "ATOM Na1 0 0 0\nATOM Na2 0 0.5 0.5\nATOM Na3 0.5 0 0.5\nATOM Na4 0.5 0.5 0\n"
          "ATOM Cl1 0.5 0.5 0.5\nATOM Cl2 0.5 0 0\nATOM Cl3 0 0.5 0\nATOM Cl4 0 0 0.5\n"
          "BOX -0.0001 16.9 -0.0001 16.9 -0.0001 16.9\nEND\n");
    static std::vector<int> codes;
    static float fraction_at_end = 0.0f;
    codes.clear();
    static void (*panel_status)(int) = nullptr;
    panel_status = hooks.SFINTA;
    hooks.SFINTA = [](int code) {
        codes.push_back(code);
        if (code == PanelStatus::progress) fraction_at_end = panel_state.progress_fraction;
        panel_status(code);
    };
    type("USE INPTF \"nacl.dat\"");
    run({"Z M 0"});
    hooks.SFINTA = panel_status;
    int32_t ions = 0;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) ions += std::abs(atom_table.element_code[i]) != 1 ? 1 : 0;
    EXPECT_EQ(ions, 39304);
    EXPECT_GT(bond_table.bond_count, 0);
    // The bonds phase (the packing before it shows its own), then its progress, then its end.
    const auto bonds = std::find(codes.begin(), codes.end(), PanelStatus::bond_search_starts);
    ASSERT_NE(bonds, codes.end());
    const auto progress = std::find(bonds, codes.end(), PanelStatus::progress);
    ASSERT_NE(progress, codes.end());
    const auto end = std::find(progress, codes.end(), PanelStatus::long_work_ends);
    ASSERT_NE(end, codes.end());
    EXPECT_GT(std::count(progress, end, PanelStatus::progress), 10);
    EXPECT_FLOAT_EQ(fraction_at_end, 1.0f);
    EXPECT_EQ(panel_state.panel_active, 1);
}

// A click on the text in the window takes the number after its arrow into the line; a click
// beside the text takes nothing.
TEST_F(PanelSession, AClickOnTheTextTakesTheNumberAfterItsArrow) {
    bool taken = false, beside = true;
    std::string line;
    pending_inputs().push_back([&] {
        show_line(" bond radius --> 0.068, colour 4");
        const int32_t cw = text_cell.width, ch = text_cell.height;
        const int32_t row = text_lines.text_row_origin + text_lines.line_counter - 1;
        const auto cell = [&](int32_t col, int& x, int& y) {
            x = (text_lines.text_column_origin + col) * cw + cw / 2;
            y = window_y_max() - (row * ch + ch / 2);
        };
        int x = 0, y = 0;
        cell(20, x, y);  // the "6" of 0.068
        taken = panel_click(x, y, 12);
        line = std::string(message_block.message_line.view());
        cell(60, x, y);  // right of the text
        beside = panel_click(x, y, 12);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_TRUE(taken);
    EXPECT_EQ(line, "0.068");
    EXPECT_FALSE(beside);
}

// On a device without colours the colour's detail (its hue and saturation sliders) stays away.
TEST_F(PanelSession, APlotterDeviceShowsNoColourDetail) {
    int32_t slider_page = -1, strips = -1;
    click_quarter(1, 54);            // open group 14
    click_half(21, 1);               // S H: the colour row
    pending_inputs().push_back([] {
        device_table.device_number = 3;  // the pen plotter
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        const int q = 17;            // colour 2
        headless::click_mouse(1, g.x0 + (2 * q - 1) * g.column_pixels / 8, window_y_max() - (b.bottom + b.top) / 2);
    });
    pending_inputs().push_back([&] {
        slider_page = panel_state.mode[kModeSliderPage];
        strips = panel_state.strip_shown[1] + panel_state.strip_shown[2];
        device_table.device_number = 1;
        headless::inject_key(27);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_EQ(slider_page, 0);
    EXPECT_EQ(strips, 0);
}

// Switching the panel off while the sliders show gives the palette back its colours.
TEST_F(PanelSession, ThePanelGoingOffGivesBackTheColoursTheStripsBorrowed) {
    static std::array<std::uint8_t, 3 * kPaletteEntries> before{};
    int32_t shown = 0;
    click_quarter(1, 54);            // open group 14
    pending_inputs().push_back([] {
        before = palette.bytes;
        int x = 0, y = 0;
        at(22, 1, x, y);             // S E: the slider page
        headless::click_mouse(1, x, y);
    });
    pending_inputs().push_back([&] {
        const PixelBox b = panel_block.geometry.box(1, 1, 1);
        headless::click_mouse(1, slider_x(0.3f), window_y_max() - (b.bottom + b.top) / 2);
    });
    pending_inputs().push_back([&] {
        shown = panel_state.strip_shown[1] + panel_state.strip_shown[2];
        headless::inject_key(27);
        headless::type_line("Z M 1");
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(panel_state.panel_active, 0);
    EXPECT_TRUE(palette.bytes == before);
}

// The colour strips borrow palette entries of the last main colours: a palette with fewer
// main colours than strip rows, or ramps shorter than seven steps, and a field narrower than
// six pixels get no strip and keep the palette as it is.
TEST_F(PanelSession, ColourStripsNeedRoomInThePaletteAndInTheField) {
    ASSERT_TRUE(lay_out_panel());
    EXPECT_EQ(strip_entry(13, 19, 1, 1), 12 * 19 + 1);
    EXPECT_EQ(strip_entry(13, 19, 3, 7), 11 * 19);
    EXPECT_EQ(strip_entry(1, 19, 2, 1), 0);
    EXPECT_EQ(strip_entry(2, 19, 3, 4), 0);
    EXPECT_EQ(strip_entry(13, 6, 1, 1), 0);
    const auto palette_before = palette.bytes;
    const PixelBox wide = panel_field(1, 23, 28);
    PixelBox narrow = wide;
    narrow.right = narrow.left + 5;
    for (const auto& [colour_code, box] : {std::pair{19001, wide}, std::pair{19013, narrow}, std::pair{5013, wide}}) {
        device_table.screen_colour_code = colour_code;
        SURFAC(PanelAction::enter);
        const std::uint32_t before = pixel(box.left + 1, (box.bottom + box.top) / 2);
        panel_block.box = box;
        FIELD(5, 3);
        EXPECT_EQ(pixel(box.left + 1, (box.bottom + box.top) / 2), before) << colour_code;
        SURFAC(PanelAction::leave);
        EXPECT_EQ(panel_state.strip_shown[3], 0) << colour_code;
        EXPECT_TRUE(palette.bytes == palette_before) << colour_code;
    }
    // With room the strip is drawn, and hiding it gives the palette back.
    device_table.screen_colour_code = 19013;
    SURFAC(PanelAction::enter);
    panel_block.box = wide;
    FIELD(5, 1);
    EXPECT_EQ(panel_state.strip_shown[1], 1);
    EXPECT_FALSE(palette.bytes == palette_before);
    FIELD(5, -1);
    SURFAC(PanelAction::leave);
    EXPECT_EQ(panel_state.strip_shown[1], 0);
    EXPECT_TRUE(palette.bytes == palette_before);
}

// The window's pixels outside the picture area (the strip and the item column with the
// margins between their fields and the rows down to the picture), top row first.
std::vector<std::uint32_t> panel_pixels() {
    const PanelGeometry& g = panel_block.geometry;
    const std::uint32_t* p = region_pixels(1);
    std::vector<std::uint32_t> out;
    if (p == nullptr) return out;
    for (int row = 0; row < graphics_depth(); ++row) {
        const int y_up = window_y_max() - row;
        for (int x = 0; x < graphics_width(); ++x) {
            if (x >= g.picture_left && y_up <= g.picture_bottom) continue;
            out.push_back(p[static_cast<std::size_t>(row) * graphics_width() + x] & 0xFFFFFFu);
        }
    }
    return out;
}

// Text drawn in the window before the panel comes on (it reaches under the strip and the
// item column) leaves no trace there: the panel looks as it does on an empty window, and
// so it does after a picture drawn from the panel.
TEST_F(PanelSession, APanelThatComesOnShowsNothingOfWhatTheWindowShowedBefore) {
    static std::vector<std::uint32_t> over_text, on_empty;
    write("two.dat", kTwoCarbons);
    std::vector<std::string> text = {"USE INPTF \"two.dat\"", "X"};
    for (int i = 0; i < 30; ++i) text.push_back("# # " + std::string(70, 'W'));
    pending_inputs().push_back([] {
        over_text = panel_pixels();
        headless::type_line("X");
    });
    pending_inputs().push_back([] {
        over_text = panel_pixels() == over_text ? over_text : std::vector<std::uint32_t>{};
        headless::type_line("Q");
    });
    text.push_back("Z M 0");
    run(text);
    TearDown();
    SetUp();
    write("two.dat", kTwoCarbons);
    pending_inputs().push_back([] {
        on_empty = panel_pixels();
        headless::type_line("Q");
    });
    run({"USE INPTF \"two.dat\"", "Z M 0"});
    ASSERT_FALSE(on_empty.empty());
    EXPECT_FALSE(over_text.empty()) << "a picture drawn from the panel changed the panel";
    EXPECT_TRUE(over_text == on_empty) << "the text and the picture drawn before show beside the panel's fields";
}

// A page of one numeric slot stands over the command-file cells 1-3, which take no click
// while it is open: none of them shows beside the slot, and cell 4, whose right half
// still runs its file, stays whole.
TEST_F(PanelSession, ANumericPageCoversTheCommandFileCellsThatTakeNoClickWhole) {
    static std::vector<std::uint32_t> cell_colours;
    static std::uint32_t cell_4 = 0, cell_4_after = 0;
    static int shown = -1;
    auto body = [](int row, int h) {
        const PixelBox b = panel_field(row, h, h);
        return pixel(b.left + 2, b.bottom + 2);
    };
    pending_inputs().push_back([=] {
        for (int row = 2; row <= 3; ++row)
            for (int h = 7; h <= 12; ++h) cell_colours.push_back(body(row, h));
        cell_4 = body(2, 14);
        int x = 0, y = 0;
        at(1, 6, x, y);  // group 3
        headless::click_mouse(1, x, y);
    });
    click_half(9, 1);  // C B left of its divider: its page of one slot
    pending_inputs().push_back([=] {
        shown = 0;
        for (int row = 2; row <= 3; ++row) {
            const PixelBox cells = panel_field(row, 7, 12);
            for (int y = cells.bottom; y <= cells.top; ++y)
                for (int x = cells.left; x <= cells.right; ++x)
                    shown += std::count(cell_colours.begin(), cell_colours.end(), pixel(x, y)) > 0 ? 1 : 0;
        }
        cell_4_after = body(2, 14);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_EQ(panel_state.mode[kModeSlotCount], 1);
    EXPECT_EQ(shown, 0) << "pixels of the covered cells show beside the slot";
    EXPECT_EQ(cell_4_after, cell_4);
}

// The panel as it looks: after Z M 0, with group 3 open, and after the window became 899
// pixels wide. The framebuffer is what a screenshot of the window shows.
class PanelGolden : public PanelSession {
protected:
    static test::RgbImage framebuffer() {
        test::RgbImage now;
        now.width = graphics_width();
        now.height = graphics_depth();
        const std::uint32_t* pixels = region_pixels(1);
        if (pixels != nullptr) now.pixels.assign(pixels, pixels + static_cast<std::size_t>(now.width) * now.height);
        for (std::uint32_t& v : now.pixels) v &= 0xFFFFFFu;
        return now;
    }
    static void compare(const test::RgbImage& now, const std::string& name) { test::expect_golden_picture(now, name); }
};

TEST_F(PanelGolden, ThePanelAfterZM0WithGroup3OpenAndAfterAResizeMatchesTheReviewedPictures) {
    static test::RgbImage first, opened, narrow;
    pending_inputs().push_back([] {
        first = framebuffer();
        int x = 0, y = 0;
        at(1, 6, x, y);  // the middle of group 3
        headless::click_mouse(1, x, y);
    });
    pending_inputs().push_back([] {
        opened = framebuffer();
        headless::inject_resize(899, 600);
        headless::type_line("Z A 1");
    });
    pending_inputs().push_back([] {
        narrow = framebuffer();
        headless::type_line("Q");
    });
    run({"Z M 0"});
    compare(first, "panel_first.png");
    compare(opened, "panel_group_3.png");
    compare(narrow, "panel_899.png");
}

// A numeric page (the bond radius, one step up) and then two user fields, as they look.
// Keys after the click would complete the page's line: backspaces take it back first.
TEST_F(PanelGolden, ANumericPageAndUserFieldsMatchTheReviewedPictures) {
    static test::RgbImage page, fields;
    click_half(1, 6);   // open group 3
    click_half(9, 1);   // C B left of its divider: its page
    click_quarter(2, 23);  // slot 1 one step up
    pending_inputs().push_back([] {
        page = framebuffer();
        headless::type_keys({8, 8, 8, 8, 8, 8, 8, 8, 8, 8});  // "C B  0.073"
        headless::type_line("Z M 5 2 3");
    });
    type("\"Ab\" Z A 1");
    type("Z M 6 3 7");
    type("\"Dp\" X");
    pending_inputs().push_back([] {
        fields = framebuffer();
        headless::type_line("Q");
    });
    run({"Z M 0"});
    compare(page, "panel_page_bond_radius.png");
    compare(fields, "panel_user_fields.png");
}

// The colour page of S H: colour 2 chosen in the colour row, then its saturation slider at
// the middle, as it looks.
TEST_F(PanelGolden, TheColourPageWithItsSlidersMatchesTheReviewedPicture) {
    static test::RgbImage page;
    click_quarter(1, 54);  // open group 14
    click_half(21, 1);     // S H left of its divider: the colour row
    click_quarter(2, 17);  // colour 2: its hue and saturation sliders
    pending_inputs().push_back([] {
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        // The middle of the saturation slider (three columns right of column 11).
        headless::click_mouse(1, g.x0 + 11 * g.column_pixels + 1 + 3 * g.column_pixels / 2,
                              window_y_max() - (b.bottom + b.top) / 2);
    });
    pending_inputs().push_back([] {
        page = framebuffer();
        headless::type_line("Q");
    });
    run({"Z M 0"});
    compare(page, "panel_colour_page.png");
}

// The status row while the plot file goes to the printer port: the framebuffer at the
// first progress step that reaches half the file (six NaCl pictures, more than 87,040 bytes,
// so that steps are more than 4,352 bytes apart; the text window cleared first, so that no
// drawing time shows).
void (*installed_sfinta)(int) = nullptr;
test::RgbImage& half_bar() {
    static test::RgbImage image;
    return image;
}
void sfinta_taking_the_half_bar(int code) {
    installed_sfinta(code);
    if (code == PanelStatus::progress && half_bar().pixels.empty() && 2 * file_viewer.bytes_copied >= file_viewer.file_size) {
        half_bar().width = graphics_width();
        half_bar().height = graphics_depth();
        const std::uint32_t* p = region_pixels(1);
        half_bar().pixels.assign(p, p + static_cast<std::size_t>(half_bar().width) * half_bar().height);
    }
}

TEST_F(PanelGolden, TheStatusRowWithAHalfFilledBarMatchesTheReviewedPicture) {
    write("nacl.dat", testing_support::read_file(fs::path(GITTRON_SOURCE_DATA) / "samples" / "nacl.dat"));
    for (const char* line : {"USE Plotf -106 \"port.out\"", "USE INPTF \"nacl.dat\"", "G D 6 \"p.ps\"", "X", "X", "X",
                             "X", "X", "X", "P C", "U P 2", "Q"})
        type(line);
    half_bar() = {};
    installed_sfinta = hooks.SFINTA;
    hooks.SFINTA = sfinta_taking_the_half_bar;
    run({"Z M 0"});
    hooks.SFINTA = installed_sfinta;
    EXPECT_GT(fs::file_size(path("p.ps")), 87040u);
    EXPECT_EQ(testing_support::read_file(path("port.out")), testing_support::read_file(path("p.ps")));
    ASSERT_FALSE(half_bar().pixels.empty());
    compare(half_bar(), "panel_half_bar.png");
}

TEST_F(PanelSession, AUserFieldIsPaintedInTheRowWhoseClickRunsItsLine) {
    std::uint32_t field_pixel = 0, empty_pixel = 0;
    type("Z M 6 3 7");
    type("\"Dp\" X");
    pending_inputs().push_back([&] {
        const PanelGeometry& g = panel_block.geometry;
        const int32_t x = (g.x0 + 2 * g.column_pixels + panel_state.user_field_limit) / 2;
        const PixelBox field = g.box(6, 5, 5);
        const PixelBox empty = g.box(27, 5, 5);
        field_pixel = pixel(x, (field.bottom + field.top) / 2);
        empty_pixel = pixel(x, (empty.bottom + empty.top) / 2);
        headless::click_mouse(1, x, window_y_max() - (field.bottom + field.top) / 2);
    });
    run({"Z M 0"});
    EXPECT_NE(field_pixel, empty_pixel);
    const auto lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "X"), lines.end());
}

// New screen colours (G P) and a new hue of one of the panel's main colours (SET HUE) show on
// the panel at once: it looks as a repaint of the whole panel (Z M 0) leaves it.
TEST_F(PanelSession, NewScreenColoursAndANewHueOfAPanelColourRepaintThePanel) {
    static std::vector<std::vector<std::uint32_t>> strips;
    strips.clear();
    const auto strip = [] {
        const PanelGeometry& g = panel_block.geometry;
        PixelBox b = g.box(1, 1, 2 * g.group_count);
        b.bottom = g.box(4, 1, 1).bottom;
        std::vector<std::uint32_t> out;
        for (int32_t y = b.bottom; y <= b.top; ++y)
            for (int32_t x = b.left; x <= b.right; ++x) out.push_back(static_cast<std::uint32_t>(get_pixel(x, window_y_max() - y)));
        strips.push_back(out);
    };
    for (const char* line : {"G P 10 5", "SET HUE 2 240 80"}) {
        pending_inputs().push_back([strip, line] {
            strip();
            headless::type_line(line);
        });
        pending_inputs().push_back([strip] {
            strip();
            headless::type_line("Z M 0");
        });
    }
    pending_inputs().push_back([strip] {
        strip();
        headless::type_line("Q");
    });
    run({"Z M 0"});
    ASSERT_EQ(strips.size(), 5u);
    for (std::size_t i : {std::size_t{1}, std::size_t{3}}) {
        EXPECT_TRUE(strips[i] != strips[i - 1]) << "case " << i / 2 << ": the colours changed";
        EXPECT_TRUE(strips[i] == strips[i + 1]) << "case " << i / 2 << ": as a repaint shows them";
    }
}

// White pixels (text) in `columns` text cells of text row `row` (0 the top row of the
// window), shifted by (dx, dy) pixels, in the window as it stands.
int32_t text_pixels(int32_t column, int32_t row, int32_t columns, int32_t dx, int32_t dy) {
    int32_t n = 0;
    const int32_t cw = text_cell.width, ch = text_cell.height, w = region_width(1);
    const std::uint32_t* window = region_pixels(1);
    for (int32_t y = row * ch + dy; y < (row + 1) * ch + dy; ++y) {
        for (int32_t x = column * cw + dx; x < std::min((column + columns) * cw + dx, w); ++x) {
            const std::uint32_t p = window[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            if (((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200) ++n;
        }
    }
    return n;
}

// Rows 1-4 of the first three columns of the window, which the rotation panel leaves as
// they are.
std::vector<std::uint32_t> left_strip_pixels() {
    const PanelGeometry& g = panel_block.geometry;
    PixelBox b = g.box(1, 1, 6);
    b.bottom = g.box(4, 1, 1).bottom;
    std::vector<std::uint32_t> out;
    const std::uint32_t* window = region_pixels(1);
    const auto w = static_cast<std::size_t>(region_width(1));
    for (int32_t y = b.bottom; y <= b.top; ++y)
        for (int32_t x = b.left; x <= b.right; ++x)
            out.push_back(window[static_cast<std::size_t>(window_y_max() - y) * w + static_cast<std::size_t>(x)]);
    return out;
}

// With the panel shown, text written while a step of the stepped rotation draws (the view
// listing of each step) stands in the text area's first row beside the panel, not the
// panel's width and height further into the picture; what is written between the steps
// (the frame files' notes) stays off the panel.
TEST_F(PanelSession, TextWrittenWhileAStepDrawsStandsInTheTextAreaBesideThePanel) {
    write("nacl.dat", testing_support::read_file(fs::path(GITTRON_SOURCE_DATA) / "samples" / "nacl.dat"));
    static int32_t in_place = 0, shifted = 0, panel_changed = 0;
    static std::vector<std::uint32_t> left_strip;
    in_place = shifted = panel_changed = 0;
    rotation_hooks.run_drawn = [] {
        const DeviceEntry& screen = device_table.entry[device_table.screen_device];
        const int32_t dx = limit_min(screen.x_limit), dy = window_y_max() - limit_max(screen.y_limit);
        const TextLinesBlock& t = text_lines;
        in_place += text_pixels(t.text_column_origin, t.text_row_origin, 40, 0, 0);
        shifted += text_pixels(t.text_column_origin, t.text_row_origin, 40, dx, dy);
        if (left_strip_pixels() != left_strip) ++panel_changed;
    };
    pending_inputs().push_back([] {
        left_strip = left_strip_pixels();
        parameters.rotation_listing_switch = 1;  // (no command sets it)
        rotation_words.continuous_mode = 2;      // a frame file per step
        ANIFIL(0);
        headless::type_line("O M 1");
    });
    type("O Y 10 2");
    // Q only once the turn has ended (a key typed meanwhile would stop it).
    static std::function<void()> quit_after_the_turn;
    quit_after_the_turn = [this] {
        if (logged("ORN Rot 3")) headless::type_line("Q");
        else pending_inputs().push_front(quit_after_the_turn);
    };
    pending_inputs().push_back(quit_after_the_turn);
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    rotation_hooks.run_drawn = no_action;
    EXPECT_GT(in_place, 100);
    EXPECT_EQ(shifted, 0);
    EXPECT_EQ(panel_changed, 0);
    EXPECT_EQ(control_block.text_offset_x, 0.0f);
}

TEST_F(PanelSession, PhasesShowAnEmptyBarThenHalfAFilledOneThenNothing) {
    std::uint32_t empty_left = 0, empty_right = 0, half_left = 0, half_right = 0, gone_left = 0, gone_right = 0;
    pending_inputs().push_back([&] {
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox row = g.box(4, 1, 1);
        const int32_t y = (row.bottom + row.top) / 2;
        const int32_t left = g.x0 + static_cast<int32_t>(6.25f * static_cast<float>(g.column_pixels));
        const int32_t right = g.x0 + static_cast<int32_t>(7.75f * static_cast<float>(g.column_pixels));
        SFINTA(PanelStatus::bond_search_starts);
        empty_left = pixel(left, y);
        empty_right = pixel(right, y);
        panel_state.progress_fraction = 0.5f;
        SFINTA(PanelStatus::progress);
        half_left = pixel(left, y);
        half_right = pixel(right, y);
        SFINTA(PanelStatus::long_work_ends);
        gone_left = pixel(left, y);
        gone_right = pixel(right, y);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_EQ(empty_left, empty_right);
    EXPECT_NE(half_left, half_right);
    EXPECT_EQ(half_right, empty_right);
    EXPECT_EQ(gone_left, gone_right);
    EXPECT_NE(gone_left, half_left);
}

// "T T" typed while the panel is shown: the text line follows a click in the picture, and a
// click in the panel's cursor exit field ends the placement (a cursor line with key 1).
TEST_F(PanelSession, TextPlacedWithTheCursorEndsInTheExitField) {
    int32_t x = 0, y = 0;
    int marked = 0;
    pending_inputs().push_back([&] {
        const PanelGeometry& g = panel_block.geometry;
        x = g.picture_left + 200;
        y = 300;
        headless::type_line("T T");
        headless::type_click(1, x, window_y_max() - y);
        const PanelState& p = panel_state;
        headless::type_click(1, (p.exit_left + p.exit_right) / 2, window_y_max() - (p.exit_bottom + p.exit_top) / 2);
    });
    pending_inputs().push_back([&] {
        // The text stands where it was placed.
        const std::uint32_t background = pixel(x + 300, y + 200);
        for (int v = y - 4; v <= y + 40; ++v) {
            for (int u = x - 4; u <= x + 90; ++u) marked += pixel(u, v) != background ? 1 : 0;
        }
        headless::type_line("Z M 1");
        headless::type_line("Q");
    });
    run({"U T \"HEH\"", "B T 2 2", "Z M 0"});
    EXPECT_GT(marked, 40);
    std::vector<std::string> cursor_lines;
    for (const auto& l : log_lines()) {
        if (!l.empty() && l[0] == '#' && l.size() == 16) cursor_lines.push_back(l);
    }
    ASSERT_EQ(cursor_lines.size(), 2u) << ::testing::PrintToString(log_lines());
    EXPECT_EQ(cursor_lines[0], cursor_line(x, y, 12));
    EXPECT_EQ(cursor_lines[1].substr(13), "  1");
    EXPECT_EQ(panel_state.text_pick_word, 0);
}

}  // namespace
}  // namespace gittron
