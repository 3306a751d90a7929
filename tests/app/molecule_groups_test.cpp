// Groups by connectivity (D G -1) and the completion of the molecules of packed crystals
// (B P), through the command reader: the groups against an independent union-find, and the
// fast way (adjacency lists) against the plain passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/geometric_analyses.hpp"
#include "common/group_weights.hpp"
#include "tests/app/selection_fixture.hpp"

namespace gittron {
namespace {

using testing_support::read_text;
using testing_support::source_tests_folder;

std::string shelx(const char* name) {
    return read_text(source_tests_folder() / "structure/fixtures/foreign/shelx" / name);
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

class MoleculeGroupsTest : public testing_support::SelectionSession {
protected:
    // A fresh session reading the packed crystal, then the lines; plain selects the oracle.
    ModelState run(const std::string& file, const std::string& text, const std::vector<std::string>& lines, bool plain) {
        TearDown();
        SetUp();
        write(file, text);
        geometry_switches.plain_scan = plain ? 1 : 0;
        std::vector<std::string> all = {"USE XTALDATAF 1 \"" + file + "\"", "U M 0"};
        all.insert(all.end(), lines.begin(), lines.end());
        session(all);
        return state();
    }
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
    std::map<int32_t, int32_t> number;
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= n; ++i) {
        if (element_of(i) == 1) continue;
        const int32_t r = root(i);
        if (!number.count(r)) number[r] = static_cast<int32_t>(number.size()) + 1;
        out.push_back(number[r]);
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

TEST_F(MoleculeGroupsTest, CompletedMoleculesAreTheSameByTheFastAndPlainWays) {
    struct Case {
        const char* file;
        int32_t molecule;  // atoms in one molecule
    };
    for (const Case& c : {Case{"cctbx_aspirin_P21c.ins", 21}, Case{"thpp.ins", 17}}) {
        for (const char* line : {"B P", "B P 1", "B P 2"}) {
            SCOPED_TRACE(std::string(c.file) + ": " + line);
            const ModelState fast = run(c.file, shelx(c.file), {line}, false);
            const int32_t atoms = atom_table.atom_count;
            const ModelState plain = run(c.file, shelx(c.file), {line}, true);
            EXPECT_TRUE(fast == plain);
            EXPECT_EQ(atom_table.atom_count, atoms);
            if (std::string(line) == "B P") {
                int32_t ordinary = 0;
                for (int32_t i = 1; i <= atom_table.atom_count; ++i) ordinary += element_of(i) != 1 ? 1 : 0;
                EXPECT_EQ(ordinary % c.molecule, 0) << ordinary;
                EXPECT_GT(ordinary, 0);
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

}  // namespace
}  // namespace gittron
