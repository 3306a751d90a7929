// The distance search of the bond command ("A B set = set p"): the grid search and the plain
// scan give the same bonds in the same order, the same copies, flags and messages, on a random
// 39,999-atom model (also with a nearly full bond table and a full atom table) and on packed
// NaCl; and the search's own rules on small models.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/selection.hpp"
#include "analysis/selection_words.hpp"
#include "structure/atom_flags.hpp"
#include "structure/dataset_reader.hpp"
#include "tests/analysis/parameter_fixture.hpp"
#include "tests/support/random_model.hpp"

namespace gittron {
namespace {

using testing_support::ParameterFixture;
using testing_support::SessionFixture;

// What a search leaves behind.
struct Outcome {
    std::unique_ptr<AtomTable> atoms = std::make_unique<AtomTable>();
    std::unique_ptr<BondTable> bonds = std::make_unique<BondTable>();
    std::vector<std::string> shown;
    int32_t selected_bonds = 0;
};

class DistanceSearchTest : public SessionFixture {
protected:
    // Reads a data set with the data-set reader (into the model).
    void read_data_set(const std::string& text) {
        write("input.dat", text);
        open_unit(control_block.work_data_set_unit, path("input.dat").string(), OpenMode::old_file);
        control_block.card_input_unit = control_block.work_data_set_unit;
        int32_t code = 0;
        READPD(code);
    }
    void keep_model() {
        *model_atoms_ = atom_table;
        *model_bonds_ = bond_table;
    }
    // Runs the bond command's selection on the kept model, by the grid or the plain scan.
    Outcome search(const std::string& line, bool plain) {
        atom_table = *model_atoms_;
        bond_table = *model_bonds_;
        distance_search_switch.plain_scan = plain ? 1 : 0;
        take_shown_text();
        command_reader.command_letters[1] = 1;
        command_reader.command_letters[2] = 2;
        decode(line);
        Outcome o;
        *o.atoms = atom_table;
        *o.bonds = bond_table;
        o.shown = shown_lines();
        o.selected_bonds = selection_reader.selected_bonds;
        distance_search_switch.plain_scan = 0;
        return o;
    }
    // Grid and plain scan agree; returns the number of new bonds.
    int32_t expect_same_search(const std::string& line) {
        SCOPED_TRACE(line);
        const Outcome grid = search(line, false);
        const Outcome plain = search(line, true);
        EXPECT_EQ(grid.shown, plain.shown);
        EXPECT_EQ(grid.selected_bonds, plain.selected_bonds);
        EXPECT_EQ(grid.atoms->atom_count, plain.atoms->atom_count);
        EXPECT_EQ(grid.bonds->bond_count, plain.bonds->bond_count);
        const auto same_atoms = [](const AtomTable& a, const AtomTable& b, int32_t i) {
            return a.element_code[i] == b.element_code[i] && a.label_code[i] == b.label_code[i] &&
                   a.colour_code[i] == b.colour_code[i] && a.flag_word[i] == b.flag_word[i] &&
                   a.radius[i] == b.radius[i] && a.x[i] == b.x[i] && a.y[i] == b.y[i] && a.z[i] == b.z[i];
        };
        for (int32_t i = 1; i <= kAtomLimit; ++i) {
            if (!same_atoms(*grid.atoms, *plain.atoms, i)) {
                ADD_FAILURE() << "atom " << i << " differs";
                break;
            }
        }
        for (int32_t b = 1; b <= kAtomLimit; ++b) {
            const BondTable &g = *grid.bonds, &p = *plain.bonds;
            if (g.bond_code[b] != p.bond_code[b] || g.style_code[b] != p.style_code[b] ||
                g.bond_radius[b] != p.bond_radius[b] || g.kind_flag[b] != p.kind_flag[b]) {
                ADD_FAILURE() << "bond " << b << " differs";
                break;
            }
        }
        return grid.bonds->bond_count - model_bonds_->bond_count;
    }
    std::unique_ptr<AtomTable> model_atoms_ = std::make_unique<AtomTable>();
    std::unique_ptr<BondTable> model_bonds_ = std::make_unique<BondTable>();
};

TEST_F(DistanceSearchTest, GridAndPlainScanAgreeOnARandomModel) {
    testing_support::build_random_molecules(kAtomLimit, 25.0, 7);
    command_reader.command_letters[1] = 1;
    command_reader.command_letters[2] = 2;
    decode("A B H = # 9");  // flag 15 of the hydrogens on carbon (for the carbon rule)
    keep_model();
    EXPECT_GT(expect_same_search("A B O = H 0"), 100);
    EXPECT_GT(expect_same_search("A B O = H 1"), 100);
    EXPECT_GT(expect_same_search("A B O = # -1"), 10);
    // Variant 3 on a full atom table: no copy is stored, so the contacts join the atoms
    // themselves and the dashed bonds to the missing copies are dropped.
    EXPECT_GT(expect_same_search("A B N = H 3"), 10);
    const auto shown = search("A B N = H 3", false).shown;
    EXPECT_NE(shown.front().find("Too many bonds"), std::string::npos) << testing::PrintToString(shown);
}

TEST_F(DistanceSearchTest, GridAndPlainScanAgreeUntilTheTablesAreFull) {
    // Room for some copies of variant 3, and then none.
    testing_support::build_random_molecules(36000, 25.0, 11);
    keep_model();
    EXPECT_GT(expect_same_search("A B O = H < 2.6 3"), 100);
    // A nearly full bond table: the same bonds are dropped and reported alike.
    testing_support::build_random_molecules(kAtomLimit, 25.0, 13);
    testing_support::fill_bond_table(kAtomLimit - 9, 17);
    keep_model();
    EXPECT_EQ(expect_same_search("A B O = H 0"), 9);
    const Outcome o = search("A B O = H 0", false);
    EXPECT_EQ(o.shown.front().rfind("Too many bonds !! (only    9 taken from", 0), 0u) << o.shown.front();
}

TEST_F(DistanceSearchTest, GridAndPlainScanAgreeOnPackedNaCl) {
    read_data_set("TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBOX 0 3 0 3 0 3\nEND\n");
    ASSERT_GT(atom_table.atom_count, 300) << testing::PrintToString(shown_lines());
    keep_model();
    EXPECT_GT(expect_same_search("A B NA = CL < 5 0"), 1000);
    EXPECT_GT(expect_same_search("A B NA = CL < 5 1"), 500);
    // Packing gives every copied cell group of its own: Na and Cl of one group are 4.9 A apart.
    EXPECT_GT(expect_same_search("A B NA = CL < 5 -1"), 10);
    EXPECT_GT(expect_same_search("A B NA = CL < 3 3"), 100);
}

class DistanceSearchRules : public ParameterFixture {
protected:
    void bond_command(const std::string& line) {
        command_reader.command_letters[1] = 1;
        command_reader.command_letters[2] = 2;
        decode(line);
    }
    bool bonded(int32_t a, int32_t b) const {
        for (int32_t k = 1; k <= bond_table.bond_count; ++k) {
            const int32_t code = std::abs(bond_table.bond_code[k]);
            if (code == make_bond_code(std::min(a, b), std::max(a, b))) return true;
        }
        return false;
    }
};

TEST_F(DistanceSearchRules, DefaultLimitsAndNoSecondBond) {
    // O at 0; H at 1.2, 2.0, 2.8 and 3.2 A along x, in another group.
    atom("O", 0, 0, 0);
    for (float x : {1.2f, 2.0f, 2.8f, 3.2f}) {
        const int32_t h = atom("H", x, 0, 0);
        atom_table.label_code[h] = 2000000 + h;
    }
    bond(1, 2);
    // p = 0: up to 3.0 A, no minimum; the bonded pair is not joined again.
    bond_command("A B O = H 0");
    EXPECT_EQ(command_reader.hide_mark, 2);
    EXPECT_FALSE(bonded(1, 5));
    EXPECT_TRUE(bonded(1, 3) && bonded(1, 4));
    EXPECT_EQ(bond_table.bond_count, 3);
    EXPECT_EQ(bond_table.style_code[2], 6004);
    // p = 1: 1.5 to 2.5 A (the H at 2.0 is bonded now: nothing new).
    bond_table.bond_count = 1;
    bond_command("A B O = H 1");
    EXPECT_TRUE(bonded(1, 3));
    EXPECT_FALSE(bonded(1, 4));
    EXPECT_EQ(bond_table.bond_count, 2);
}

TEST_F(DistanceSearchRules, HydrogensOnCarbonAndContactCopies) {
    const int32_t c = atom("C", 0, 0, 0), h = atom("H", 1.0f, 0, 0), o = atom("O", 2.9f, 0, 0);
    const int32_t h2 = atom("H", 3.9f, 0, 0);
    atom_table.label_code[o] = 2000000 + o;
    atom_table.label_code[h2] = 2000000 + h2;
    bond(c, h);
    bond(o, h2);
    bond_command("A B # = # 9");
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[h], 15));
    EXPECT_FALSE(flag_is_set(atom_table.flag_word[h2], 15));
    // Variant 3 skips carbon and hydrogens on carbon: the O-H2 pair is bonded, H-O is skipped.
    bond_command("A B H = O < 2.5 3");
    EXPECT_EQ(atom_table.atom_count, 4);
    // From O's side: O and H (group 2, not on carbon) are too near (below 1.5 A)... none; an H
    // in group 1 next to O makes a contact: copies of both, the contact joins each to the copy.
    const int32_t w = atom("H", 2.9f, 2.0f, 0);
    bond_command("A B O = H < 2.5 3");
    ASSERT_EQ(atom_table.atom_count, 7);
    EXPECT_EQ(atom_table.label_code[6], 2000000 + w % 1000000);  // H copied into O's group
    EXPECT_EQ(atom_table.label_code[7], o);                      // O copied into H's group 0
    EXPECT_TRUE(bonded(o, 6));
    EXPECT_TRUE(bonded(w, 7));
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[6], 11));
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[o], 12));
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[w], 12));
    // p = 4 clears the contact flags of carbons and hydrogens on carbon only.
    atom_table.flag_word[h] = with_flag(atom_table.flag_word[h], 12, true);
    bond_command("A B # = # 4");
    EXPECT_FALSE(flag_is_set(atom_table.flag_word[h], 12));
    EXPECT_TRUE(flag_is_set(atom_table.flag_word[o], 12));
}

}  // namespace
}  // namespace gittron
