// The shipped panel menu through the panel's input loop: every item a click can run, every
// page of the catalogue and the key grid reachable from it, and what a closed command-file
// list or page leaves on the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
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

std::string trimmed(std::string_view s) {
    std::string t(s);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string message_text() {
    return std::string(message_block.message_line.slice(1, message_block.message_length));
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

// The clearing cell (the fifth control word of row 2): the page closes.
void clear_page() {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox b = g.box(2, 1, 1);
    panel_click(g.x0 + 9 * g.column_pixels / 5, (b.bottom + b.top) / 2, 12);
}

void press_clearing_cell() {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox b = g.box(2, 1, 1);
    headless::click_mouse(1, g.x0 + 9 * g.column_pixels / 5, window_y_max() - (b.bottom + b.top) / 2);
}

// Pixels of a box of the window (y upwards).
std::vector<std::uint32_t> pixels_of(const PixelBox& b) {
    std::vector<std::uint32_t> out;
    for (int32_t y = b.bottom; y <= b.top; ++y)
        for (int32_t x = b.left; x <= b.right; ++x) out.push_back(static_cast<std::uint32_t>(get_pixel(x, window_y_max() - y)));
    return out;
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
