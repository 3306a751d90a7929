#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "common/model_bond_lists.hpp"
#include "common/parameter_block.hpp"
#include "dataset_reader_support.hpp"
#include "structure/atom_flags.hpp"

namespace gittron {
namespace {

using testing_support::read_fixture;
using testing_support::ReaderTest;

constexpr int32_t kC = 3, kH = 8, kO = 15, kNa = 114, kCl = 1203;

int32_t count_element(int32_t element) {
    int32_t n = 0;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) n += atom_table.element_code[i] == element ? 1 : 0;
    return n;
}

int32_t edges() {
    int32_t n = 0;
    for (int32_t b = 1; b <= bond_table.bond_count; ++b) n += bond_table.style_code[b] < 0 ? 1 : 0;
    return n;
}

float distance(int32_t a, int32_t b) {
    const float dx = atom_table.x[a] - atom_table.x[b], dy = atom_table.y[a] - atom_table.y[b],
                dz = atom_table.z[a] - atom_table.z[b];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

using DataSetReader = ReaderTest;

TEST_F(DataSetReader, BenzeneInP1) {
    read(read_fixture("benzene_p1.dat"));
    EXPECT_EQ(count_element(kC), 6);
    EXPECT_EQ(count_element(kH), 6);
    EXPECT_EQ(count_element(1), 8);
    EXPECT_EQ(atom_table.atom_count, 20);
    // Labels C1..C6 and H1..H6 in card order, flags of atoms given in the data set.
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(atom_table.label_code[i] % kGroupFactor, i);
        EXPECT_EQ(atom_table.flag_word[i], kDefaultAtomFlags);
    }
    // Six C-C and six C-H bonds, plus the twelve cell edges.
    EXPECT_EQ(edges(), 12);
    EXPECT_EQ(bond_table.bond_count - edges(), 12);
    for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
        if (bond_table.style_code[b] < 0) continue;
        const float d = distance(bond_first_atom(bond_table.bond_code[b]), bond_second_atom(bond_table.bond_code[b]));
        EXPECT_NEAR(d, d < 1.2f ? 1.09f : 1.39f, 0.01f);
    }
    EXPECT_TRUE(shown(" atoms .."));
    EXPECT_TRUE(shown("      12 atoms +   8 corners"));
    EXPECT_TRUE(shown("      12 bonds +  12  edges"));
    EXPECT_TRUE(shown(" +++ End of  Data Processing +++"));
    EXPECT_EQ(reader_state.short_title.str(), "benzene in P1, explicit atoms");
    EXPECT_EQ(command_reader.title_buffer.str(), "benzene in P1, explicit atoms");
}

TEST_F(DataSetReader, NaClFromTwoAtomsWithSymmetryCards) {
    read(read_fixture("nacl.dat"));
    // The three DU operators of the F centring each copy the atoms before them (copies too):
    // eight of each; the translation along a copies only the two given atoms.
    EXPECT_EQ(count_element(kNa), 9);
    EXPECT_EQ(count_element(kCl), 9);
    EXPECT_EQ(count_element(1), 8);
    for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
        if (bond_table.style_code[b] < 0) continue;
        const int32_t a1 = bond_first_atom(bond_table.bond_code[b]), a2 = bond_second_atom(bond_table.bond_code[b]);
        EXPECT_NE(atom_table.element_code[a1], atom_table.element_code[a2]);
        EXPECT_NEAR(distance(a1, a2), 2.82f, 0.01f);
    }
    EXPECT_GT(bond_table.bond_count - edges(), 0);
    // The DU code line was queued and read as its own card; the symmetry lines went to the
    // card scratch file.
    const std::vector<std::string> scratch = scratch_lines();
    ASSERT_GE(scratch.size(), 3u);
    EXPECT_EQ(scratch[0], ".  1");
    EXPECT_EQ(scratch[1], "DU x,y+1/2,z+1/2;x+1/2,y,z+1/2;x+1/2,y+1/2,z");
    EXPECT_EQ(scratch[2], "SYMM x+1,y,z");
}

