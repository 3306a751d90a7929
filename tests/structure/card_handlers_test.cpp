// Cards of the data set beyond atoms and symmetry: packing, central atom, range extension,
// matrix, fill, message, molecule and explicit atom values.
#include <cmath>
#include <string>

#include "common/directory_table.hpp"
#include "common/model_flag_words.hpp"
#include "structure/faces.hpp"
#include "dataset_reader_support.hpp"
#include "structure/atom_flags.hpp"
#include "tests/support/headless_session.hpp"

namespace gittron {
namespace {

using testing_support::ReaderTest;
using CardHandlers = ReaderTest;

TEST_F(CardHandlers, ExplicitFlagValues) {
    // Below 1000 the value is the flag bits themselves (never 89,000 + bits with the ionic flag).
    read("CELL 5\nATOM C1 0.1 0.1 0.1 ## 0.5 3001 0 0 0\nATOM C2 0.2 0.2 0.2 ## 0.5 3001 67 0 0\n"
         "ATOM C3 0.3 0.3 0.3 ## 0.5 3001 1064 0 0\nATOM C4 0.4 0.4 0.4 ## 0.5 3001 90067 3 12\nEND\n");
    ASSERT_EQ(atom_table.atom_count, 12);  // and eight corners
    EXPECT_EQ(atom_table.flag_word[1], 90000);
    EXPECT_EQ(atom_table.flag_word[2], 90067);
    EXPECT_EQ(atom_table.flag_word[3], 90064);
    EXPECT_EQ(atom_table.flag_word[4], 90067);
    // The label position word comes from the card's own values: high x 100,000 + low.
    EXPECT_EQ(atom_table.label_position[4], 300012);
}

TEST_F(CardHandlers, PackingCards) {
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nBOX 0.5\nEND\n");
    EXPECT_FLOAT_EQ(packing_words.packing_range[1], -0.5001f);
    EXPECT_FLOAT_EQ(packing_words.packing_range[2], 1.5001f);
    EXPECT_FLOAT_EQ(packing_words.packing_range[6], 1.5001f);
    EXPECT_FALSE(shown(" *** WARNING: large BOX/PACK parameter ***"));
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nBOX 2\nEND\n");
    EXPECT_TRUE(shown(" *** WARNING: large BOX/PACK parameter ***"));
    // Two extents: the third is 0, not a value left from an earlier card.
    read("CELL 5\nATOM C1 0.1 0.1 0.1 0.7\nPACK 0.2 0.3\nEND\n");
    EXPECT_FLOAT_EQ(packing_words.packing_range[5], -0.0001f);
    EXPECT_FLOAT_EQ(packing_words.packing_range[6], 1.0001f);
    EXPECT_EQ(data_set.packing_argument, 1);
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nBOX 1 2 3 4\nBOX 0 1 0 1 1 0\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nBOX 0 1 0 1 1 0\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
    read("CELL 5\nBOX 1\nATOM C1 0.1 0.1 0.1\nEND\n");
    EXPECT_TRUE(shown(" *** card order ERROR caused by line no.   2 ***"));
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nBOX\nPACK\nEND\n");
    EXPECT_TRUE(shown(" *** card order ERROR caused by line no.   4 ***"));
}

TEST_F(CardHandlers, CentralAtomAndRangeExtension) {
    read("CELL 10\nATOM C1 0.1 0.1 0.1\nATOM O2 0.3 0.3 0.3\nEX 1\nCA O2 3\nNP\nEND\n");
    EXPECT_EQ(data_set.central_atom_word, -2);
    EXPECT_FLOAT_EQ(packing_words.sphere_radius_squared, 9.0f);
    EXPECT_FLOAT_EQ(packing_words.widened_sphere_radius_squared, 16.0f);
    EXPECT_NEAR(packing_words.axis_margin[1], 0.1f, 1e-6f);
    read("CELL 10\nATOM C1 0.1 0.1 0.1\nCA N5\nEND\n");
    EXPECT_TRUE(shown(" *** atom code not known ***"));
    EXPECT_EQ(data_set.central_atom_word, 0);
    read("CELL 10\nATOM C1 0.1 0.1 0.1\nCA 5 0.5 0.5 0.5\nNP\nEND\n");
    EXPECT_EQ(data_set.central_atom_word, -1);
    EXPECT_FLOAT_EQ(data_set.centre_point[2], 0.5f);
    read("CELL 10\nATOM C1 0.1 0.1 0.1\nCA 0.5\nCA\nEX\nEX\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  4 ***"));
    EXPECT_TRUE(shown(" *** card order ERROR caused by line no.   6 ***"));
}

TEST_F(CardHandlers, MatrixMessageAndMolecule) {
    read("CELL 10\nATOM C1 0.1 0.2 0.3\nMA 0 1 0 1 0 0 0 0 1\nMOL 1 2 3\nME Hello there: ATOM O1 0.5 0.5 0.5\n"
         "MA 1 2 3\nEND 1\n");
    EXPECT_EQ(data_set.transformation_switch, 1);
    EXPECT_FLOAT_EQ(data_set.transformation_matrix[2], 1.0f);
    EXPECT_TRUE(shown(" Message: Hello there: ATOM O1 0.5 0.5 0.5"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  6 ***"));
    EXPECT_EQ(reader_state.molecule_numbers[3], 3);
    EXPECT_EQ(data_set.symmetry_exclusion_switch, 1);
    EXPECT_EQ(data_set.molecule_number, 2);
    // x and y swapped by the matrix at the end (END 1 keeps the origin).
    EXPECT_NEAR(atom_table.x[1], 2.0f, 1e-4f);
    EXPECT_NEAR(atom_table.y[1], 1.0f, 1e-4f);
}

TEST_F(CardHandlers, FillCardsBuildNoModel) {
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nEND\n");
    const int32_t atoms = atom_table.atom_count;
    read("FS B N 0.2 0.8\nFP 0 0 0.4\nFP 0.5 0.25 0.5 90\nFP 1\nFS X\nEND\n", 90);
    EXPECT_EQ(atom_table.atom_count, atoms);
    EXPECT_FLOAT_EQ(fill_gradient.base_level, 0.4f);
    EXPECT_EQ(fill_gradient.fill_style, -9);
    EXPECT_EQ(fill_gradient.point_count, 1);
    EXPECT_NEAR(fill_gradient.a1[1], 0.5f * 6.28319f, 1e-5f);  // the first point replaces the levels
    EXPECT_NEAR(fill_gradient.a2[1], 0.25f * 6.28319f, 1e-5f);
    EXPECT_NEAR(fill_gradient.a4[1], 0.5f, 1e-4f);
    // The continuation counts its lines on from the data set before it.
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  7 ***"));
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  8 ***"));
}

TEST_F(CardHandlers, TransformationCardInAxisLetters) {
    // New axes b, a, c: x and y change places; the setting matrix is replaced.
    read("CELL 10\nATOM C1 0.1 0.2 0.3\nTR b,a,c\nTR 2x,y,z\nEND 1\n");
    EXPECT_NEAR(atom_table.x[1], 4.0f, 1e-4f);
    EXPECT_NEAR(atom_table.y[1], 1.0f, 1e-4f);
    EXPECT_NEAR(atom_table.z[1], 3.0f, 1e-4f);
}

TEST_F(CardHandlers, TitleAndOptionCards) {
    read("TITL first title line: not a card\nASSM Q\nASSM B C\nCELL 5\nATOM C 3 0.1 0.1 0.1\nEND\n");
    EXPECT_EQ(reader_state.short_title.str(), "first title line: not a card");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  2 ***"));
    EXPECT_EQ(atom_table.label_code[1] % kGroupFactor, 3);
}

// The option letters that the crystal data-set writer writes: P packing keeps molecules
// whole (it is no longer the pause), I ionic radii on, M off (N, the older letter, too).
TEST_F(CardHandlers, OptionLettersOfTheCrystalWriter) {
    read("CELL 5\nASSM P\nASSM I\nATOM C1 0.1 0.1 0.1\nASSM M\nATOM C2 0.3 0.3 0.3\nASSM I\nASSM N\n"
         "ATOM C3 0.6 0.6 0.6\nBOX 0.5\nEND\n");
    EXPECT_EQ(data_set.packing_argument, 1);
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[1], kFlagIonic));
    EXPECT_FALSE(flag_is_set(atom_table.flag_word[2], kFlagIonic));
    EXPECT_FALSE(flag_is_set(atom_table.flag_word[3], kFlagIonic));
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nBOX 0.5\nEND\n");
    EXPECT_EQ(data_set.packing_argument, 0);
}

}  // namespace
}  // namespace gittron

