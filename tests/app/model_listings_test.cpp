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

TEST_F(ModelListingsTest, MainColoursAreListedAsTheyAreExcept100As99) {
    // Main colour 150 fills the three columns of the atom table and the four of the bond
    // table; main colour 100 (set by 99) is listed as 99.
    on_benzene({"C C 150 C1", "C C 99 C2", "C C 150 C1 = C2", "L A C1 C2", "L B C1 = C2"}, "L A C1 C2");
    const std::vector<std::string> atoms = answer_to("L A C1 C2");
    ASSERT_GE(atoms.size(), 2u);
    EXPECT_EQ(atoms[atoms.size() - 2], "    1 C1    ' 1 +-++----   1.39   0.00   0.00   0.639 0.500 0.500 0.32150  26");
    EXPECT_EQ(atoms.back(), "    2 C2    ' 1 +-++----   0.70   1.20   0.00   0.570 0.620 0.500 0.32 99  26");
    const std::vector<std::string> bonds = answer_to("L B C1 = C2");
    ASSERT_FALSE(bonds.empty());
    EXPECT_EQ(bonds.back(), "     1     1     2   C1    = C2      1  1    ---   1.390  0.068 150   4  1");
}

TEST_F(ModelListingsTest, ContactTableBoxAllowsTheCentreRadiusAnd2_5A) {
    // Two oxygens of full radius 3 A: the box of either is (3 + 2.5) A wide. At 5.4 A the pair
    // is listed (QUOT 0.90); at 5.8 A it lies outside the box though its QUOT is 0.97.
    struct Case {
        const char* x2;
        const char* last;  // the last line shown
    };
    const Case cases[] = {
        {"0.37", "   1    2    O1     O2       1   1    3.000  3.000    5.400  0.90  *"},
        {"0.39", "Nothing found !!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x2);
        write("two.dat", std::string("TITL Two oxygens\nCELL 20 20 20 90 90 90\nATOM O1 0.1 0.1 0.1\nATOM O2 ") + c.x2 +
                             " 0.1 0.1\nEND\n");
        session({"USE INPTF \"two.dat\"", "C R 3", "L N 0 1"});
        const std::vector<std::string> shown = answer_to("L N 0 1");
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.last) << testing::PrintToString(shown);
    }
}

}  // namespace
}  // namespace gittron
