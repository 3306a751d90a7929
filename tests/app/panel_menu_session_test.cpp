// The shipped panel menu through the panel's input loop: every item a click can run, every
// page of the catalogue and the key grid reachable from it, the letter of data entry, the
// help of user fields and of the letter field, and what a closed command-file list or page
// leaves on the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/atom_table.hpp"
#include "common/parameter_block.hpp"
#include "panel/page_catalogue.hpp"
#include "panel/panel_input.hpp"
#include "panel/panel_painter.hpp"
#include "panel/panel_status.hpp"
#include "panel/parameter_page.hpp"
#include "panel/parameter_slots.hpp"
#include "shell/command_table.hpp"
#include "shell/messages.hpp"
#include "tests/app/panel_session_fixture.hpp"

namespace gittron {
namespace {

constexpr const char* kNaCl = "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nATOM Na1 0 0 0\nATOM Cl1 0.5 0.5 0.5\nEND\n";

std::string trimmed(std::string_view s) {
    std::string t(s);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Character-table code of a command letter: A-Z 1-26, '#' 27.
int32_t letter_code(char c) { return c == '#' ? 27 : c - 'A' + 1; }

// The command of a line as the command reader takes it: the first letters of its first two
// words (nothing when the line names none).
const CommandEntry* command_of(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return nullptr;
    const std::size_t gap = line.find(' ', first);
    const std::size_t second = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
    const int32_t letter = second == std::string::npos ? 0 : letter_code(line[second]);
    return find_command(letter_code(line[first]), letter);
}

// Clicks of the tests that drive the input loop's click handler directly: the middle of
// half column h of row r, quarter q of row r, the clearing cell of the control words.
bool click_field(int32_t r, int32_t h, int32_t button = 12) {
    const PixelBox b = panel_block.geometry.box(r, h, h);
    return panel_click((b.left + b.right) / 2, (b.bottom + b.top) / 2, button);
}

bool click_quarter_field(int32_t r, int32_t q) {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox b = g.box(r, 1, 1);
    const int32_t left = g.x0 + (q - 1) * g.column_pixels / 4, right = g.x0 + q * g.column_pixels / 4 - 1;
    return panel_click((left + right) / 2, (b.bottom + b.top) / 2, 12);
}

// The middle of the clearing cell (the fifth control word of row 2), which closes a page,
// in window pixels (y upwards): clicked through the click handler, or with the mouse while
// the input loop waits.
std::pair<int32_t, int32_t> clearing_cell() {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox b = g.box(2, 1, 1);
    return {g.x0 + 9 * g.column_pixels / 5, (b.bottom + b.top) / 2};
}

void clear_page() {
    const auto [x, y] = clearing_cell();
    panel_click(x, y, 12);
}

void press_clearing_cell() {
    const auto [x, y] = clearing_cell();
    headless::click_mouse(1, x, window_y_max() - y);
}

// Walks every group of the shipped menu and the answer group: each item, clicked right of
// its divider (or through its page's "[OK]" when it has none), gives its own command line;
// left of its divider an item with a page opens it. Between them all pages of the
// catalogue open, and the atom attributes come with the key grid.
TEST_F(PanelSession, EveryItemOfTheShippedMenuRunsItsCommandAndOpensItsPage) {
    ASSERT_TRUE(lay_out_panel());
    std::set<int32_t> pages;
    std::set<std::string> with_key_grid;
    int32_t walked = 0;
    const auto walk = [&](int32_t group) {
        const MenuItems items = panel_block.items;
        for (int32_t i = 1; i <= items.count; ++i) {
            const MenuItem& item = items.rows[i];
            if (item.code <= 0) continue;
            const std::string name = trimmed(item.name.view());
            SCOPED_TRACE("group " + std::to_string(group) + " item " + std::to_string(i) + " " + name);
            ASSERT_LE(i + 3, kPanelRows);
            bool complete = click_field(i + 3, 4);
            if (!complete) complete = click_field(2, 5);
            EXPECT_TRUE(complete);
            const std::string line = message_text();
            EXPECT_EQ(line.substr(0, name.size() + 1), name + " ");
            if (group != kAnswerGroup) {
                EXPECT_NE(command_of(line), nullptr) << line;
            }
            ++walked;
            clear_page();
            if (item.code % 10 < 2) continue;
            click_field(i + 3, 1);
            const int32_t d4 = (item.code / 1000) % 10, d5 = (item.code / 10000) % 10;
            if (d4 != 0 || d5 != 0) pages.insert(parameter_page.page);
            if (panel_state.mode[kModeKeyGrid] != 0) with_key_grid.insert(name);
            clear_page();
        }
    };
    for (int32_t g = 1; g <= panel_block.layout.group_count; ++g) {
        click_quarter_field(1, 4 * g - 2);
        ASSERT_EQ(panel_block.open_group, g);
        walk(g);
    }
    SFINTA(PanelStatus::typed_data_starts);
    ASSERT_EQ(panel_block.open_group, kAnswerGroup);
    walk(kAnswerGroup);
    EXPECT_GT(walked, 200);
    for (int32_t page = 1; page < kPageWithoutSlots; ++page) EXPECT_EQ(pages.count(page), 1u) << "page " << page;
    for (const char* name : {"C Ra", "C C", "C S", "C A", "C B", "D S", "T P"})
        EXPECT_EQ(with_key_grid.count(name), 1u) << name;
}

// C R with the key grid of the shipped menu: an element's key puts the element into the line
// and the average drawn radius of its atoms into the slot and the line; "[OK]" runs it.
TEST_F(PanelSession, AKeyOfTheGridShowsTheAverageRadiusOfItsAtoms) {
    write("nacl.dat", kNaCl);
    static std::string label, line, value;
    static float expected = 0.0f, shown = 0.0f;
    click_quarter(1, 10);  // open group 3
    click_half(5, 1);      // C Ra left of its divider: its page and the key grid
    pending_inputs().push_back([] {
        label = trimmed(panel_block.key_labels[1][6].view());
        int x = 0, y = 0;
        at(2, 26, x, y);   // the first element of the formula
        headless::click_mouse(1, x, y);
    });
    pending_inputs().push_back([] {
        float sum = 0.0f;
        int count = 0;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            const int32_t e = std::abs(atom_table.element_code[i]);
            const std::string symbol = {static_cast<char>('A' + e % 100 - 1), static_cast<char>('a' + e / 100 - 1)};
            if (e == 1 || symbol != label) continue;
            sum += atom_table.radius[i] * (parameters.model_code % 10 == 0 ? 5.0f : 1.0f);
            ++count;
        }
        expected = count > 0 ? sum / static_cast<float>(count) : -1.0f;
        shown = parameter_page.slots[1].real_value;
        value = std::string(slot_text(1).view());
        line = message_text();
        int x = 0, y = 0;
        at(2, 5, x, y);    // [OK]
        headless::click_mouse(1, x, y);
    });
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    ASSERT_EQ(label.size(), 2u);
    EXPECT_NEAR(shown, expected, 1e-5f);
    EXPECT_EQ(line, "C Ra " + value + " " + label);
    EXPECT_TRUE(logged("C Ra " + value + " " + label)) << testing_support::read_file(path("gtn99.pro"));
}

// A slot set by hand keeps its value when an element's key follows: the key's text goes
// behind the value, and no average replaces it.
TEST_F(PanelSession, AKeyAfterASlotWasSetKeepsTheSlotsValue) {
    write("nacl.dat", kNaCl);
    static std::string label, line, value;
    click_quarter(1, 10);   // open group 3
    click_half(5, 1);       // C Ra left of its divider
    click_quarter(2, 23);   // slot 1 one step up
    pending_inputs().push_back([] {
        value = std::string(slot_text(1).view());
        label = trimmed(panel_block.key_labels[1][6].view());
        int x = 0, y = 0;
        at(2, 26, x, y);    // the first element of the formula
        headless::click_mouse(1, x, y);
    });
    pending_inputs().push_back([] {
        line = message_text();
        headless::inject_key(27);
        headless::type_line("Q");
    });
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    ASSERT_EQ(label.size(), 2u);
    EXPECT_EQ(line, "C Ra " + value + " " + label);
    EXPECT_EQ(std::string(slot_text(1).view()), value);
}

// Keys typed after a click on a page complete the page's line: a number replaces the value,
// any other key follows it behind one blank, and Return runs the line as the click left it.
TEST_F(PanelSession, KeysAfterAClickOnAPageCompleteItsLine) {
    click_quarter(1, 10);  // open group 3
    for (const char* keys : {"2.5", "Na", ""}) {
        click_half(5, 1);  // C Ra left of its divider: "C Ra   1.50"
        type(keys);
    }
    run({"Z M 0"});
    std::vector<std::string> read;  // the lines after Z M 0, but the window's size
    const auto log = log_lines();
    for (auto l = std::find(log.begin(), log.end(), "Z M 0"); l != log.end(); ++l) {
        if (l->rfind("Y Window", 0) != 0) read.push_back(*l);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"Z M 0", "C Ra 2.5", "C Ra   1.50 Na", "C Ra   1.50", "Q"}));
}

