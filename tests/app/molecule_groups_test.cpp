// Groups by connectivity (D G -1) and the completion of the molecules of packed crystals
// (B P), through the command reader: the groups against an independent union-find, the fast
// way (adjacency lists, position hashes, group lists) against the plain scans, both on the
// marked model the completion leaves and on the model after the deletion, and the stop at
// the last group number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/geometric_analyses.hpp"
#include "common/group_weights.hpp"
#include "structure/cif_converter.hpp"
#include "structure/shelx_converter.hpp"
#include "tests/app/selection_fixture.hpp"
#include "tests/support/random_model.hpp"

namespace gittron {
namespace {

using testing_support::read_text;
using testing_support::source_tests_folder;

std::string shelx(const char* name) {
    return read_text(source_tests_folder() / "structure/fixtures/foreign/shelx" / name);
}

std::string cif(const char* name) {
    return read_text(source_tests_folder() / "structure/fixtures/foreign/cif" / name);
}

// A converted crystal as the program's own data set, its packing range widened by 1.5 A (the
// atoms beyond the cell faces get flag 9) and given the box.
std::string widened(const std::vector<std::string>& converted, const std::string& box) {
    std::string cards;
    for (const std::string& card : converted) {
        if (card.rfind("STOP", 0) != 0) cards += card + "\n";
    }
    return cards + "EXTE 1.5\n" + (box.empty() ? "" : "BOX " + box + "\n") + "END\n";
}
std::string widened_shelx(const char* name, const std::string& box) {
    return widened(convert_shelx_records(foreign_text_records(shelx(name)), 2, name).cards, box);
}

// Everything a molecule operation may change, atom by atom, and the group weights.
struct ModelState {
    std::vector<int32_t> element, label, flags, colour;
    std::vector<float> x, y, z, radius, weights;
    bool operator==(const ModelState&) const = default;
};

ModelState state() {
    ModelState s;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
        s.element.push_back(atom_table.element_code[i]);
        s.label.push_back(atom_table.label_code[i]);
        s.flags.push_back(atom_table.flag_word[i]);
        s.colour.push_back(atom_table.colour_code[i]);
        s.x.push_back(atom_table.x[i]);
        s.y.push_back(atom_table.y[i]);
        s.z.push_back(atom_table.z[i]);
        s.radius.push_back(atom_table.radius[i]);
    }
    for (int32_t g = 1; g <= kGroupLimit; ++g) s.weights.push_back(group_weights.weight[g]);
    return s;
}

// Copies of every third ordinary atom with flag 11, as the contact search makes them: most
// stand on their atom (just within the tolerance), every fourth lies apart from every atom, and
// every second has a second copy beside the first.
void add_copies() {
    const int32_t n = atom_table.atom_count;
    for (int32_t i = 1, k = 0; i <= n; i += 3) {
        if (element_of(i) == 1) continue;
        const int32_t a = ++atom_table.atom_count;
        atom_table.copy_atom(a, i);
        atom_table.flag_word[a] = with_flag(atom_table.flag_word[a], kFlagMarker, true);
        atom_table.x[a] += ++k % 4 == 0 ? 0.7f : 0.0095f;
        if (k % 2 == 1) {
            // A second copy on the same atom.
            atom_table.copy_atom(a + 1, a);
            atom_table.y[++atom_table.atom_count] -= 0.009f;
        }
    }
}

class MoleculeGroupsTest : public testing_support::SelectionSession {
protected:
    // A fresh session reading the crystal (a foreign file, or the program's own data set when
    // its name ends in .dat), with the copies when asked for, then the lines; plain selects
    // the oracle.
    ModelState run(const std::string& file, const std::string& text, const std::vector<std::string>& lines, bool plain,
                   bool copies = false) {
        TearDown();
        SetUp();
        write(file, text);
        geometry_switches.plain_scan = plain ? 1 : 0;
        const bool own = file.ends_with(".dat");
        session({(own ? "USE INPTF \"" : "USE XTALDATAF 1 \"") + file + "\"", "U M 0"});
        if (copies) add_copies();
        // The model as the completion leaves it, before the command deletes the marked atoms.
        set_group_call_observer([this](std::string_view routine, int32_t) {
            if (routine == "CHAPAR") marked_ = state();
        });
        session(lines);
        return state();
    }
    ModelState marked_;
};

// Connected sets by union-find over the bonds; group numbers in the order of the first atom.
std::vector<int32_t> union_find_groups() {
    const int32_t n = atom_table.atom_count;
    std::vector<int32_t> parent(static_cast<std::size_t>(n) + 1);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int32_t a) {
        while (parent[static_cast<std::size_t>(a)] != a) a = parent[static_cast<std::size_t>(a)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(a)])];
        return a;
    };
    for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
        const int32_t i = bond_first_atom(bond_table.bond_code[b]), j = bond_second_atom(bond_table.bond_code[b]);
        if (i >= 1 && j >= 1 && element_of(i) != 1 && element_of(j) != 1) parent[static_cast<std::size_t>(root(i))] = root(j);
    }
    // Sets beyond the last group number share it.
    std::map<int32_t, int32_t> number;
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= n; ++i) {
        if (element_of(i) == 1) continue;
        const int32_t r = root(i);
        if (!number.count(r)) number[r] = static_cast<int32_t>(number.size()) + 1;
        out.push_back(std::min(number[r], kGroupLimit));
    }
    return out;
}

