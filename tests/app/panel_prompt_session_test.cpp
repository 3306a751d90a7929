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

// Two sodium atoms that the key grid's "Na" names together and "Na1", "Na2" one at a time.
constexpr const char* kTwoSodium =
    "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nATOM Na1 0 0 0\nATOM Na2 0.5 0 0\nATOM Cl1 0.5 0.5 0.5\nEND\n";

std::string trimmed_copy(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The clearing cell (the fifth control word of row 2): the page closes.
void press_clearing_cell() {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox b = g.box(2, 1, 1);
    headless::click_mouse(1, g.x0 + 9 * g.column_pixels / 5, window_y_max() - (b.bottom + b.top) / 2);
}

// The grid position (row, half column) of the key-grid key labelled `label`.
std::pair<int, int> grid_key(const std::string& label) {
    for (int r = 1; r <= 2; ++r)
        for (int c = 6; c <= 10; ++c)
            if (panel_block.key_labels[r][c] == label) return {r + 1, 20 + c};
    ADD_FAILURE() << "no key " << label;
    return {2, 26};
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

// "[OK]" hands over a line that only the key grid changed in this call (the page's values
// were handed over by the call before); a line nothing changed is cleared.
TEST_F(PanelSession, OKHandsOverALineThatOnlyTheKeyGridChanged) {
    write("nacl.dat", kNaCl);
    static std::string after_key;
    pending_inputs().push_back([] { press(item_row("A B"), 1); });  // its page: two slots, key grid
    click_half(2, 5);                                                 // [OK]
    pending_inputs().push_back([] {
        const auto [r, h] = grid_key("Na");
        press(r, h);
    });
    pending_inputs().push_back([] {
        after_key = message_text();
        press(2, 5);                                                  // [OK]
    });
    click_half(2, 5);                                                 // [OK] again: nothing changed
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    const auto read = lines_from(log_lines(), "Z M 0");
    // (The empty line is not logged.)
    ASSERT_EQ(read.size(), 4u) << testing_support::read_file(path("gtn99.pro"));
    EXPECT_EQ(read[1].rfind("A B ", 0), 0u) << read[1];
    EXPECT_EQ(read[2], trimmed_copy(after_key));
    EXPECT_NE(read[2].find("Na"), std::string::npos) << read[2];
    EXPECT_EQ(read[3], "Q");
}

// Under a page of values the command-file cells take no click, but for those right of a
// single slot: the gap between A B's two slots opens no file's list, C Ra's one slot leaves
// the cell right of it ("devini", from half column 14 on) listing its file.
TEST_F(PanelSession, APageOfValuesLeavesOnlyTheCellsRightOfASingleSlotClickable) {
    write("nacl.dat", kNaCl);
    struct Case {
        int group_quarter;
        const char* item;
        int quarter;
        bool lists;
    };
    static const Case kCases[] = {{2, "A B", 26, false}, {10, "C Ra", 26, false}, {10, "C Ra", 27, true}};
    static std::vector<int> lists;
    lists.clear();
    for (const Case& c : kCases) {
        click_quarter(1, c.group_quarter);
        pending_inputs().push_back([c] { press(item_row(c.item), 1); });
        pending_inputs().push_back([c] { press_quarter(2, c.quarter); });
        pending_inputs().push_back([] {
            lists.push_back(panel_state.mode[kModeCommandList] != 0 && panel_block.menu.names[1] == "devini" ? 1 : 0);
            press_clearing_cell();
        });
    }
    run({"USE INPTF \"nacl.dat\"", "Z M 0"});
    ASSERT_EQ(lists.size(), std::size(kCases));
    for (std::size_t i = 0; i < lists.size(); ++i) EXPECT_EQ(lists[i] != 0, kCases[i].lists) << kCases[i].item << " quarter " << kCases[i].quarter;
}

// While a command file is asked for, the last quarter of a command-file cell answers with
// that system file.
TEST_F(PanelSession, ACommandFileCellAnswersTheCommandFilePrompt) {
    type("U C");
    pending_inputs().push_back([] { press_quarter(2, 28); });  // "devini", its last quarter
    type("n");  // (nothing else answers the prompt when the cell does not)
    run({"Z M 0"});
    const auto read = lines_from(log_lines(), "U C");
    ASSERT_GE(read.size(), 2u);
    EXPECT_EQ(read[1], "$devini") << testing_support::read_file(path("gtn99.pro"));
}

// The digit row types its digit behind the key-grid key before it, as the key on the
// keyboard does, and the atoms so typed show their average radius in the slot; the "<--"
// field takes the last character back from the line and from the atoms typed.
TEST_F(PanelSession, TheDigitRowAndTheBackspaceFieldTypeAndTakeBackLikeTheirKeys) {
    write("nacl.dat", kTwoSodium);
    struct Case {
        const char* inputs;   // 'D' digit row 1, 'K' key 1 typed, 'E' digit row 2, '<' the "<--" field
        const char* ending;
        int atom;             // the atom whose radius the slot shows
    };
    static const Case kCases[] = {{"D", " Na1", 1}, {"K", " Na1", 1}, {"D<E", " Na2", 2}};
    static std::vector<std::string> lines;
    static std::vector<float> shown, radii;
    lines.clear();
    shown.clear();
    radii.clear();
    click_quarter(1, 10);  // open group 3
    for (const Case& c : kCases) {
        pending_inputs().push_back([] { press(item_row("C Ra"), 1); });
        pending_inputs().push_back([] {
            const auto [r, h] = grid_key("Na");
            press(r, h);
        });
        for (const char* k = c.inputs; *k != '\0'; ++k) {
            const char key = *k;
            pending_inputs().push_back([key] {
                if (key == 'D') press(4, 21);
                if (key == 'E') press(4, 22);
                if (key == '<') press(4, 31);
                if (key == 'K') headless::inject_keys("1");
            });
        }
        const bool last = &c == &kCases[std::size(kCases) - 1];
        pending_inputs().push_back([c, last] {
            lines.push_back(message_text());
            shown.push_back(parameter_page.slots[1].real_value);
            radii.push_back(atom_table.radius[c.atom] * (parameters.model_code % 10 == 0 ? 5.0f : 1.0f));
            if (last) press(2, 5);  // [OK]
            else press_clearing_cell();
        });
    }
    run({"USE INPTF \"nacl.dat\"", "C R 1.1 Na1", "Z M 0"});
    ASSERT_EQ(lines.size(), std::size(kCases));
    EXPECT_NE(radii[0], radii[2]);
    EXPECT_NE(shown[0], (radii[0] + radii[2]) / 2.0f) << "Na1 alone, not both";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string ending = kCases[i].ending;
        EXPECT_TRUE(line.size() > ending.size() && line.substr(line.size() - ending.size()) == ending) << line;
        EXPECT_NEAR(shown[i], radii[i], 1e-4f) << kCases[i].inputs;
    }
    EXPECT_TRUE(logged(lines.back())) << lines.back();
}

}  // namespace
}  // namespace gittron
