// The panel while a prompt waits and while a page takes atoms: the answer keys of a
// file-name prompt, the command-file cells answering a command-file prompt, what "[OK]"
// hands over, the digit row and the backspace field typing like their keys, which cells a
// page of values leaves clickable, and what row 4 shows after a line and after a repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/atom_table.hpp"
#include "common/file_name_block.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_painter.hpp"
#include "panel/parameter_page.hpp"
#include "panel/parameter_slots.hpp"
#include "platform/headless.hpp"
#include "shell/messages.hpp"
#include "tests/app/panel_session_fixture.hpp"

namespace gittron {
namespace {

constexpr const char* kNaCl = "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nATOM Na1 0 0 0\nATOM Cl1 0.5 0.5 0.5\nEND\n";

// A left click in the middle of half column h (or quarter q) of row r, while the panel waits.
void press(int r, int h) {
    const PixelBox b = panel_block.geometry.box(r, h, h);
    headless::click_mouse(1, (b.left + b.right) / 2, window_y_max() - (b.bottom + b.top) / 2);
}
void press_quarter(int r, int q) {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox b = g.box(r, 1, 1);
    const int32_t left = g.x0 + (q - 1) * g.column_pixels / 4, right = g.x0 + q * g.column_pixels / 4 - 1;
    headless::click_mouse(1, (left + right) / 2, window_y_max() - (b.bottom + b.top) / 2);
}

// The colour of a field's body: a pixel inside its frame, away from its label.
std::uint32_t body_pixel(const PixelBox& b) {
    return static_cast<std::uint32_t>(get_pixel(b.right - 6, window_y_max() - (b.bottom + 6)));
}

// The lines of the log from `first` on, but the window's size lines.
std::vector<std::string> lines_from(const std::vector<std::string>& log, const std::string& first) {
    std::vector<std::string> out;
    for (auto l = std::find(log.begin(), log.end(), first); l != log.end(); ++l)
        if (l->rfind("Y Window", 0) != 0) out.push_back(*l);
    return out;
}

// The row of the open group's item named `name`.
int item_row(const std::string& name) {
    for (int32_t i = 1; i <= panel_block.items.count; ++i)
        if (panel_block.items.rows[i].name == name) return i + 3;
    ADD_FAILURE() << "no item " << name;
    return 5;
}

// A file-name prompt's keys, a column wide from half column 5: 'n' answers "no file", '*'
// follows the name typed so far, '#' answers with the wildcard name once one was given, and
// '=' (while the name of the output data set written last waits for the data-set prompt) is
// added to the name and becomes that name.
TEST_F(PanelSession, TheKeysOfAFileNamePromptAnswerOrAddToTheName) {
    write("nacl.dat", kNaCl);
    static std::vector<std::string> lines;
    static std::uint32_t star = 0, ok = 0, equals = 0;
    lines.clear();
    star = ok = equals = 0;
    type("U O");
    type("kept");
    type("U I");
    pending_inputs().push_back([] {
        // '*' stands in the highlight colour of "[OK]", '=' in the plain key colour.
        star = body_pixel(panel_field(4, 7, 8));
        equals = body_pixel(panel_field(4, 9, 10));
        ok = body_pixel(panel_field(2, 5, 6));
        press(4, 9);        // '=' (key 3: no wildcard name yet)
    });
    pending_inputs().push_back([] {
        lines.push_back(message_text());
        headless::inject_key(13);
    });
    type("U I");
    pending_inputs().push_back([this] {
        headless::inject_keys("nacl");
        press(4, 8);        // '*'
        headless::answer_file_dialog(path("nacl.dat").string());
    });
    pending_inputs().push_back([] {
        lines.push_back(message_text());
        headless::inject_key(13);
    });
    type("U I");
    pending_inputs().push_back([] {
        headless::answer_file_dialog("");
        press(4, 10);       // '#' (key 3 now), answered at once: the wildcard name again
    });
    type("U I");
    pending_inputs().push_back([] { press(4, 6); });  // 'n'
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    EXPECT_EQ(star, ok);
    EXPECT_NE(equals, ok);
    EXPECT_EQ(lines, (std::vector<std::string>{"=", "nacl*"}));
    // (The file chosen in the dialog is logged as a complete path, behind a blank.)
    EXPECT_EQ(lines_from(log_lines(), "U O"),
              (std::vector<std::string>{"U O", "kept", "U I", "=", "U I", "nacl*", " " + path("nacl.dat").string(), "U I",
                                        "#", "U I", "n", "Q"}))
        << testing_support::read_file(path("gtn99.pro"));
    EXPECT_EQ(file_name_block.wildcard_name, "nacl*");
    ASSERT_EQ(headless::file_dialog_requests().size(), 2u);
    EXPECT_EQ(headless::file_dialog_requests()[1].first_filter, headless::file_dialog_requests()[0].first_filter);
    EXPECT_TRUE(shows(shown_lines(), "InpData File = ? >>> =")) << testing_support::read_file(path("gtn99.pro"));
}

// A message shown in the input-line field of row 4 goes away with the next line; a second
// click on the item of an open key-grid page repaints row 4 without its answer keys' part.
TEST_F(PanelSession, RowFourLosesTheInputLineFieldWithTheNextLineAndKeepsItsKeys) {
    write("nacl.dat", kNaCl);
    static std::vector<std::uint32_t> before, with_field, after, keys_before, keys_after;
    pending_inputs().push_back([] {
        before = pixels_of(panel_field(4, 21, 30));
        headless::type_line("C C 3 Na");
    });
    pending_inputs().push_back([] {
        with_field = pixels_of(panel_field(4, 21, 30));
        headless::type_line("G S");
    });
    pending_inputs().push_back([] {
        after = pixels_of(panel_field(4, 21, 30));
        press_quarter(1, 10);  // open group 3
    });
    pending_inputs().push_back([] { press(item_row("C Ra"), 1); });
    pending_inputs().push_back([] {
        keys_before = pixels_of(panel_field(4, 5, 20));
        press(item_row("C Ra"), 1);  // again, with its key grid shown
    });
    pending_inputs().push_back([] {
        keys_after = pixels_of(panel_field(4, 5, 20));
        headless::inject_key(27);
    });
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(with_field != before) << "the message shows in row 4";
    EXPECT_TRUE(after == before) << "the next line takes it away";
    EXPECT_TRUE(keys_after == keys_before) << "the answer keys and Save stay";
}

}  // namespace
}  // namespace gittron