TEST_F(DataSetReader, FixedColumnLinesAfterJvrs96) {
    read(read_fixture("water_jvrs96.dat"));
    ASSERT_EQ(atom_table.atom_count, 3);
    EXPECT_EQ(atom_table.element_code[1], kO);
    EXPECT_EQ(atom_table.element_code[2], kH);
    EXPECT_EQ(atom_table.label_code[2] % kGroupFactor, 1);
    EXPECT_FLOAT_EQ(atom_table.radius[1], 0.66f / 5.0f);  // reduced radii
    EXPECT_EQ(atom_table.colour_code[1], 15001);
    EXPECT_EQ(atom_table.flag_word[1], 91064);
    EXPECT_EQ(atom_table.label_position[2], 300012);
    // A finished model: no corners, and the bonds of the connection line with their kinds.
    EXPECT_EQ(count_element(1), 0);
    ASSERT_EQ(bond_table.bond_count, 2);
    EXPECT_EQ(bond_table.bond_code[1], make_bond_code(1, 2));
    EXPECT_EQ(bond_table.bond_code[2], make_bond_code(1, 3));
    EXPECT_EQ(bond_table.style_code[1], 6004);
    EXPECT_EQ(bond_table.kind_flag[1], 1);
    EXPECT_EQ(bond_table.kind_flag[2], 2);
    EXPECT_FLOAT_EQ(bond_table.bond_radius[2], 0.068f);
    EXPECT_TRUE(shown(" atoms .."));
    EXPECT_TRUE(shown(" bonds .."));
}

