// The atom and bond listings typed through the command reader: columns, the selection,
// and the crystal coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/selection_fixture.hpp"

namespace gittron {
namespace {

using testing_support::read_text;
using testing_support::SelectionSession;
using testing_support::source_tests_folder;

constexpr const char* kAtomHeading =
    "....#.ATOM....G.F$PLWIET......X......Y......Z.......u.....v.....w....R..C...D";
constexpr const char* kBondHeading =
    " ...No....#1....#2...AT.1....AT.2...G1.G2...B$MT....DIST.....TH...C...D..F.";

class ModelListingsTest : public SelectionSession {
protected:
    // Runs the lines after reading benzene; the lines shown after the line `after`.
    std::vector<std::string> on_benzene(const std::vector<std::string>& lines, const std::string& after) {
        write("benzene.dat", read_text(source_tests_folder() / "e2e/fixtures/benzene.dat"));
        std::vector<std::string> all = {"USE INPTF \"benzene.dat\""};
        all.insert(all.end(), lines.begin(), lines.end());
        session(all);
        return answer_to(after);
    }
};

TEST_F(ModelListingsTest, AtomTableColumnsAndSelection) {
    const std::vector<std::string> shown = on_benzene({"L L -1", "L A", "L A H1"}, "L A");
    // The corners are pseudo atoms and are left out: 12 atoms after the heading.
    ASSERT_EQ(shown.size(), 14u);
    EXPECT_EQ(shown[1], kAtomHeading);
    EXPECT_EQ(shown[2], "    1 C1    ' 1 +-++----   1.39   0.00   0.00   0.639 0.500 0.500 0.32  1  26");
    EXPECT_EQ(shown[13], "   12 H6    ' 1 +-++----   1.24  -2.15   0.00   0.624 0.285 0.500 0.24  0 122");
    // With a selection only the marked atoms are listed.
    const std::vector<std::string> selected = answer_to("L A H1");
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), "    7 H1    ' 1 +-++----   2.48   0.00   0.00   0.748 0.500 0.500 0.24  0 122");
    EXPECT_EQ(std::count(selected.begin(), selected.end(), std::string(kAtomHeading)), 1);
}

TEST_F(ModelListingsTest, BondTableColumnsAndSelection) {
    const std::vector<std::string> shown = on_benzene({"L L -1", "L B", "L B C4 = H4"}, "L B");
    ASSERT_EQ(shown.size(), 14u);
    EXPECT_EQ(shown[1], kBondHeading);
    EXPECT_EQ(shown[2], "     1     1     2   C1    = C2      1  1    ---   1.390  0.068   6   4  1");
    EXPECT_EQ(shown[13], "    12     6    12   C6    = H6      1  1    ---   1.090  0.068   6   4  1");
    const std::vector<std::string> selected = answer_to("L B C4 = H4");
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), "     9     4    10   C4    = H4      1  1    ---   1.090  0.068   6   4  1");
}

}  // namespace
}  // namespace gittron
