// Range masks and the saved visibility typed through the command reader on benzene whose
// atoms and bonds were given distinct properties: every mask kind on atoms and bonds, chains
// of masks, the saved-visibility filter, and the deleted-bond slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/view_block.hpp"
#include "structure/atom_flags.hpp"
#include "tests/app/selection_fixture.hpp"

namespace gittron {
namespace {

using testing_support::Marks;
using testing_support::SelectionSession;
using testing_support::read_text;
using testing_support::source_tests_folder;

// Benzene atoms 1-6 C1-C6, 7-12 H1-H6, 13-20 the cell corners; bonds 1 C1-C2, 4 C2-C3, 6 C3-C4.
class SelectionMasksTest : public SelectionSession {
protected:
    void SetUp() override {
        SelectionSession::SetUp();
        write("benzene.dat", read_text(source_tests_folder() / "e2e/fixtures/benzene.dat"));
        session({"USE INPTF \"benzene.dat\""});
        AtomTable& a = atom_table;
        a.radius[1] = 0.9f;
        a.colour_code[3] = 7026;   // main colour 7
        a.colour_code[8] = 2135;   // H2: shade 135, mod 20 = 15
        a.colour_code[6] = -1026;  // C6 hidden
        a.label_code[10] = 2000004;  // H4 in group 2
        a.flag_word[2] = with_flag(a.flag_word[2], 7, false);
        a.flag_word[5] = with_flag(a.flag_word[5], 8, true);
        a.flag_word[12] = with_flag(a.flag_word[12], 9, true);
        a.flag_word[9] = -a.flag_word[9];  // H3 in the $ group
        a.z[11] = 0.5f;                    // H5 above the ring
        bond_table.bond_radius[1] = 0.3f;
        bond_table.style_code[4] = 9004;
        bond_table.style_code[6] = 6011;
    }
    // Runs the lines; the marks and the count line of the last one. The selections are made for
// D A, which changes nothing that the masks read.
    Marks last(const std::vector<std::string>& lines, std::string& count_line) {
        session(lines);
        const auto shown = answer_to(lines.back());
        count_line = shown.empty() ? "" : shown.front();
        for (auto it = marks_.rbegin(); it != marks_.rend(); ++it) {
            if (it->line == lines.back()) return *it;
        }
        return Marks{};
    }
};

struct MaskCase {
    const char* mask;
    const char* count_line;
    const char* atoms;
    const char* bonds;
};

TEST_F(SelectionMasksTest, EveryKindOnAtomsAndBonds) {
    const std::vector<MaskCase> cases = {
        {"F A 2 3", "F:      4A     3B", "C2 C3 H2 H3", "C2-C3 C2-H2 C3-H3"},
        {"F B 7 9", "F:      1A     1B", "C3", "C2-C3"},
        {"F C 11 15", "F:      1A     1B", "H2", "C3-C4"},
        {"F D 0.5 1", "F:      1A    12B", "C1",
         "C1-C2 C1-C6 C1-H1 C2-C3 C2-H2 C3-C4 C3-H3 C4-C5 C4-H4 C5-C6 C5-H5 C6-H6"},
        {"F E 2", "F:      1A", "H4", ""},
        {"F F", "F:     11A     9B", "C1 C2 C3 C4 C5 H1 H2 H3 H4 H5 H6",
         "C1-C2 C1-H1 C2-C3 C2-H2 C3-C4 C3-H3 C4-C5 C4-H4 C5-H5"},
        {"F -F", "F:      1A", "C6", ""},
        {"F G 1 3", "F:      4A     3B", "C1 H1 H2 H6", "C1-C2 C1-C6 C1-H1"},
        {"F H 1 3", "F:      4A     3B", "C2 C3 H2 H3", "C2-C3 C2-H2 C3-H3"},
        {"F I 0.2 1", "F:      1A     1B", "H5", "C5-H5"},
        {"F J 0.6 0.7", "F:      3A     3B", "C1 H2 H6", "C1-C2 C1-C6 C1-H1"},
        {"F K 0.7 1", "F:      2A", "H2 H3", ""},
        {"F -L 0.45 0.52", "F:      1A     1B", "H5", "C5-H5"},
        {"F M 0.2 0.4", "F:     12A     1B", "C1 C2 C3 C4 C5 C6 H1 H2 H3 H4 H5 H6", "C1-C2"},
        {"F N 1 1.3", "F:     12A     6B", "C1 C2 C3 C4 C5 C6 H1 H2 H3 H4 H5 H6",
         "C1-H1 C2-H2 C3-H3 C4-H4 C5-H5 C6-H6"},
        {"F O", "F:     11A    12B", "C1 C3 C4 C5 C6 H1 H2 H3 H4 H5 H6",
         "C1-C2 C1-C6 C1-H1 C2-C3 C2-H2 C3-C4 C3-H3 C4-C5 C4-H4 C5-C6 C5-H5 C6-H6"},
        {"F -O", "F:      1A     3B", "C2", "C1-C2 C2-C3 C2-H2"},
        {"F P", "F:      1A     3B", "C5", "C4-C5 C5-C6 C5-H5"},
        {"F Q", "F:      1A     1B", "H6", "C6-H6"},
        {"F R", "F:      1A", "H3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        std::string count_line;
        const Marks m = last({c.mask, "D A WHOLE"}, count_line);
        EXPECT_EQ(count_line, c.count_line);
        EXPECT_EQ(names(m.atoms), c.atoms);
        EXPECT_EQ(bond_names(m.bonds), c.bonds);
        session({"F"});
    }
}

TEST_F(SelectionMasksTest, ChainsOfMasks) {
    std::string count_line;
    // Five ranges joined by ','; a sixth replaces the fifth.
    Marks m = last({"F A 1 1, 2 2, 3 3, 4 4, 5 5, 6 6", "D A C"}, count_line);
    EXPECT_EQ(count_line, "F:      5A");
    EXPECT_EQ(names(m.atoms), "C1 C2 C3 C4 C6");
    EXPECT_EQ(view_block.selection.mask_count, 5);
    // A mask command of its own starts over.
    m = last({"F A 5 5", "D A C"}, count_line);
    EXPECT_EQ(names(m.atoms), "C5");
    // The kind (and direction) of the last mask applies to all ranges: the repeated
    // statement after ',' carries no minus sign.
    m = last({"F -A 1 2, 5 6", "D A C"}, count_line);
    EXPECT_EQ(names(m.atoms), "C1 C2 C5 C6");
    // A command closed by ',' is continued by the next mask command: outside one of two
    // disjoint ranges is every atom.
    m = last({"F A 1 2,", "F -A 5 6", "D A C"}, count_line);
    EXPECT_EQ(view_block.selection.mask_count, 2);
    EXPECT_EQ(names(m.atoms), "C1 C2 C3 C4 C5 C6");
    // F alone clears them.
    m = last({"F", "D A C"}, count_line);
    EXPECT_EQ(count_line, "        6A");
}

TEST_F(SelectionMasksTest, CrystalMasksNeedTheCellCorners) {
    std::string count_line;
    // Without its corners the model has no cell: the selection is left as it is.
    atom_table.atom_count = 12;
    bond_table.bond_count = 12;
    Marks m = last({"F J 0.6 0.7", "D A C"}, count_line);
    EXPECT_EQ(answer_to("D A C"), (std::vector<std::string>{"No information available !!", "F:      6A"}));
    EXPECT_EQ(names(m.atoms), "C1 C2 C3 C4 C5 C6");
    // Corners that span no volume: the same.
    atom_table.atom_count = 20;
    atom_table.x[13] = atom_table.x[16];
    m = last({"D A C"}, count_line);
    EXPECT_EQ(names(m.atoms), "C1 C2 C3 C4 C5 C6");
}

TEST_F(SelectionMasksTest, SavedVisibilityFiltersLaterSelections) {
    std::string count_line;
    Marks m = last({"D V C1-C3", "D A WHOLE"}, count_line);
    EXPECT_EQ(count_line, "T:      3A");
    EXPECT_EQ(names(m.atoms), "C1 C2 C3");
    m = last({"D V C1-C3 = C1-C3", "D A WHOLE"}, count_line);
    EXPECT_EQ(count_line, "T:      2B");
    EXPECT_EQ(bond_names(m.bonds), "C1-C2 C2-C3");
    EXPECT_EQ(bond_table.kind_flag[1], 3);
    EXPECT_EQ(bond_table.kind_flag[4], 3);
    EXPECT_EQ(bond_table.kind_flag[2], 1);
    m = last({"D V C", "F A 1 2", "D A WHOLE"}, count_line);
    EXPECT_EQ(count_line, "TF:     2A");
    EXPECT_EQ(names(m.atoms), "C1 C2");
    m = last({"F", "D V", "D A WHOLE"}, count_line);
    EXPECT_EQ(count_line, "       12A    12B");
    EXPECT_EQ(view_block.selection_word, 0);
}

TEST_F(SelectionMasksTest, SavingTheVisibilityKeepsTheRadii) {
    session({"C R 0.7 C1"});
    const float radius = atom_table.radius[1];
    EXPECT_NE(radius, 0.32f);
    session({"D V C"});
    EXPECT_FLOAT_EQ(atom_table.radius[1], radius);
    EXPECT_FLOAT_EQ(atom_table.radius[2], 0.32f);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(flag_is_set(atom_table.flag_word[i], 14), i <= 6) << i;
}

// After every bond is deleted one empty slot (code 0) stays counted; no selection takes it
// for a bond.
TEST_F(SelectionMasksTest, TheEmptyBondSlotIsNoBond) {
    std::string count_line;
    session({"K B EDGES", "K B WHOLE"});
    ASSERT_LE(bond_table.bond_count, 1);
    for (int32_t b = 1; b <= bond_table.bond_count; ++b) EXPECT_EQ(bond_table.bond_code[b], 0);
    Marks m = last({"D V WHOLE", "D A WHOLE"}, count_line);
    EXPECT_EQ(count_line, "T:     12A");
    EXPECT_TRUE(m.bonds.empty());
    m = last({"D V", "-D A C = C", "D A EDGES"}, count_line);
    EXPECT_EQ(answer_to("-D A C = C"), std::vector<std::string>{"        0A     0B"});
    EXPECT_EQ(count_line, "        8A");
}

}  // namespace
}  // namespace gittron