TEST_F(DataSetReader, DeliberateErrorsAreReportedAndSkipped) {
    read(read_fixture("errors.dat"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
    EXPECT_TRUE(shown(" *** 2nd atom on same position: rejected ***"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  6 ***"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  7 ***"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no. 11 ***"));
    EXPECT_EQ(count_of(" *** Syntax ERROR on line no.  8 ***") + count_of(" *** Syntax ERROR on line no.  9 ***") +
                  count_of(" *** Syntax ERROR on line no. 10 ***") + count_of(" *** Syntax ERROR on line no. 12 ***"),
              0);
    // C1 and H1 remain.
    EXPECT_EQ(count_element(kC), 1);
    EXPECT_EQ(count_element(kH), 1);
    EXPECT_EQ(count_element(1), 8);
}

TEST_F(DataSetReader, CardOrderErrorRejectsTheDataSetAndEmptiesTheModel) {
    read(read_fixture("benzene_p1.dat"));
    ASSERT_EQ(atom_table.atom_count, 20);
    read(read_fixture("card_order.dat"));
    EXPECT_TRUE(shown(" *** card order ERROR caused by line no.   3 ***"));
    EXPECT_TRUE(shown("      *** Data Set Rejected ***"));
    EXPECT_TRUE(shown(" +++ End of  Data Processing +++"));
    EXPECT_EQ(atom_table.atom_count, 0);
    EXPECT_EQ(bond_table.bond_count, 0);
}

TEST_F(DataSetReader, AbandonedAppendedDataSetRestoresThePreviousModel) {
    read(read_fixture("benzene_p1.dat"));
    const int32_t atoms = atom_table.atom_count, bonds = bond_table.bond_count;
    const float x1 = atom_table.x[1];
    read("CELL 5\nATOM C7 0.1 0.1 0.1\nSE x,y,z\nSE x,y,z\nEND\n", 1);
    EXPECT_TRUE(shown(" *** card order ERROR caused by line no.   4 ***"));
    EXPECT_EQ(atom_table.atom_count, atoms);
    EXPECT_EQ(bond_table.bond_count, bonds);
    EXPECT_EQ(atom_table.x[1], x1);
    EXPECT_EQ(data_set.first_atom, atoms + 1);
}

TEST_F(DataSetReader, AppendedDataSetFollowsTheModel) {
    read(read_fixture("benzene_p1.dat"));
    read("CELL 10\nATOM O1 0.9 0.9 0.9\nEND\n", 1);
    EXPECT_EQ(atom_table.atom_count, 21);
    EXPECT_EQ(atom_table.element_code[21], kO);
    const std::vector<std::string> scratch = scratch_lines();
    EXPECT_NE(std::find(scratch.begin(), scratch.end(), ".  2"), scratch.end());
    // A fresh read rewinds the scratch file and starts again at 1.
    read(read_fixture("benzene_p1.dat"));
    EXPECT_EQ(scratch_lines().front(), ".  1");
    EXPECT_EQ(atom_table.atom_count, 20);
}

TEST_F(DataSetReader, CardValuesDoNotCarryOverBetweenCards) {
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nATOM C2\nATOM C3 0.4 0.4\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  4 ***"));
    EXPECT_EQ(count_element(kC), 1);
}

TEST_F(DataSetReader, LineGrammar) {
    // Two atoms on one line, a comment after ':', fractions, a card not in the table.
    read("CELL 5: # anything\nATOM C1 0 0 0: ATOM C2 1/3 2/3 1/4\nXX 1: ATOM C3 0.5 0.5 0.5\nUC\nEND 1\n");
    ASSERT_EQ(count_element(kC), 2);
    // END with a number keeps the model uncentred: the fractions are Cartesian 5 x (1/3, 2/3, 1/4).
    EXPECT_NEAR(atom_table.x[2], 5.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(atom_table.y[2], 10.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(atom_table.z[2], 1.25f, 1e-4f);
}

TEST_F(DataSetReader, LabelSyntax) {
    read("CELL 5\nATOM C12a'3 0.25 0.25 0.25\nASSM B\nATOM C 12 0.5 0.5 0.5\nATOM N'2147 0.1 0.1 0.1\n"
         "ATOM O'2148 0.2 0.2 0.2\nEND\n");
    EXPECT_EQ(atom_table.label_code[1], 3010012);
    EXPECT_EQ(atom_table.label_code[2] % kGroupFactor, 12);
    EXPECT_EQ(atom_table.label_code[3], 2147 * kGroupFactor);
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  6 ***"));
}

TEST_F(DataSetReader, SymmetryCardForms) {
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nSYMM -x,-y,z+1/2\nEND 1\n");
    const float x2 = atom_table.x[2], y2 = atom_table.y[2], z2 = atom_table.z[2];
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nSYMM 0 -1 0 0 0 0 -1 0 0.5 0 0 1\nEND 1\n");
    EXPECT_FLOAT_EQ(atom_table.x[2], x2);
    EXPECT_FLOAT_EQ(atom_table.y[2], y2);
    EXPECT_FLOAT_EQ(atom_table.z[2], z2);
    EXPECT_NEAR(z2, 4.0f, 1e-4f);
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nSYMM -x,-y\nSYMM x,y,z,x\nSYMM 1 2 3\nSE 0 1 0 0 1 0 0 0 0 0 0 1\nDU 4\nEND\n");
    for (int line = 3; line <= 7; ++line) {
        EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  " + std::to_string(line) + " ***")) << line;
    }
}

// A DU code may be the letter whose code it is: DU F is DU 6, DU X is DU 24.
TEST_F(DataSetReader, DuCodeAsLatticeLetter) {
    struct Case {
        const char* card;
        const char* queued;
        int32_t carbons;
    };
    const Case cases[] = {
        {"DU F", "DU x,y+1/2,z+1/2;x+1/2,y,z+1/2;x+1/2,y+1/2,z", 8},
        {"DUP  I", "DU x+1/2,y+1/2,z+1/2", 2},
        {"DU C", "DU x+1/2,y+1/2,z", 2},
        {"DU X", "DU 1+x,y,z", 2},
        {"DU 9", "DU x+1/2,y+1/2,z+1/2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        read(std::string("CELL 5\nATOM C1 0.1 0.2 0.3\n") + c.card + "\nEND 1\n");
        EXPECT_EQ(count_element(kC), c.carbons);
        const std::vector<std::string> scratch = scratch_lines();
        ASSERT_GE(scratch.size(), 2u);
        EXPECT_EQ(scratch[1], c.queued);
    }
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nDU P\nEND 1\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
}

struct CellCase {
    const char* card;
    float a, b, c, alpha, beta, gamma;
};

TEST_F(DataSetReader, CellShortForms) {
    const CellCase cases[] = {
        {"CELL 5", 5, 5, 5, 90, 90, 90},          {"CELL 5 60", 5, 5, 5, 60, 60, 60},
        {"CELL 4 4 6 120", 4, 4, 6, 90, 90, 120}, {"CELL 4 5 6 100", 4, 5, 6, 90, 100, 90},
    };
    for (const CellCase& c : cases) {
        read(std::string(c.card) + "\nATOM C1 0 0 0\nEND\n");
        const auto& cell = reader_state.crystal_cell;
        EXPECT_NEAR(cell[1], c.a, 1e-4f) << c.card;
        EXPECT_NEAR(cell[2], c.b, 1e-4f) << c.card;
        EXPECT_NEAR(cell[3], c.c, 1e-4f) << c.card;
        EXPECT_NEAR(cell[4] * 57.29578f, c.alpha, 1e-3f) << c.card;
        EXPECT_NEAR(cell[5] * 57.29578f, c.beta, 1e-3f) << c.card;
        EXPECT_NEAR(cell[6] * 57.29578f, c.gamma, 1e-3f) << c.card;
    }
    read("CELL 0.5\nATOM C1 0 0 0\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  1 ***"));
    EXPECT_TRUE(shown(" *** card order ERROR caused by line no.   3 ***"));  // END without a CELL card
}

TEST_F(DataSetReader, GroupCard) {
    read("CELL 5\nGRUP 7\nATOM C1 0.1 0.1 0.1\nGRUP 2148\nGRUP -2149\nGRUP\nATOM C2 0.2 0.2 0.2\n"
         "GRUP -5\nATOM C3 0.3 0.3 0.3\nEND\n");
    EXPECT_EQ(atom_table.label_code[1] / kGroupFactor, 7);
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  4 ***"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  5 ***"));
    EXPECT_EQ(atom_table.label_code[2] / kGroupFactor, 7);  // still the block opened under GRUP 7
    // A negative group number is held, and the label code keeps its sign free: no group part.
    EXPECT_EQ(data_set.current_group, -4);
    EXPECT_EQ(atom_table.label_code[3], 3);
}

TEST_F(DataSetReader, BondSpecifications) {
    read("CELL 5\nATOM C1 0 0 0\nBD C O 2.5\nBD # N 1 2\nBD C1 H 1.2\nBD C N O\nEND\n");
    ASSERT_EQ(bond_specs.count, 3);
    EXPECT_EQ(bond_specs.element_code[1], kC);
    EXPECT_EQ(bond_specs.element_code[2], kO);
    EXPECT_FLOAT_EQ(bond_specs.lower[1], 0.0f);
    EXPECT_FLOAT_EQ(bond_specs.upper[1], 6.25f);
    EXPECT_EQ(bond_specs.element_code[3], 14);  // # as first type takes the second
    EXPECT_EQ(bond_specs.element_code[4], 0);
    EXPECT_FLOAT_EQ(bond_specs.lower[2], 1.0f);
    EXPECT_FLOAT_EQ(bond_specs.upper[2], 4.0f);
    EXPECT_EQ(bond_specs.label_part[5], 1);
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  6 ***"));
}

TEST_F(DataSetReader, ParameterCards) {
    read("ZPAR 1 5 1 1 1 1 1 1 1 1 1 1 1\nCELL 5\nATOM C1 0 0 0 ## 0.5 3001 1064 0 0\n"
         "ZPAR 1 21 0 7 0 0 1 0 0 0 0 0 0\nZPAR 2 1.5 30 1 1 9 1\nZPAR 8 1 1\nZPAR 0 31\nEND\n");
    EXPECT_EQ(parameters.model_code, 31);  // ZPAR 0 acts as ZPAR 1; the first card came before ##
    EXPECT_EQ(parameters.perspective_flag, 1);
    EXPECT_FLOAT_EQ(control_block.model_scale_factor, 1.5f);
    EXPECT_EQ(parameters.magnification_flag, 1);
    EXPECT_FLOAT_EQ(parameters.viewing_distance, 30.0f);
    EXPECT_FLOAT_EQ(parameters.double_viewing_distance, 60.0f);
    EXPECT_FLOAT_EQ(parameters.line_width_scale, 1.0f);  // fifth word of group 2 is not read back
    EXPECT_EQ(atom_table.flag_word[1], 90064);
    EXPECT_FLOAT_EQ(atom_table.radius[1], 0.5f);
}

TEST_F(DataSetReader, EndOfFileReadsOnFromTheCurrentInputUnit) {
    more_cards("ATOM C2 0.6 0.6 0.6\n\nEND\n");
    read("CELL 5\nATOM C1 0.1 0.1 0.1\n");
    EXPECT_TRUE(shown(" +++ End-of-File encountered +++"));
    EXPECT_EQ(count_element(kC), 2);
}

TEST_F(DataSetReader, EndOfFileTwiceEndsTheDataSet) {
    read("CELL 5\nATOM C1 0.1 0.1 0.1\n");
    EXPECT_EQ(count_of(" +++ End-of-File encountered +++"), 2);
    EXPECT_EQ(count_element(kC), 1);
}

// Empty lines before a title card: one before the first title of the data set, and three
// before every title while the text area is off.
TEST_F(DataSetReader, TitleCardsStandAfterEmptyLines) {
    struct Case {
        int32_t text_area;
        int first_blanks, second_blanks;
    };
    for (const Case c : {Case{1, 1, 0}, Case{0, 4, 3}}) {
        SCOPED_TRACE(c.text_area);
        shell_words.text_area_switch = c.text_area;
        const auto lines = read("CELL 5\nTITL first\nATOM C1 0.1 0.1 0.1\nTITL second\nEND\n");
        std::vector<std::string> expected = {" CELL 5"};
        expected.insert(expected.end(), c.first_blanks, "");
        expected.insert(expected.end(), {" TITL first", " atoms .."});
        expected.insert(expected.end(), c.second_blanks, "");
        expected.insert(expected.end(), {" TITL second", " END"});
        ASSERT_GE(lines.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    }
}

TEST_F(DataSetReader, NoAtomsGivesMessage302AndNoModel) {
    read("CELL 5\nEND\n");
    // Message 302 goes to the text area; the reader returns without its end report.
    EXPECT_FALSE(shown(" +++ End of  Data Processing +++"));
    EXPECT_EQ(atom_table.atom_count, 0);
}

// A connection card's pair codes are read exactly up to the largest the atom-number factor
// allows (atom 39,999 with the largest second number: 8, 9 and 10 digits), whatever single
// precision would have made of them; a code beyond that is a syntax error. The free-format
// card after a layout card is written with a blank first (a line starting "CO" is read in
// fixed columns).
TEST_F(DataSetReader, ConnectionCardPairCodesAreExactUpToTheFactorsLimit) {
    std::string free_atoms, fixed92, fixed96;
    char card[96];
    for (int i = 1; i <= kAtomLimit; ++i) {
        const double x = (i % 200) * 0.5, y = (i / 200 % 200) * 0.5;
        std::snprintf(card, sizeof card, "ATOM C%d %.1f %.1f 0 ## 0.3 3001 90064 0 0\n", i % 9999 + 1, x, y);
        free_atoms += card;
        std::snprintf(card, sizeof card, "ATOM   C%-5d%9.4f%9.4f%9.4f%8.3f%7d%6d%10d\n", i % 10000, x, y, 0.0, 0.3, 3001, 91064, 0);
        fixed92 += card;
        std::snprintf(card, sizeof card, "ATOM   C%-5d%9.4f%9.4f%9.4f%8.3f%7d%7d%10d\n", i % 10000, x, y, 0.0, 0.3, 3001, 91064, 0);
        fixed96 += card;
    }
    const struct {
        const char* layout;  // the layout card and its atom lines, or free-format atoms (factor 1000)
        const char* conn;
        bool syntax_error;
        std::vector<std::pair<int32_t, int32_t>> bonds;
    } cases[] = {
        {"", "CONN 16778001 1011 0.1 39999999 1011 0.1", false, {{16778, 1}, {39999, 999}}},
        {"", "CONN 40000000 1011 0.1\nCONN 1002 1011 0.1", true, {{1, 2}}},
        {"JVRS 92", " CONN 16777217 6004 0.1 -399999999 6004 0.1", false, {{1677, 7217}, {39999, 9999}}},
        {"JVRS 92", " CONN 400000000 6004 0.1\n CONN 10002 6004 0.1", true, {{1, 2}}},
        {"JVRS 96", " CONN 1599999999 6004 0.1 671120001 6004 0.1", false, {{39999, 39999}, {16778, 1}}},
        {"JVRS 96", " CONN -1600000000 6004 0.1\n CONN 40002 6004 0.1", true, {{1, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conn);
        const std::string layout = c.layout;
        const std::string& atoms = layout.empty() ? free_atoms : layout == "JVRS 92" ? fixed92 : fixed96;
        read("CELL 100\n" + (layout.empty() ? "" : layout + "\n") + atoms + c.conn + "\nEND\n");
        ASSERT_EQ(atom_table.atom_count, kAtomLimit);
        const bool error = std::any_of(lines_.begin(), lines_.end(), [](const std::string& l) {
            return l.rfind(" *** Syntax ERROR on line no.", 0) == 0;
        });
        EXPECT_EQ(error, c.syntax_error);
        ASSERT_EQ(bond_table.bond_count, static_cast<int32_t>(c.bonds.size()));
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            const auto& [first, second] = c.bonds[static_cast<std::size_t>(b - 1)];
            EXPECT_EQ(std::abs(bond_table.bond_code[b]), make_bond_code(first, second)) << "bond " << b;
        }
    }
}

TEST_F(DataSetReader, MissingSpaceGroupFileRefusesTheCardAndGoesOn) {
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nSPGR P 21/c\nATOM C2 0.3 0.3 0.3\nEND\n");
    EXPECT_EQ(count_element(kC), 2);
    EXPECT_EQ(reader_state.space_group_flag, 0);
}

// The fixtures are found from any working folder, not only from the one ctest starts the
// test program in.
TEST(ReaderFixtures, FoundFromAnyWorkingFolder) {
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    const std::string text = read_fixture("benzene_p1.dat");
    std::filesystem::current_path(saved);
    EXPECT_EQ(text.rfind("TITL", 0), 0u);
}

}  // namespace
}  // namespace gittron
