// CELLS on its own: wrapping into the box, copies, removal, molecules; the hash-grid
// duplicate test against the plain scan; absurd boxes and coordinates, the atom limit;
// space-group cards whose look-up fails.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/model_card_values.hpp"
#include "structure/atom_flags.hpp"
#include "structure/model_builder.hpp"
#include "structure/packing.hpp"
#include "tests/structure/packing_support.hpp"

namespace gittron {
namespace {

using namespace packing_test;

class PackingCells : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        set_model_output_capture(true);
        card_values.clear();
        for (int k = 1; k <= 6; ++k) card_values.item[k] = k % 2 == 1 ? 0.0f : 1.0f;
        card_values.item[1] = 10.0f;  // cell 10 10 10 for the metric
        card_values.item[2] = card_values.item[3] = 10.0f;
        card_values.item[4] = card_values.item[5] = card_values.item[6] = 90.0f;
        int32_t code = 4;
        PREPA(code);
        box(0, 1, 0, 1, 0, 1);
    }
    void TearDown() override { set_model_output_capture(false); }

    static void box(float x0, float x1, float y0, float y1, float z0, float z1) {
        const float v[6] = {x0, x1, y0, y1, z0, z1};
        card_values.clear();
        for (int k = 1; k <= 6; ++k) card_values.item[k] = v[k - 1];
    }
    // Atoms of one data set; molecule numbers go into the colour codes as the reader does.
    static void atoms(const std::vector<Position>& positions, const std::vector<int>& molecules = {}) {
        int32_t n = 0;
        for (const Position& p : positions) {
            ++n;
            atom_table.element_code[n] = 3;
            atom_table.label_code[n] = 1000000 + n;
            atom_table.colour_code[n] = 1001 + (molecules.empty() ? 1 : molecules[static_cast<std::size_t>(n - 1)]) * 1000000;
            atom_table.flag_word[n] = kDefaultAtomFlags;
            atom_table.radius[n] = 0.7f;
            atom_table.x[n] = static_cast<float>(p[0]);
            atom_table.y[n] = static_cast<float>(p[1]);
            atom_table.z[n] = static_cast<float>(p[2]);
        }
        data_set.first_atom = 1;
        data_set.running_atom_count = data_set.attempted_atom_count = atom_table.atom_count = n;
    }
    static void pack(int32_t argument = 0) { CELLS(argument); }
};

TEST_F(PackingCells, OneCellBox) {
    atoms({{0.5, 0.5, 0.5}});
    pack();
    EXPECT_EQ(atom_table.atom_count, 1);
    atoms({{0, 0, 0}});
    pack();
    ASSERT_EQ(atom_table.atom_count, 8);  // seven copies at the other corners of the cell
    EXPECT_EQ(atom_table.element_code[2], -3);
    EXPECT_EQ(atom_table.x[8] + atom_table.y[8] + atom_table.z[8], 3.0f);
}

TEST_F(PackingCells, WrapsIntoTheBoxOrRemoves) {
    atoms({{1.3, 0.5, 0.5}});
    pack();
    ASSERT_EQ(atom_table.atom_count, 1);
    EXPECT_NEAR(atom_table.x[1], 0.3f, 1e-6f);
    // Far away: the same place, found in one step.
    atoms({{-3000.7, 0.5, 0.5}});
    pack();
    ASSERT_EQ(atom_table.atom_count, 1);
    EXPECT_NEAR(atom_table.x[1], 0.3f, 1e-3f);
    // A box narrower than a cell that misses the atom removes it.
    box(0.2f, 0.4f, 0, 1, 0, 1);
    atoms({{0.5, 0.5, 0.5}, {0.3, 0.5, 0.5}});
    pack();
    ASSERT_EQ(atom_table.atom_count, 1);
    EXPECT_NEAR(atom_table.x[1], 0.3f, 1e-6f);
}

TEST_F(PackingCells, MoleculesMoveAsWholes) {
    // Two runs with the same key form one molecule; its centre (0.975) lies in the box,
    // so nothing moves.
    atoms({{0.9, 0.5, 0.5}, {1.05, 0.5, 0.5}}, {1, 1});
    pack(1);
    ASSERT_EQ(atom_table.atom_count, 2);
    EXPECT_NEAR(atom_table.x[2], 1.05f, 1e-6f);
    // Atom by atom the second one is wrapped.
    atoms({{0.9, 0.5, 0.5}, {1.05, 0.5, 0.5}}, {1, 1});
    pack(0);
    ASSERT_EQ(atom_table.atom_count, 2);
    EXPECT_NEAR(atom_table.x[2], 0.05f, 1e-6f);
    // A molecule whose centre lies outside moves by a whole cell, all atoms alike.
    atoms({{1.2, 0.5, 0.5}, {1.4, 0.5, 0.5}, {0.5, 0.5, 0.5}}, {1, 1, 2});
    pack(1);
    ASSERT_EQ(atom_table.atom_count, 3);
    EXPECT_NEAR(atom_table.x[1], 0.2f, 1e-6f);
    EXPECT_NEAR(atom_table.x[2], 0.4f, 1e-6f);
}