namespace gittron {
namespace {

class SpaceGroupCards : public testing_support::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        testing_support::use_source_system_folder();
    }
};

int32_t carbons() {
    int32_t n = 0;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) n += atom_table.element_code[i] == 3 ? 1 : 0;
    return n;
}

TEST_F(SpaceGroupCards, SymbolLookUpReadsGeneratorCardsBack) {
    read("CELL 5 6 7 90 100 90\nATOM C1 0.1 0.2 0.3\nSPGR P 21/c\nNP\nEND\n");
    EXPECT_EQ(carbons(), 4);
    // The command line for afterwards is queued.
    EXPECT_EQ(command_reader.pending_command.str(), "G U:");
    // The section of the scratch file: the SP line, then what the look-up wrote.
    const std::vector<std::string> scratch = scratch_lines();
    ASSERT_GE(scratch.size(), 2u);
    EXPECT_EQ(scratch[0], ".  1");
    EXPECT_EQ(scratch[1].substr(0, 2), "SP");
    // A second space-group card is a card order error.
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nSPGR P -1\nSPGR P -1\nEND\n");
    EXPECT_TRUE(shown(" *** card order ERROR caused by line no.   4 ***"));
}

TEST_F(SpaceGroupCards, ExplicitOperatorsAndUnknownSymbols) {
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nSPGR SYMOPS\nSYMM -x,-y,-z\nNP\nEND\n");
    EXPECT_EQ(carbons(), 2);
    EXPECT_EQ(reader_state.space_group_flag, -1);
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nSPGR Q 9\nNP\nEND\n");
    EXPECT_EQ(carbons(), 1);  // an unknown symbol: built all the same, without the space group
}

}  // namespace
}  // namespace gittron

