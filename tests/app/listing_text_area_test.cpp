// Listings typed in the window: each starts at the top of a cleared text area, so that its
// first page is seen before the page pause, also after a picture or after typed lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/text_lines.hpp"
#include "tests/analysis/parameter_fixture.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/app/data_set_session.hpp"
#include "tests/app/screen_device_setup.hpp"

namespace gittron {
namespace {

class ListingTextAreaTest : public testing_support::TypedSession<testing_support::SessionFixture> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        testing_support::open_screen_window(1000, 800);
        // Thirty carbons in a row: more atoms than one page of the atom table.
        std::vector<testing_support::Point> points;
        for (int k = 0; k < 30; ++k) points.push_back({-7.25 + 0.5 * k, 0.0, 0.0});
        write("row.dat", testing_support::carbon_data_set(points, 20.0));
    }
    // The rows of the text area as they stand at the end of the session, trimmed.
    static std::vector<std::string> text_rows() {
        std::vector<std::string> rows;
        for (int row = 1; row <= kLineBufferRows; ++row) {
            std::string text(text_lines.line_buffer[row].view());
            while (!text.empty() && text.back() == ' ') text.pop_back();
            rows.push_back(text);
        }
        return rows;
    }
};

struct ListingCase {
    std::vector<std::string> before;  // lines typed before the listing
    std::string listing;
    std::vector<std::pair<int, std::string>> rows;  // row of the text area -> its start
};

TEST_F(ListingTextAreaTest, ListingStartsAtTheTopOfTheTextAreaAndItsFirstPageIsSeen) {
    const std::vector<ListingCase> cases = {
        // After a picture: the heading, atoms 1 to 20, the page pause (answered n).
        {{"W A"},
         "L A",
         {{2, "....#.ATOM....G.F$PLWIET......X......Y......Z.......u.....v.....w....R..C...D"},
          {3, "    1 C1    ' 1 "},
          {22, "   20 C20   ' 1 "},
          {24, "continue ? >>>"}}},
        // After typed lines: the file names from the top; the pause before the SaveImg
        // lines clears the area again (the last prompt stands in row 1).
        {{"# one", "# two", "# three", "# four", "# five", "# six", "# seven"},
         "L F",
         {{1, ">>>"},
          {2, "Currently Stored File Names (Px=Praefix, Sx=Suffix):"},
          {3, "InpData File: row.dat"},
          {18, "Writing File:"},
          {21, "continue ? >>>"}}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.listing);
        TearDown();
        SetUp();
        std::vector<std::string> lines = {"USE INPTF \"row.dat\""};
        lines.insert(lines.end(), c.before.begin(), c.before.end());
        lines.push_back(c.listing);
        lines.push_back("n");
        type_session(lines);
        const std::vector<std::string> rows = text_rows();
        for (const auto& [row, start] : c.rows) {
            EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)].substr(0, start.size()), start) << "row " << row;
        }
    }
}

}  // namespace
}  // namespace gittron