// In data entry the letter field (half column 6 of row 2) sets the item's letter behind its
// command and takes it away again; "[OK]" runs the line as it stands.
TEST_F(PanelSession, TheLetterFieldSetsAndClearsTheItemsLetterBehindItsCommand) {
    write("nacl.dat", kNaCl);
    static std::vector<std::string> lines;
    lines.clear();
    const auto line_then = [](int r, int h) {
        pending_inputs().push_back([r, h] {
            lines.push_back(message_text());
            int x = 0, y = 0;
            at(r, h, x, y);
            headless::click_mouse(1, x, y);
        });
    };
    click_half(7, 1);      // A Di left of its divider (group 1 is open): three indices
    line_then(2, 6);       // the letter
    line_then(2, 6);       // the letter again: away
    line_then(2, 6);       // and back
    line_then(2, 5);       // [OK]
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "A Di      0     0     1");
    EXPECT_EQ(lines[1], "A D !     0     0     1");
    EXPECT_EQ(lines[2], "A D       0     0     1");
    EXPECT_EQ(lines[3], "A D !     0     0     1");
    const auto log = log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "A D !     0     0     1"), log.end())
        << testing_support::read_file(path("gtn99.pro"));
    EXPECT_EQ(panel_block.input_mode, 1);
}

// The help of the letter field names what the letter does for the item's group of commands
// (a "Data" item, the shipped letters of A, C, T and U, and a letter given to another item),
// one topic each.
TEST_F(PanelSession, TheLetterFieldsHelpFollowsTheGroupOfTheItemsCommand) {
    write_menu_with(path("gtn99.mn0"), {{"A T               1    1005", "Data T        10003d   1005"},
                                        {"M S           20003    1405", "M S           20003!   1405"}});
    static std::vector<std::string> shown;
    shown.clear();
    const struct {
        int quarter, row;
        const char* topic_start;
    } kCases[] = {
        {2, 9, "The letter field of a data line"},                 // Data T, group 1
        {2, 7, "The letter field: '!' behind the command also"},   // A Di
        {10, 5, "The letter field: '!' behind the command gives"},  // C Ra
        {58, 14, "The letter field: '!' behind the command with"},  // T Of
        {62, 6, "The letter field: '+' behind the command adds"},   // U In
        {42, 9, "The letter field: click to set the item's"},       // M S
    };
    for (const auto& c : kCases) {
        click_quarter(1, c.quarter);
        click_half(c.row, 1);
        pending_inputs().push_back([] {
            take_shown_text();
            int x = 0, y = 0;
            at(2, 6, x, y);
            headless::click_mouse(2, x, y);  // the help of the letter field
        });
        pending_inputs().push_back([] {
            std::string first;
            for (const std::string& l : testing_support::split(take_shown_text()))
                if (first.empty() && l.rfind("The letter field", 0) == 0) first = l;
            shown.push_back(first);
            press_clearing_cell();
        });
    }
    type("Q");
    run({"Z M 0"});
    ASSERT_EQ(shown.size(), std::size(kCases));
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(kCases[i].topic_start, 0), 0u) << shown[i];
}