namespace gittron {
namespace {

using FaceCards = testing_support::ReaderTest;

TEST_F(FaceCards, ExplicitFaceGroupsAndForms) {
    // Four items give one face only.
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nFA 1 0 0;0 1 0 2 1\nFA 0 0 1 *2\nNP\nEND\n");
    ASSERT_EQ(data_set.face_count, 5);
    EXPECT_EQ(face_list.index(2, 1), -1);
    EXPECT_FLOAT_EQ(face_list.plane_value[1], 1.0f);
    EXPECT_FLOAT_EQ(face_list.plane_value[2], 0.0f);
    EXPECT_FLOAT_EQ(face_list.plane_value[3], 1.5f);
    EXPECT_FLOAT_EQ(face_list.plane_value[4], 0.0f);
    EXPECT_FLOAT_EQ(face_list.plane_value[5], 2.001f);
    // The cube form queues three face groups with the form distance.
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nFA C 2\nNP\nEND\n");
    ASSERT_EQ(data_set.face_count, 6);
    EXPECT_EQ(face_list.index(5, 3), 1);
    EXPECT_FLOAT_EQ(face_list.plane_value[5], 1.5f);
    EXPECT_FLOAT_EQ(face_list.plane_value[6], 0.5f);  // the opposite face takes the form distance too
    read("CELL 5\nATOM C1 0.1 0.1 0.1\nFA Q\nFA 1 0\nFA 1 2 3 4 5 6\nNP\nEND\n");
    for (int line = 3; line <= 5; ++line) {
        EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  " + std::to_string(line) + " ***")) << line;
    }
    std::string many = "CELL 5\nATOM C1 0.1 0.1 0.1\n";
    for (int i = 1; i <= 13; ++i) many += "FA " + std::to_string(i) + " 0 0\n";
    read(many + "END\n");
    EXPECT_TRUE(shown(" *** card order ERROR caused by line no.  15 ***"));
}

}  // namespace
}  // namespace gittron
