// Tokens taken from the text in the window by a click: page numbers of manual pages, the
// number after an arrow, numbered choices, file names, and the rows that give nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/text_pick.hpp"

namespace gittron {
namespace {

TextRows rows_of(const std::vector<std::string>& lines) {
    TextRows rows{};
    for (std::size_t i = 0; i < lines.size() && i < kTextPickRows; ++i) rows[static_cast<int>(i) + 1] = lines[i];
    return rows;
}

// Column of the first occurrence of `what` in row text, plus `offset` (1-based).
int32_t column_of(const std::string& line, const std::string& what, int offset = 0) {
    return static_cast<int32_t>(line.find(what)) + 1 + offset;
}

TEST(TextPick, TokensUnderAClick) {
    const std::string manual_head = "  Page Info 99 Bonds and sticks";
    const std::string manual_ref = "   see the stick radius on page 12.3 and fig. 4";
    const std::string arrow = "  bond radius --> 0.068, colour 4";
    const std::string choice = "   7  Postscript device";
    const std::string digit_row = "   3 sticks";
    const std::string prompt = " Enter a number >>";
    const std::string file = "  mydata.dat    other.dat";
    const struct {
        std::vector<std::string> lines;
        int32_t row;
        int32_t col;
        int32_t answer_kind;
        const char* token;
    } kCases[] = {
        // A page number on a manual page; a figure number gives nothing.
        {{manual_head, manual_ref}, 2, column_of(manual_ref, "12.3", 1), 0, "12.3"},
        {{manual_head, manual_ref}, 2, column_of(manual_ref, "fig. 4", 5), 0, ""},
        // The same row without the manual page's head: no page numbers.
        {{"  Page Info 99:Bonds", manual_ref}, 2, column_of(manual_ref, "12.3", 1), 0, ""},
        // The number after an arrow, from a click on the arrow or on the number; a comma ends it.
        {{arrow}, 1, column_of(arrow, "-->", 2), 0, "0.068"},
        {{arrow}, 1, column_of(arrow, "0.068", 3), 0, "0.068"},
        {{arrow}, 1, column_of(arrow, "bond"), 0, ""},
        // A numbered choice while a numbered-choice prompt waits, anywhere on its row.
        {{choice}, 1, column_of(choice, "device", 3), 6, "7"},
        {{choice}, 1, column_of(choice, "device", 3), 0, ""},
        // A digit alone in column 4 near the row's start.
        {{digit_row}, 1, column_of(digit_row, "sticks"), 0, "3"},
        {{digit_row}, 1, 25, 0, ""},
        // The prompt row gives nothing; a file name while one is asked for, not on a blank.
        {{prompt}, 1, 3, 3, ""},
        {{file}, 1, column_of(file, "other", 2), 3, "other.dat"},
        {{file}, 1, column_of(file, "    other"), 3, ""},
        // Outside the rows.
        {{arrow}, 27, 5, 0, ""},
        {{arrow}, 1, 79, 0, ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(text_token(rows_of(c.lines), c.col, c.row, c.answer_kind), c.token)
            << c.lines.back() << " at column " << c.col;
    }
}

}  // namespace
}  // namespace gittron
