// Saving a selection in the atom flags and bond kind flags, the cell-outline selection, and
// the found-atom list's limit.
#include <gtest/gtest.h>

#include "analysis/selection.hpp"
#include "analysis/selection_words.hpp"
#include "common/selection_lists.hpp"
#include "structure/atom_flags.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron {
namespace {

using testing_support::ParameterFixture;

class SavedSelectionTest : public ParameterFixture {};

TEST_F(SavedSelectionTest, SlotsOfAtomFlagsAndBondKindFlags) {
    struct Case {
        int32_t kind_before;
        int code;
        bool bond_selected;
        int32_t kind_after;
    };
    const Case cases[] = {
        {1, 2, true, 3},   {1, 1, true, 2},   {1, 2, false, 1}, {3, -2, true, 1},
        {4, -2, false, 2}, {2, 2, true, 4},   {-1, 2, true, -3}, {-4, 1, false, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind_before << " code " << c.code);
        reset_all_blocks();
        small_model();
        bond_table.kind_flag[1] = c.kind_before;
        mark_atoms({1});
        if (c.bond_selected) mark_bonds({1});
        ABCSAV(c.code);
        EXPECT_EQ(bond_table.kind_flag[1], c.kind_after);
        const int flag = std::abs(c.code) == 1 ? 10 : 14;
        EXPECT_EQ(flag_is_set(atom_table.flag_word[1], flag), c.code > 0);
        EXPECT_FALSE(flag_is_set(atom_table.flag_word[2], flag));
    }
    // Nothing selected: the slot takes the whole model.
    reset_all_blocks();
    small_model();
    ABCSAV(2);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_TRUE(flag_is_set(atom_table.flag_word[i], 14)) << i;
    for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(bond_table.kind_flag[b], 3) << b;
}

TEST_F(SavedSelectionTest, CellOutlineSelection) {
    small_model();
    const int32_t c1 = corner(1, 0, 0, 0), c2 = corner(2, 1, 0, 0);
    const int32_t hidden = corner(3, 0, 1, 0);
    atom_table.colour_code[hidden] = -1001;
    const int32_t edge = bond(c1, c2), hidden_edge = bond(c1, hidden);
    // Nothing selected: the visible corners and their edges become the selection.
    XUNIT();
    EXPECT_EQ(command_reader.hide_mark, 3);
    EXPECT_EQ(atom_table.element_code[c1], -1);
    EXPECT_EQ(atom_table.element_code[c2], -1);
    EXPECT_EQ(atom_table.element_code[hidden], 1);
    EXPECT_LT(bond_table.bond_code[edge], 0);
    EXPECT_GT(bond_table.bond_code[hidden_edge], 0);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_GT(atom_table.element_code[i], 0);
    // With a selection made: the selected corners stay, every other visible atom is unselected.
    reset_all_blocks();
    small_model();
    const int32_t a = corner(1, 0, 0, 0), b = corner(2, 1, 0, 0);
    const int32_t e = bond(a, b), plain = 1;
    mark_atoms({1, 2, a});
    mark_bonds({plain, e});
    XUNIT();
    EXPECT_EQ(command_reader.hide_mark, 3);
    EXPECT_EQ(atom_table.element_code[a], -1);
    EXPECT_EQ(atom_table.element_code[b], 1);
    EXPECT_GT(atom_table.element_code[1], 0);
    EXPECT_GT(bond_table.bond_code[plain], 0);
    EXPECT_LT(bond_table.bond_code[e], 0);
}

// The slot left when every bond was deleted (bond count 1, code 0) is no bond of atom 0.
TEST_F(SavedSelectionTest, TheEmptyBondSlotIsSkipped) {
    small_model();
    bond_table.bond_count = 1;
    for (int32_t b = 1; b <= 4; ++b) bond_table.bond_code[b] = 0;
    region_polygon.count = 3;
    region_polygon.x[1] = 0.0f, region_polygon.y[1] = 0.0f;
    region_polygon.x[2] = 1000.0f, region_polygon.y[2] = 0.0f;
    region_polygon.x[3] = 0.0f, region_polygon.y[3] = 1000.0f;
    decode("C C 5 ZONE = ZONE ZONE");
    EXPECT_EQ(selection_reader.selected_bonds, 0);
    XUNIT();
    ABCSAV(2);
    decode("C C 5 # = #");
    EXPECT_EQ(selection_reader.selected_bonds, 0);
    EXPECT_EQ(bond_table.bond_code[1], 0);
    EXPECT_EQ(bond_table.kind_flag[1], 1);
}

// The found-atom list keeps 499 atoms; its count goes on, and nothing is said.
TEST_F(SavedSelectionTest, FoundAtomListKeeps499) {
    for (int i = 0; i < 600; ++i) atom("C", static_cast<float>(i), 0, 0);
    take_shown_text();
    decode("C C 5 # KEEP");
    EXPECT_EQ(found_atoms.count, 600);
    EXPECT_EQ(found_atoms_stored(), 499);
    EXPECT_EQ(found_atoms.atoms[499], 499);
    EXPECT_EQ(found_atoms.atoms[500], 0);
    const auto shown = shown_lines();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Too many atoms !!"), 0) << testing::PrintToString(shown);
}

}  // namespace
}  // namespace gittron