std::vector<int32_t> groups_of_atoms() {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
        if (element_of(i) != 1) out.push_back(std::abs(atom_table.label_code[i]) / 1000000);
    }
    return out;
}

TEST_F(MoleculeGroupsTest, ConnectedSetsBecomeGroupsAsAUnionFindFindsThem) {
    for (const char* file : {"cctbx_aspirin_P21c.ins", "thpp.ins"}) {
        SCOPED_TRACE(file);
        const ModelState fast = run(file, shelx(file), {"D G -1"}, false);
        ASSERT_GT(atom_table.atom_count, 50);
        EXPECT_EQ(groups_of_atoms(), union_find_groups());
        EXPECT_GT(union_find_groups().back(), 1);
        const ModelState plain = run(file, shelx(file), {"D G -1"}, true);
        EXPECT_TRUE(fast == plain);
    }
}

TEST_F(MoleculeGroupsTest, ConnectedSetsOfARandomModelAreThoseOfAUnionFind) {
    // Chains of four atoms, joined at random into larger sets of any shape.
    for (bool plain : {false, true}) {
        TearDown();
        SetUp();
        testing_support::build_random_molecules(3000, 25.0, 5);
        testing_support::fill_bond_table(bond_table.bond_count + 250, 9);
        const std::vector<int32_t> expected = union_find_groups();
        geometry_switches.plain_scan = plain ? 1 : 0;
        session({"D G -1"});
        EXPECT_EQ(groups_of_atoms(), expected) << plain;
        EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 300);
    }
}