TEST_F(PackingCells, AbsurdInputIsRefusedWithoutPacking) {
    atoms({{16777216.0, 0.5, 0.5}});
    pack();
    EXPECT_EQ(atom_table.atom_count, 1);
    EXPECT_EQ(atom_table.x[1], 16777216.0f);
    atoms({{0.5, 0.5, 0.5}});
    box(-1.0e9f, 1.0e9f, 0, 1, 0, 1);
    pack();
    EXPECT_EQ(atom_table.atom_count, 1);
    const float sane[6] = {0, 1, 0, 1, 0, 1};
    EXPECT_TRUE(packing_input_is_sane(sane));
    const float huge[6] = {-3000, 3000, -3000, 3000, -3000, 3000};
    EXPECT_FALSE(packing_input_is_sane(huge));
}

using PackingCards = PackingReaderTest;

TEST_F(PackingCards, HashGridGivesTheTablesOfThePlainScan) {
    const std::string nacl =
        "CELL 5.64\nATOM NA1 0 0 0\nATOM CL1 0.5 0.5 0.5\nSPGR F m -3 m\nUC\nBOX -1.3 2.2 -0.7 2.9 0 3\nEND 1\n";
    const auto snapshot = [] {
        std::vector<std::string> rows;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            rows.push_back(std::to_string(atom_table.element_code[i]) + " " + std::to_string(atom_table.label_code[i]) +
                           " " + std::to_string(atom_table.x[i]) + " " + std::to_string(atom_table.y[i]) + " " +
                           std::to_string(atom_table.z[i]));
        }
        return rows;
    };
    read(nacl);
    const auto with_grid = snapshot();
    ASSERT_GT(with_grid.size(), 300u);
    packing_work.use_duplicate_grid = 0;
    read(nacl);
    EXPECT_EQ(snapshot(), with_grid);
}

TEST_F(PackingCards, AbsurdBoxesAreSyntaxErrors) {
    const char* cards[] = {
        "BOX -3000 3000 -3000 3000 -3000 3000",  // 10^11 trial positions
        "BOX 0 5000 0 1 0 1",                    // beyond 4096 cells
        "BOX 1e30",
    };
    for (const char* card : cards) {
        SCOPED_TRACE(card);
        read(std::string("CELL 5\nATOM C1 0.1 0.2 0.3\n") + card + "\nEND\n");
        EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
        EXPECT_EQ(atoms_without_corners(), 1);
    }
    // An atom far outside the cells that packing can reach.
    read("CELL 5\nATOM C1 9000.1 0.2 0.3\nBOX 1\nEND\n");
    EXPECT_TRUE(shown(" *** Syntax ERROR on line no.  3 ***"));
}

TEST_F(PackingCards, PackingStopsAtTheAtomLimit) {
    // 20 x 20 x 20 cells of NaCl would be 64,000 atoms: the packing stops as soon as the
    // attempted count passes 39,999 and the data set is rejected.
    read("CELL 5.64\nATOM NA1 0 0 0\nATOM CL1 0.5 0.5 0.5\nSPGR F m -3 m\nBOX 0 19.9 0 19.9 0 19.9\nEND\n");
    EXPECT_TRUE(shown(" ***40000 atoms: (Maximum: 39999) ***"));
    EXPECT_TRUE(shown("      *** Data Set Rejected ***"));
    EXPECT_EQ(atom_table.atom_count, 0);
}

TEST_F(PackingCards, SpaceGroupLookUpFailuresLeaveTheCardLineIntact) {
    // The statement after an unknown symbol is read from the card's own line.
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nSPGR Q 9: ATOM O1 0.3 0.2 0.1\nNP\nEND\n");
    EXPECT_EQ(atoms_without_corners(), 2);
    // The trivial group and an unknown symbol with no packing still build the model.
    for (const char* symbol : {"P 1", "I 9 9"}) {
        SCOPED_TRACE(symbol);
        read(std::string("CELL 5\nATOM C1 0.1 0.2 0.3\nSPGR ") + symbol + "\nNP\nEND\n");
        EXPECT_TRUE(shown("       1 atoms +   8 corners"));
    }
}

TEST_F(PackingCards, MissingSpaceGroupFileRefusesTheCardAndGoesOn) {
    const std::filesystem::path empty = folder_ / "system";
    std::filesystem::create_directories(empty);
    const std::string name = empty.string() + "/";
    directory_table.rows[kSystemFolder].assign(name);
    directory_table.lengths[kSystemFolder] = static_cast<int32_t>(name.size());
    read("CELL 5\nATOM C1 0.1 0.2 0.3\nSPGR P 21/c\nATOM O1 0.3 0.2 0.1\nNP\nEND\n");
    EXPECT_EQ(atoms_without_corners(), 2);
    EXPECT_TRUE(shown(" +++ End of  Data Processing +++"));
}

}  // namespace
}  // namespace gittron
