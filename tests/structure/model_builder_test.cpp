/*
 * Feeds the model builder cards as a data-set reader would and checks the model it leaves in the
 * global tables. A data set is opened by begin, filled through card_values and PREPA, and closed
 * by code 5, or -5 when it was appended. Results are then read from atom_table, bond_table and
 * data_set, and the messages from the captured lines. Some tests go straight to PREHR, GETLAT or
 * AUTBND and set the fields those steps read by hand. Card items, atoms and bonds are all numbered
 * from 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/element_table.hpp"
#include "common/model_card_values.hpp"
#include "common/model_dataset.hpp"
#include "common/parameter_block.hpp"
#include "structure/atom_flags.hpp"
#include "structure/bond_search.hpp"
#include "structure/model_builder.hpp"
#include "structure/model_messages.hpp"

namespace gittron {
namespace {

// Element codes as the atom cards carry them in item 1. Code 1, written out in the tests, marks a
// corner of the unit cell.
constexpr int32_t kC = 3, kNa = 114, kCl = 1203;

// Drives the builder as the data-set reader does.
class ModelBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        // The blocks are global, so without this a test would start from the atoms, switches and
        // card values of the one before.
        reset_all_blocks();
        set_model_output_capture(true);
    }
    void TearDown() override { set_model_output_capture(false); }

    // Opens a data set. Appending carries the counts on, so with 9 atoms in the model first_atom
    // becomes 10, and the corner and edge counts stay as they are. A fresh start sets them all to
    // zero. The fields must be in place before model_begin_data_set is called.
    static void begin(bool append = false) {
        if (append) {
            data_set.running_atom_count = atom_table.atom_count;
            data_set.running_bond_count = bond_table.bond_count;
            data_set.attempted_atom_count = atom_table.atom_count;
            data_set.attempted_bond_count = bond_table.bond_count;
            data_set.first_atom = atom_table.atom_count + 1;
        } else {
            data_set.first_atom = 1;
            data_set.running_atom_count = data_set.running_bond_count = 0;
            data_set.attempted_atom_count = data_set.attempted_bond_count = 0;
            data_set.corner_state = data_set.corner_count = data_set.edge_count = 0;
        }
        // Bond cards pack two atom numbers as first * factor + second: with 1000, the value 10014
        // means atoms 10 and 14.
        data_set.atom_number_factor = 1000;
        data_set.molecule_number = 1;
        model_begin_data_set();
    }
    // The codes the tests send by name: 1 atom, 2 symmetry operation, 4 cell, 8 bonds, 5 end of a
    // fresh data set and -5 end of an appended one.
    static void call(int32_t code) {
        int32_t c = code;
        PREPA(c);
    }
    static void cell(float a, float b, float c, float alpha, float beta, float gamma) {
        card_values.clear();
        const float values[6] = {a, b, c, alpha, beta, gamma};
        for (int k = 1; k <= 6; ++k) card_values.item[k] = values[k - 1];
        call(4);
    }
    static void atom(int32_t element, int32_t label, float x, float y, float z) {
        card_values.clear();
        // The added 0.1 keeps the integer part right when the float is cut to an integer: 3.1
        // still gives 3.
        card_values.item[1] = static_cast<float>(element) + 0.1f;
        card_values.item[2] = static_cast<float>(label);
        card_values.item[3] = x;
        card_values.item[4] = y;
        card_values.item[5] = z;
        // Both counts rise before the card is passed on, and the tests look for a stored atom at
        // running_atom_count afterwards. The attempted count goes on past the table's limit, which
        // lets the report name the full number.
        ++data_set.running_atom_count;
        ++data_set.attempted_atom_count;
        call(1);
    }
    // An atom line with explicit radius, colour, flag and label position halves.
    static void explicit_atom(int32_t element, int32_t label, float x, float y, float z, float radius, float colour,
                              float flags, float high = 0, float low = 0) {
        card_values.clear();
        // Items 6 to 12 are filled too, which atom() leaves cleared, so the builder takes radius,
        // colour and flags from the card instead of its defaults.
        const float values[12] = {static_cast<float>(element), static_cast<float>(label), x, y, z, radius,
                                  colour, flags, high, low, 0, 2727.234f};
        for (int k = 1; k <= 12; ++k) card_values.item[k] = values[k - 1];
        ++data_set.running_atom_count;
        ++data_set.attempted_atom_count;
        call(1);
    }
    // Takes twelve numbers, three rows of three rotation terms and a translation, so the
    // translations land in items 4, 8 and 12.
    static void symmetry(std::initializer_list<float> op) {
        card_values.clear();
        int k = 1;
        for (float v : op) card_values.item[k++] = v;
        call(2);
    }
    // One card holds up to two bonds; a second pair left at 0 stands for no bond.
    static void bond_card(float pair1, float style1, float radius1, float pair2 = 0, float style2 = 0,
                          float radius2 = 0) {
        card_values.clear();
        const float values[6] = {pair1, style1, radius1, pair2, style2, radius2};
        for (int k = 1; k <= 6; ++k) card_values.item[k] = values[k - 1];
        call(8);
    }
    static std::vector<std::pair<int32_t, int32_t>> bonds() {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            pairs.emplace_back(bond_first_atom(bond_table.bond_code[b]), bond_second_atom(bond_table.bond_code[b]));
        }
        return pairs;
    }
    static int32_t corners() {
        int32_t n = 0;
        for (int32_t a = 1; a <= atom_table.atom_count; ++a) n += atom_table.element_code[a] == 1 ? 1 : 0;
        return n;
    }
};

TEST_F(ModelBuilder, CellMetric) {
    cell(10, 10, 10, 90, 90, 90);
    EXPECT_NEAR(data_set.cell.volume_factor, 1.0f, 1e-6f);
    EXPECT_NEAR(data_set.cell.a_star, 0.1f, 1e-6f);
    cell(4, 4, 6, 90, 90, 120);
    EXPECT_NEAR(data_set.cell.volume_factor, std::sin(2.0943951f), 1e-6f);
    EXPECT_NEAR(data_set.cell.cos_gamma, -0.5f, 1e-6f);
    // a * b * cos(gamma) = 4 * 4 * -0.5 = -8.
    EXPECT_NEAR(data_set.cell.ab_cos_gamma, -8.0f, 1e-5f);
    // The end of the data set converts with the cell-to-Cartesian matrix.
    begin();
    cell(10, 10, 10, 90, 90, 90);
    // Without this switch the end of the data set would move the mean atom to the origin, and the
    // converted 0.1 * 10 = 1 could not be seen.
    data_set.keep_origin_switch = 1;
    atom(kC, 1, 0.1f, 0.2f, 0.3f);
    call(5);
    EXPECT_NEAR(atom_table.x[1], 1.0f, 1e-5f);
    EXPECT_NEAR(atom_table.y[1], 2.0f, 1e-5f);
    EXPECT_NEAR(atom_table.z[1], 3.0f, 1e-5f);
    // The end call leaves the conversion matrix in the card items, in rows of four, so items 1, 6
    // and 11 are its diagonal, here the cell edge of 10.
    EXPECT_FLOAT_EQ(card_values.item[1], 10.0f);
    EXPECT_NEAR(card_values.item[6], 10.0f, 1e-5f);
    EXPECT_NEAR(card_values.item[11], 10.0f, 1e-5f);
}

TEST_F(ModelBuilder, AtomDefaultsAndExplicitValues) {
    begin();
    cell(10, 10, 10, 90, 90, 90);
    data_set.molecule_number = 3;
    atom(kC, 5, 0.1f, 0.1f, 0.1f);
    EXPECT_EQ(atom_table.flag_word[1], 90067);
    EXPECT_FLOAT_EQ(atom_table.radius[1], 1.6f);
    // Molecule number times 1000000 plus the colour: 3 * 1000000 + 1026.
    EXPECT_EQ(atom_table.colour_code[1], 3001026);
    EXPECT_EQ(atom_table.label_code[1], 5);
    data_set.ionic_switch = 1;
    // The group goes into the millions of the label code, 2147 * 1000000 + 7 = 2147000007. That is
    // close to the int32_t maximum of 2147483647, so group 2148 would not fit.
    data_set.current_group = 2147;
    atom(kNa, 7, 0.3f, 0.1f, 0.1f);
    EXPECT_EQ(atom_table.flag_word[2], 90195);
    EXPECT_FLOAT_EQ(atom_table.radius[2], 1.0f);
    EXPECT_EQ(atom_table.label_code[2], 2147000007);
    data_set.ionic_switch = 0;
    data_set.current_group = 0;
    struct Case {
        float colour, flags;
        int32_t colour_code, flag_word;
    };
    // Colours are not rounded to the nearest: 3.7 drops to 3 while 4.8 goes up to 5, and -4.8 goes
    // to -5. For flags the base of 1000 is replaced by 90000 and the sign is kept, so 1064 becomes
    // 90064 and -1064 becomes -90064. A word already based on 90000 stays as it is.
    const Case cases[] = {
        {3.7f, 1000, 3, 90000}, {4.8f, 1064, 5, 90064}, {-4.8f, 90067, -5, 90067},
        {1, 0, 1, 90000},       {1, 3, 1, 90003},       {1, -1064, 1, -90064},
    };
    for (const Case& c : cases) {
        explicit_atom(kC, 9, 0.5f, 0.5f, 0.5f, 0.7f, c.colour, c.flags, 3, 12345);
        const int32_t n = data_set.running_atom_count;
        EXPECT_EQ(atom_table.colour_code[n], c.colour_code) << c.colour;
        EXPECT_EQ(atom_table.flag_word[n], c.flag_word) << c.flags;
        EXPECT_FLOAT_EQ(atom_table.radius[n], 0.7f);
        // The two halves join as 3 * 100000 + 12345.
        EXPECT_EQ(atom_table.label_position[n], 312345);
        EXPECT_FLOAT_EQ(atom_table.tolerance_factor[n], 0.4225f);  // looked up, never stale
    }
    // Card layouts before 96 clear the marker flags of explicit lines.
    data_set.layout_version = 92;
    // 4136 less the base of 1000 leaves 2048 + 1024 + 64; with the two marker flags cleared, 64
    // remains on the base of 90000.
    explicit_atom(kC, 9, 0.5f, 0.5f, 0.5f, 0.7f, 1, 1000 + 1024 + 2048 + 64);
    EXPECT_EQ(atom_table.flag_word[data_set.running_atom_count], 90064);
}

TEST_F(ModelBuilder, FreshDataSetGetsEightCornersAndItsReport) {
    begin();
    cell(5, 5, 5, 90, 90, 90);
    atom(kC, 1, 0.5f, 0.5f, 0.5f);
    atom(kC, 2, 0.5f, 0.5f, 0.8f);
    call(5);
    EXPECT_EQ(atom_table.atom_count, 10);
    EXPECT_EQ(corners(), 8);
    EXPECT_EQ(data_set.corner_count, 8);
    // Twelve cell edges and one real bond: the two carbons are 0.3 * 5 = 1.5 apart.
    EXPECT_EQ(bond_table.bond_count, 13);
    EXPECT_EQ(data_set.edge_count, 12);
    EXPECT_EQ(data_set.corner_state, 1);
    EXPECT_EQ(data_set.first_atom, 11);
    EXPECT_EQ(take_model_lines(), (std::vector<std::string>{" +++   8 u.c. corners added  +++ ", "",
                                                            "       2 atoms +   8 corners",
                                                            "       1 bonds +  12  edges"}));
    // Reduced radii and colours without the molecule number; the mean atom at the origin.
    EXPECT_FLOAT_EQ(atom_table.radius[1], 1.6f / 5.0f);
    EXPECT_EQ(atom_table.colour_code[1], 1026);
    // The atoms lie at z = 2.5 and 4.0, so their mean of 3.25 is taken off and they end at -0.75
    // and 0.75. The corners have no part in this mean, or the sum would not be zero.
    EXPECT_NEAR(atom_table.z[1] + atom_table.z[2], 0.0f, 1e-5f);
    EXPECT_NEAR(atom_table.x[1], 0.0f, 1e-5f);
    EXPECT_NEAR(atom_table.x[6], -2.5f, 1e-5f);  // corner 4, the origin, moved with the atoms
}

TEST_F(ModelBuilder, MissingMarkerCornersAreAdded) {
    begin();
    cell(5, 5, 5, 90, 90, 90);
    // Cards for corners 2 and 3 are given, so just 1 and 4 are missing. They are appended behind
    // the carbon at positions 4 and 5, each with its own message, and the cell is not filled up to
    // eight corners.
    atom(1, 2, 0, 1, 0);
    atom(1, 3, 0, 0, 1);
    atom(kC, 1, 0.5f, 0.5f, 0.5f);
    call(5);
    EXPECT_EQ(corners(), 4);
    const std::vector<std::string> lines = take_model_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], " +++   1 u.c. corners added  +++ ");
    EXPECT_EQ(lines[1], " +++   1 u.c. corners added  +++ ");
    EXPECT_EQ(atom_table.label_code[4], 1);
    EXPECT_EQ(atom_table.label_code[5], 4);
}

TEST_F(ModelBuilder, HexagonalCellHasTwelveEdges) {
    begin();
    // With a = b = 4 and gamma = 120 degrees the short diagonal of the base is also 4 long.
    // Picking edges by length alone would count the diagonals of the bottom and top faces too and
    // give 14.
    cell(4, 4, 6, 90, 90, 120);
    atom(kC, 1, 0.5f, 0.5f, 0.5f);
    call(5);
    EXPECT_EQ(data_set.edge_count, 12);
}

TEST_F(ModelBuilder, SymmetryCopiesSkipDuplicates) {
    begin();
    cell(10, 10, 10, 90, 90, 90);
    atom(kNa, 1, 0, 0, 0);
    atom(kCl, 1, 0.1f, 0.2f, 0.3f);
    symmetry({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0});  // the inversion maps Na onto itself
    EXPECT_EQ(atom_table.atom_count, 3);
    // A negative element code marks an atom made by symmetry until the end of the data set, where
    // the sign is dropped again.
    EXPECT_EQ(atom_table.element_code[3], -kCl);
    EXPECT_FLOAT_EQ(atom_table.x[3], -0.1f);
    EXPECT_FALSE(flag_is_set(atom_table.flag_word[3], kFlagGiven));
    symmetry({1, 0, 0, 0.5f, 0, 1, 0, 0.5f, 0, 0, 1, 0});  // copies are not copied again
    EXPECT_EQ(atom_table.atom_count, 5);
    // Two given atoms, one copy from the inversion and two from the translation. The image of Na
    // that fell on itself is not counted as an attempt.
    EXPECT_EQ(data_set.attempted_atom_count, 5);
    call(5);
    EXPECT_EQ(atom_table.element_code[3], kCl);
}

TEST_F(ModelBuilder, DuplicateTestsWithAndWithoutTheGrid) {
    // Image tests as packing makes them, once through the open grid and once plainly.
    std::vector<int32_t> first_run;
    // The plain search runs first and its list is the reference for the grid; begin puts the
    // counts back so both runs start from the same two atoms.
    for (int open = 0; open <= 1; ++open) {
        begin();
        cell(10, 10, 10, 90, 90, 90);
        atom(kNa, 1, 0, 0, 0);
        atom(kCl, 1, 0.5f, 0, 0);
        if (open != 0) open_duplicate_grid();
        std::vector<int32_t> added;
        for (int32_t t = 0; t < 40; ++t) {
            // Even t takes Na and odd t takes Cl, so t % 4 of 0 and 1 puts an image on or next to
            // its own atom, while 2 and 3 move it to x = 1.0 and 1.5. The y offsets of 0.0004 and
            // 0.0008 are 0.004 and 0.008 in a cell of 10, near misses that both searches must
            // judge alike.
            data_set.current_atom = 1 + t % 2;
            data_set.pass_end_atom = t % 5 == 0 ? -data_set.running_atom_count : data_set.running_atom_count;
            data_set.generated_position[1] = 0.5f * static_cast<float>(t % 4);
            data_set.generated_position[2] = 0.0004f * static_cast<float>(t % 3);
            data_set.generated_position[3] = 0;
            // Mode 4 just tests the generated position and sets not_added_flag; mode 3 then adds
            // the atom. Later turns therefore search a longer list.
            int32_t mode = 4;
            PREHR(mode);
            if (data_set.not_added_flag == 0) {
                mode = 3;
                PREHR(mode);
                added.push_back(t);
            }
        }
        if (open != 0) close_duplicate_grid();
        if (open == 0) {
            first_run = added;
            EXPECT_GT(added.size(), 2u);
        } else {
            EXPECT_EQ(added, first_run);
        }
    }
}

// A removed block moves every word of the atoms after it down, as copying them atom by atom
// does (the oracle), and their label placements become automatic; the atoms beyond the new
// end keep their words. Blocks of one and of several atoms, runs shorter and longer than the
// pieces the words are moved in.
TEST_F(ModelBuilder, RemovedBlockMovesTheAtomsAfterItDown) {
    // Each array gets its own multiplier, so a word taken from the wrong array or the wrong atom
    // shows up. No label position is zero, which makes the reset to automatic visible.
    const auto fill = [] {
        for (int32_t a = 1; a <= 400; ++a) {
            atom_table.element_code[a] = a * 7;
            atom_table.label_code[a] = a * 11;
            atom_table.colour_code[a] = a * 13;
            atom_table.flag_word[a] = 90000 + a;
            atom_table.label_position[a] = a * 17;
            atom_table.radius[a] = 0.5f * static_cast<float>(a);
            atom_table.x[a] = 1.25f * static_cast<float>(a);
            atom_table.y[a] = -0.75f * static_cast<float>(a);
            atom_table.z[a] = 0.125f * static_cast<float>(a);
            atom_table.tolerance_factor[a] = 0.01f * static_cast<float>(a);
            atom_table.element_radius[a] = -0.02f * static_cast<float>(a);
        }
    };
    // In the last two cases no atom follows the block: {10, 2, 11} ends with the list, and {9, 5,
    // 12} reaches past atom 12. Nothing moves there, yet the count still falls by the full block,
    // to 9 and to 7.
    const struct {
        int32_t first, count, running;
    } cases[] = {{3, 1, 10}, {1, 1, 400}, {5, 3, 300}, {70, 64, 400}, {10, 2, 11}, {9, 5, 12}};
    for (const auto& c : cases) {
        fill();
        const auto copy = std::make_unique<AtomTable>(atom_table);  // the table is large for the stack
        AtomTable& expected = *copy;
        // Copying upwards is safe for overlapping ranges, since atom a + count is read before its
        // own slot is written.
        for (int32_t a = c.first; a <= c.running - c.count; ++a) {
            expected.copy_atom(a, a + c.count);
            expected.label_position[a] = 0;
        }
        data_set.running_atom_count = c.running;
        data_set.attempted_atom_count = c.running;
        data_set.removal_first = c.first;
        // Mode 6 takes the block from removal_first and removal_count, so both must be set before
        // the call.
        data_set.removal_count = c.count;
        int32_t mode = 6;
        PREHR(mode);
        EXPECT_EQ(data_set.running_atom_count, c.running - c.count);
        for (int32_t a = 1; a <= 400; ++a) {
            SCOPED_TRACE(testing::Message() << "block " << c.first << "+" << c.count << " of " << c.running << ", atom " << a);
            ASSERT_EQ(atom_table.element_code[a], expected.element_code[a]);
            ASSERT_EQ(atom_table.label_code[a], expected.label_code[a]);
            ASSERT_EQ(atom_table.colour_code[a], expected.colour_code[a]);
            ASSERT_EQ(atom_table.flag_word[a], expected.flag_word[a]);
            ASSERT_EQ(atom_table.label_position[a], expected.label_position[a]);
            ASSERT_EQ(atom_table.radius[a], expected.radius[a]);
            ASSERT_EQ(atom_table.x[a], expected.x[a]);
            ASSERT_EQ(atom_table.y[a], expected.y[a]);
            ASSERT_EQ(atom_table.z[a], expected.z[a]);
            ASSERT_EQ(atom_table.tolerance_factor[a], expected.tolerance_factor[a]);
            ASSERT_EQ(atom_table.element_radius[a], expected.element_radius[a]);
        }
    }
}

TEST_F(ModelBuilder, AppendedCornerCardsAreDroppedAndBondNumbersFollow) {
    begin();
    cell(5, 5, 5, 90, 90, 90);
    atom(kC, 1, 0.5f, 0.5f, 0.5f);
    call(5);
    ASSERT_EQ(atom_table.atom_count, 9);
    const int32_t bonds_before = bond_table.bond_count;
    // A data set written from a model with corners: 8 corner cards, two atoms, a corner card
    // with serial 10, two corner cards again, one atom, and bonds in the file's numbering.
    begin(true);
    // Corner cards 1 to 8 are dropped by their serial, not by their place: these all sit at the
    // origin. Serial 10 further down is outside that range and is kept as an atom.
    for (int k = 1; k <= 8; ++k) atom(1, k, 0, 0, 0);
    atom(kC, 2, 0.1f, 0.1f, 0.1f);
    atom(kC, 3, 0.2f, 0.1f, 0.1f);
    atom(1, 10, 0.5f, 0.5f, 0.5f);
    atom(1, 1, 0, 0, 0);
    atom(1, 2, 0, 0, 0);
    atom(kC, 4, 0.3f, 0.1f, 0.1f);
    EXPECT_EQ(atom_table.atom_count, 13);  // 9 + two atoms + the serial-10 corner + one atom
    // File atoms 9, 10 and 14 are the three carbons. The dropped cards 1 to 8, 12 and 13 leave no
    // atom, so with 9 atoms already in the model they become 10, 11 and 13.
    bond_card(9010, 6004, 0.1f, 10014, 6004, 0.1f);  // 9-10 and 10-14 in the file's numbering
    bond_card(1002, -4011, 0.005f);                  // an edge of corners that exist: skipped
    call(-5);
    EXPECT_EQ(bond_table.bond_count, bonds_before + 2);
    EXPECT_EQ(bond_table.bond_code[bonds_before + 1], make_bond_code(10, 11));
    EXPECT_EQ(bond_table.bond_code[bonds_before + 2], make_bond_code(11, 13));
}

TEST_F(ModelBuilder, ManyRunsOfDroppedCornersAllCount) {
    begin();
    cell(5, 5, 5, 90, 90, 90);
    atom(kC, 1, 0.5f, 0.5f, 0.5f);
    call(5);
    // Seven runs of one dropped corner card, each followed by an atom: file atoms 2, 4, ... 14.
    begin(true);
    for (int run = 1; run <= 7; ++run) {
        atom(1, 4, 0, 0, 0);
        atom(kC, run, 0.1f * static_cast<float>(run), 0.1f, 0.1f);
    }
    EXPECT_EQ(atom_table.atom_count, 9 + 7);
    // In run k the carbon is file atom 2k, with k corner cards dropped before it, so it becomes
    // model atom 9 + k. A lost run would shift the numbers of the later atoms.
    bond_card(12014, 6004, 0.1f);  // file atoms 12 and 14: the sixth and seventh atoms
    call(-5);
    EXPECT_EQ(bond_table.bond_code[bond_table.bond_count], make_bond_code(9 + 6, 9 + 7));
}

TEST_F(ModelBuilder, BondCardsCountAgainstTheCapacity) {
    begin();
    for (int i = 0; i < 300; ++i) atom(kC, i + 1, static_cast<float>(i), 0, 0);
    // 300 atoms allow 44850 pairs, enough for the 40100 bonds wanted here.
    data_set.atom_number_factor = 40000;
    int32_t stored = 0;
    for (int32_t a = 1; a <= 300 && stored < 40100; ++a) {
        for (int32_t b = a + 1; b <= 300 && stored < 40100; ++b) {
            const int64_t p = static_cast<int64_t>(a) * 40000 + b;
            card_values.clear();
            // The packed pair is split over two items, the last five digits in item 1 and the
            // hundred thousands in item 7. Atoms 3 and 4 give 120004, stored as 20004 and 1.234.
            card_values.item[1] = static_cast<float>(p % 100000);
            card_values.item[7] = static_cast<float>(p / 100000) + 0.234f;
            card_values.item[2] = 6004.234f;
            card_values.item[3] = 0.1f;
            call(8);
            ++stored;
        }
    }
    call(5);
    // Bonds share the limit of the atom table. Cards beyond it are counted but not stored, and the
    // message gives the attempted number.
    EXPECT_EQ(bond_table.bond_count, kAtomLimit);
    EXPECT_EQ(data_set.attempted_bond_count, 40100);
    EXPECT_EQ(bond_table.bond_code[kAtomLimit] != 0, true);
    const std::vector<std::string> lines = take_model_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], " ***40100 bonds: (Maximum: 39999) ***");
}

TEST_F(ModelBuilder, TooManyAtomsRejectOnlyTheDataSetBeingRead) {
    begin();
    cell(10, 10, 10, 90, 90, 90);
    atom(kC, 1, 0.1f, 0.1f, 0.1f);
    atom(kC, 2, 0.2f, 0.1f, 0.1f);
    call(5);
    const int32_t atoms = atom_table.atom_count, bonds = bond_table.bond_count;
    const float x1 = atom_table.x[1];
    // Takes away the report of the first data set, so that the last check sees just the lines of
    // the rejection.
    take_model_lines();
    begin(true);
    // The last turn offers atom 40000 to a table of 39999: the attempted count rises and the
    // stored count stays. The equal positions do not matter, since atom cards are not tested for
    // duplicates.
    for (int32_t n = atoms + 1; n <= kAtomLimit + 1; ++n) atom(kC, 1, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(atom_table.atom_count, kAtomLimit);
    EXPECT_EQ(data_set.attempted_atom_count, kAtomLimit + 1);
    call(-5);
    // Rejection goes back to the counts from before the append, and the old atoms keep their
    // converted coordinates.
    EXPECT_EQ(atom_table.atom_count, atoms);
    EXPECT_EQ(bond_table.bond_count, bonds);
    EXPECT_FLOAT_EQ(atom_table.x[1], x1);
    EXPECT_EQ(data_set.first_atom, atoms + 1);
    EXPECT_EQ(take_model_lines(), (std::vector<std::string>{"", " ***40000 atoms: (Maximum: 39999) ***",
                                                            "      *** Data Set Rejected ***"}));
    // A stopped fresh data set leaves an empty model, never fractional atoms.
    begin();
    atom(kC, 1, 0.1f, 0.1f, 0.1f);
    // A status other than 0 stops the data set. A fresh one has no earlier model to go back to, so
    // nothing is left of it.
    control_block.status = 1;
    call(5);
    EXPECT_EQ(atom_table.atom_count, 0);
    EXPECT_EQ(bond_table.bond_count, 0);
    EXPECT_EQ(data_set.corner_count, 0);
}

TEST_F(ModelBuilder, LatticeCodeFromCentringTranslations) {
    const auto centring = [](float t1, float t2, float t3) {
        card_values.clear();
        card_values.item[1] = card_values.item[6] = card_values.item[11] = 1;
        card_values.item[4] = t1;
        card_values.item[8] = t2;
        card_values.item[12] = t3;
        GETLAT();
        return data_set.lattice_code;
    };
    EXPECT_EQ(centring(0.5f, 0.5f, 0.5f), 2);
    // Put back to 1 so that a code found by an earlier call cannot pass for the result of the next
    // one.
    data_set.lattice_code = 1;
    EXPECT_EQ(centring(0, 0.5f, 0.5f), 5);
    EXPECT_EQ(centring(0.5f, 0, 0.5f), 4);
    data_set.lattice_code = 1;
    EXPECT_EQ(centring(0.6667f, 0.3333f, 0.3333f), 3);
    EXPECT_EQ(centring(0.6667f, 0.3333f, 0.6667f), 9);
    data_set.lattice_code = 1;
    EXPECT_EQ(centring(0.25f, 0, 0), 1);
    card_values.item[2] = 1;  // not a pure translation
    card_values.item[4] = 0.5f;
    GETLAT();
    EXPECT_EQ(data_set.lattice_code, 1);
}

TEST_F(ModelBuilder, KeepOriginAndBondsGiven) {
    begin();
    cell(10, 10, 10, 90, 90, 90);
    data_set.keep_origin_switch = 1;
    atom(kC, 1, 0.1f, 0.1f, 0.1f);
    call(5);
    EXPECT_NEAR(atom_table.x[1], 1.0f, 1e-5f);
    // A finished model (last card a bond card): no corners, conversion, search or centring.
    begin();
    explicit_atom(kC, 1, 1.0f, 1.0f, 1.0f, 0.3f, 1026, 90067);
    explicit_atom(kC, 2, 2.5f, 1.0f, 1.0f, 0.3f, 1026, 90067);
    // Being the last card before the end, this makes the builder take the model as finished, so x
    // = 2.5 stays as given.
    bond_card(1002, 6004, 0.068f);
    call(5);
    EXPECT_EQ(atom_table.atom_count, 2);
    EXPECT_FLOAT_EQ(atom_table.x[2], 2.5f);
    EXPECT_EQ(bonds(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    // Explicit atoms found by the search use looked-up tolerance factors.
    begin();
    cell(10, 10, 10, 90, 90, 90);
    // Zeroes the slots the new atoms will use. A search relying on what was left there would miss
    // the bond between atoms 0.15 * 10 = 1.5 apart.
    for (int32_t n = 1; n <= 10; ++n) atom_table.tolerance_factor[n] = 0.0f;
    explicit_atom(kC, 1, 0.1f, 0.1f, 0.1f, 1.6f, 1026, 90067);
    explicit_atom(kC, 2, 0.25f, 0.1f, 0.1f, 1.6f, 1026, 90067);
    call(5);
    EXPECT_EQ(bond_table.bond_count - data_set.edge_count, 1);
}

TEST_F(ModelBuilder, ArbitraryCardValuesLeaveAUsableModel) {
    // Random codes and values, also non-finite and huge ones: no fault, counts in range.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> code(-9, 9);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    const float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 2727.234f, 3e9f, -2.2e9f, 40000.5f, 1.0f};
    for (int round = 0; round < 12; ++round) {
        begin(round % 3 == 2);
        cell(5, 6, 7, 80, 95, 110);
        for (int card = 0; card < 60; ++card) {
            card_values.clear();
            for (int k = 1; k <= 24; ++k) {
                // About one item in ten is an odd value. Item 1 is spread to -1200 to 1200 so that
                // it also hits real element codes.
                card_values.item[k] = pick(rng) == 0 ? odd[pick(rng)] : value(rng) * (k == 1 ? 400.0f : 1.0f);
            }
            int32_t c = code(rng);
            // Cell and end codes are left to the test itself, so each round keeps one valid cell
            // and one end.
            if (std::abs(c) == 5 || std::abs(c) == 4) c = 1;
            if (std::abs(c) == 2 && atom_table.atom_count > 1000) c = 1;  // keeps the test short
            // Codes handled as atom cards need their counts raised first, as atom() does.
            if (std::abs(c) <= 1 || std::abs(c) == 9) {
                ++data_set.running_atom_count;
                ++data_set.attempted_atom_count;
            }
            PREPA(c);
            ASSERT_GE(atom_table.atom_count, 0);
            ASSERT_LE(atom_table.atom_count, kAtomLimit);
        }
        // A status set by one of the random cards would reject the data set, and the end would not
        // go through its full work.
        control_block.status = 0;
        call(round % 3 == 2 ? -5 : 5);
        EXPECT_LE(bond_table.bond_count, kAtomLimit);
        EXPECT_EQ(data_set.first_atom, atom_table.atom_count + 1);
        take_model_lines();
    }
    int32_t argument = 0;
    // Runs the bond search once more on whatever model the last round left.
    AUTBND(argument);
    EXPECT_LE(bond_table.bond_count, kAtomLimit);
}

}  // namespace
}  // namespace gittron