TEST_F(MoleculeGroupsTest, CompletedMoleculesAreTheSameByTheFastAndPlainWays) {
    struct Case {
        std::string file, text;
        int32_t molecule;  // atoms in one molecule
        bool copies;       // with copies of atoms (flag 11) added before the completion
    };
    const std::vector<Case> cases = {
        {"cctbx_aspirin_P21c.ins", shelx("cctbx_aspirin_P21c.ins"), 21, false},
        {"thpp.ins", shelx("thpp.ins"), 17, true},
        // Widened packing ranges: fragments beyond the faces are joined to their molecules.
        {"aspirin.dat", widened_shelx("cctbx_aspirin_P21c.ins", ""), 21, false},
        {"thpp.dat", widened_shelx("thpp.ins", "0 2 0 2 0 2"), 17, true},
        // A network: the whole widened cell is one set with atoms one translation apart.
        {"quartz.dat", widened(convert_cif_text(cif("SiO2-Quartz-alpha.cif")).cards, ""), 1, false},
    };
    for (const Case& c : cases) {
        for (const char* line : {"B P", "B P 1", "B P 2", "B P 0 1"}) {
            SCOPED_TRACE(c.file + ": " + line);
            const ModelState fast = run(c.file, c.text, {line}, false, c.copies);
            const ModelState fast_marked = marked_;
            const int32_t atoms = atom_table.atom_count;
            const ModelState plain = run(c.file, c.text, {line}, true, c.copies);
            EXPECT_TRUE(fast_marked == marked_);
            EXPECT_TRUE(fast == plain);
            EXPECT_EQ(atom_table.atom_count, atoms);
            if (std::string(line) == "B P" && !c.copies) {
                int32_t ordinary = 0;
                for (int32_t i = 1; i <= atom_table.atom_count; ++i) ordinary += element_of(i) != 1 ? 1 : 0;
                EXPECT_EQ(ordinary % c.molecule, 0) << ordinary;
                EXPECT_GT(ordinary, 0);
            }
            if (c.file == "aspirin.dat" && std::string(line) != "B P 2") {
                // The fragments beyond the faces were joined: one whole molecule is left.
                session({"D G -1"});
                const std::vector<int32_t> groups = groups_of_atoms();
                EXPECT_EQ(groups, std::vector<int32_t>(static_cast<std::size_t>(c.molecule), 1));
            }
        }
    }
}

TEST_F(MoleculeGroupsTest, MoreSetsThanGroupNumbersStopTheCompletion) {
    // 2200 lone atoms: each is a set of its own, beyond the last group number.
    TearDown();
    SetUp();
    write("lone.dat", "TITL lone atoms\nCELL 60 60 60 90 90 90\nATOM HE1 0.5 0.5 0.5\nEND\n");
    session({"USE INPTF \"lone.dat\""});
    ASSERT_EQ(atom_table.atom_count, 9);
    for (int32_t k = 1; k < 2200; ++k) {
        const int32_t a = atom_table.atom_count + 1;
        atom_table.copy_atom(a, 1);
        atom_table.x[a] += static_cast<float>(k % 15) * 3.0f;
        atom_table.y[a] += static_cast<float>((k / 15) % 15) * 3.0f;
        atom_table.z[a] += static_cast<float>(k / 225) * 3.0f;
        atom_table.atom_count = a;
    }
    session({"B P"});
    ASSERT_EQ(atom_table.atom_count, 2208);
    EXPECT_EQ(answer_to("B P").at(0), "Too many molecules: more than 2147 groups !!");
    EXPECT_EQ(std::abs(atom_table.label_code[2208]) / 1000000, 2147);
}

TEST_F(MoleculeGroupsTest, FortyThousandAtomsOfSmallMoleculesStopTheCompletionWithAMessage) {
    // Chains of four atoms: about 10,000 sets, so the sets from the 2147th on share a group.
    testing_support::build_random_molecules(kAtomLimit, 25.0, 3);
    const std::vector<int32_t> expected = union_find_groups();
    ASSERT_GT(std::count(expected.begin(), expected.end(), kGroupLimit), 30000);
    session({"D G -1"});
    EXPECT_EQ(groups_of_atoms(), expected);
    // Completing such a model would take the shared group for one molecule: the completion
    // stops with a message, and no atom is moved or deleted.
    for (const char* line : {"B P", "B P 1"}) {
        SCOPED_TRACE(line);
        const ModelState before = state();
        session({line});
        EXPECT_EQ(answer_to(line).at(0), "Too many molecules: more than 2147 groups !!");
        const ModelState after = state();
        EXPECT_EQ(after.element, before.element);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.z, before.z);
    }
}

}  // namespace
}  // namespace gittron