// The right button on a user field shows the line the field launches.
TEST_F(PanelSession, AUserFieldsHelpShowsTheLineItLaunches) {
    static std::vector<std::string> shown;
    type("Z M 6 3 7");
    type("\"Dp\" X");
    pending_inputs().push_back([] {
        take_shown_text();
        const PanelGeometry& g = panel_block.geometry;
        const int32_t x = (g.x0 + 2 * g.column_pixels + panel_state.user_field_limit) / 2;
        const PixelBox field = g.box(6, 5, 5);
        headless::click_mouse(2, x, window_y_max() - (field.bottom + field.top) / 2);
    });
    pending_inputs().push_back([] {
        shown = testing_support::split(take_shown_text());
        headless::type_line("Q");
    });
    run({"Z M 0"});
    // (The shown text leaves out the first column, the line's carriage control.)
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Launch: X"), shown.end()) << ::testing::PrintToString(shown);
}

// A command-file list chosen from goes away whole: the rows it covered show the open group
// again, as before the list was shown.
TEST_F(PanelSession, ClosingACommandFileListShowsTheOpenGroupAgain) {
    static std::vector<std::uint32_t> before, with_list, after;
    static PixelBox column;
    pending_inputs().push_back([] {
        column = panel_field(5, 1, 4);
        column.bottom = panel_field(kPanelRows, 1, 4).bottom;
        before = pixels_of(column);
        const PanelGeometry& g = panel_block.geometry;
        const PixelBox b = g.box(2, 1, 1);
        const int32_t q = 13;  // the first cell ($fonts), left of its last quarter: its list
        headless::click_mouse(1, g.x0 + (2 * q - 1) * g.column_pixels / 8, window_y_max() - (b.bottom + b.top) / 2);
    });
    pending_inputs().push_back([] {
        with_list = pixels_of(column);
        int x = 0, y = 0;
        at(9, 2, x, y);  // its first entry: the list closes and the entry runs
        headless::click_mouse(1, x, y);
    });
    pending_inputs().push_back([] {
        after = pixels_of(column);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(before != with_list);
    EXPECT_TRUE(logged("Use Commf \"$fonts"));
    EXPECT_EQ(panel_state.mode[kModeCommandList], 0);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "pixels of the list stay in the item column";
}

// A page of three numeric slots, closed by the clearing cell, leaves the command-file cells
// and the empty key grid as they were: nothing of its slots stays between their fields.
TEST_F(PanelSession, AClosedNumericPageLeavesNoTraceBesideTheCells) {
    static std::vector<std::uint32_t> before, after;
    static PixelBox rows;
    static int32_t slots = 0;
    pending_inputs().push_back([] {
        rows = panel_block.geometry.box(2, 7, 30);
        rows.bottom = panel_block.geometry.box(3, 7, 30).bottom;
        before = pixels_of(rows);
        int x = 0, y = 0;
        at(1, 3, x, y);  // open group 2
        headless::click_mouse(1, x, y);
    });
    click_half(8, 1);    // B W left of its divider: three slots
    pending_inputs().push_back([] {
        slots = panel_state.mode[kModeSlotCount];
        press_clearing_cell();
    });
    pending_inputs().push_back([] {
        after = pixels_of(rows);
        headless::type_line("Q");
    });
    run({"Z M 0"});
    EXPECT_EQ(slots, 3);
    ASSERT_EQ(before.size(), after.size());
    const int32_t width = rows.right - rows.left + 1;
    std::set<int32_t> columns;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) columns.insert(rows.left + static_cast<int32_t>(i) % width);
    EXPECT_TRUE(columns.empty()) << columns.size() << " pixel columns differ, the first at x = " << *columns.begin();
}

}  // namespace
}  // namespace gittron
