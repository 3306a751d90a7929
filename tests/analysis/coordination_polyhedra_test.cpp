// Coordination polyhedra on small tables (octahedron, tetrahedron, joined partners, fewer
// edges than partners, more than 15 partners, a full bond table) and on random models,
// where the fast form must leave exactly the bond table of the plain scan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/coordination_polyhedra.hpp"
#include "parameter_fixture.hpp"

namespace gittron {
namespace {

using Pair = std::pair<int32_t, int32_t>;
// Differs from the fixture's default bond style, which is also kEdgeStyle, so that a centre's
// original bonds are not counted as new edges.
constexpr int32_t kBondStyle = 2004;

// Builds centres with known partners and counts bonds by style or by atom, so that the tests can
// tell replaced, kept and added bonds apart.
class Polyhedra : public testing_support::ParameterFixture {
protected:
    // A centre (selected) with partners at the given offsets, each bonded to it in a style
    // of its own.
    int32_t centre_with(const std::vector<std::array<float, 3>>& offsets, float x0 = 0.0f) {
        // The partners are numbered straight after the centre: partner i is atom c + i, which the
        // tests rely on. The negated element code at the end marks the centre as selected.
        const int32_t c = atom("TI", x0, 0, 0);
        for (const auto& d : offsets) bond(c, atom("O", x0 + d[0], d[1], d[2]), 0.2f, kBondStyle);
        atom_table.element_code[c] = -atom_table.element_code[c];
        return c;
    }
    // Atom pairs of the bonds with the given style.
    static std::multiset<Pair> pairs_of_style(int32_t style) {
        // A multiset, so an edge entered twice counts twice and shows up in the size.
        std::multiset<Pair> out;
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            if (bond_table.bond_code[b] == 0 || bond_table.style_code[b] != style) continue;
            out.insert({bond_first_atom(bond_table.bond_code[b]), bond_second_atom(bond_table.bond_code[b])});
        }
        return out;
    }
    static int bonds_of(int32_t atom) {
        int n = 0;
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            const int32_t code = bond_table.bond_code[b];
            // The conditional takes the whole && expression as its test, so a deleted bond (code
            // 0) adds nothing.
            n += code != 0 && (bond_first_atom(code) == atom || bond_second_atom(code) == atom) ? 1 : 0;
        }
        return n;
    }
    // Runs one form per call, the one plain_ names. The switch is set right before POLY, after the
    // reset_all_blocks() of the calling loops.
    void run_both_ways(int mode) {
        polyhedra_switch.use_plain_scan = plain_;
        POLY(mode);
    }
    int32_t plain_ = 0;
};

// Opposite corners stand next to each other in the list. With the centre as atom 1 they are atoms
// 2 and 3, 4 and 5, 6 and 7; the other 12 of the 15 pairs meet at 90 degrees.
const std::vector<std::array<float, 3>> kOctahedron = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
// Two partners always differ in two signs, so each pair has cosine -1/3 (about 109.5 degrees) and
// all 6 pairs can become edges.
const std::vector<std::array<float, 3>> kTetrahedron = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};

TEST_F(Polyhedra, OctahedronGetsTwelveEdgesInPlaceOfItsSixBonds) {
    for (int plain : {0, 1}) {
        reset_all_blocks();
        plain_ = plain;
        const int32_t c = centre_with(kOctahedron);
        run_both_ways(0);
        // Twelve in total means that six edges took the slots of the centre's bonds and six were
        // appended.
        EXPECT_EQ(bond_table.bond_count, 12) << plain;
        EXPECT_EQ(bonds_of(c), 0) << plain;
        const auto edges = pairs_of_style(kEdgeStyle);
        EXPECT_EQ(edges.size(), 12u);
        // Each corner joins the five others except the opposite one, and its bond to the centre is
        // gone.
        for (int32_t p = 2; p <= 7; ++p) EXPECT_EQ(bonds_of(p), 4) << "corner " << p;
        // Opposite corners (180 degrees) stay apart.
        EXPECT_EQ(edges.count({2, 3}), 0u);
        EXPECT_EQ(edges.count({4, 5}), 0u);
        EXPECT_EQ(edges.count({6, 7}), 0u);
        for (int32_t b = 1; b <= 12; ++b) {
            EXPECT_EQ(bond_table.kind_flag[b], 1);
            EXPECT_FLOAT_EQ(bond_table.bond_radius[b], kEdgeBondRadius);
        }
    }
}

TEST_F(Polyhedra, OtherModesKeepTheBondsAndAddEdgesInTheSecondStyle) {
    const int32_t c = centre_with(kOctahedron);
    POLY(1);
    // The 6 bonds to the centre stay and 12 edges are added.
    EXPECT_EQ(bond_table.bond_count, 18);
    EXPECT_EQ(bonds_of(c), 6);
    EXPECT_EQ(pairs_of_style(kAddedEdgeStyle).size(), 12u);
}

TEST_F(Polyhedra, TetrahedraJoinedPartnersAndCentresWithFewerEdges) {
    struct Case {
        const char* what;
        std::vector<std::array<float, 3>> partners;
        std::vector<Pair> joined_before;  // partner numbers (1-based) bonded beforehand
        size_t edges;
        // Each new edge uses up one bond of the centre until none is left: 3 partners with 2 edges
        // leave 1, and 4 partners with 5 edges leave 0.
        int centre_bonds_left;
    };
    const std::vector<Case> cases = {
        {"tetrahedron", kTetrahedron, {}, 6, 0},
        {"tetrahedron with two partners joined", kTetrahedron, {{1, 2}}, 5, 0},
        {"octahedron with a joined edge", kOctahedron, {{1, 3}}, 11, 0},
        {"straight line: no edge", {{2, 0, 0}, {-2, 0, 0}}, {}, 0, 2},
        {"two edges from three partners", {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}}, {}, 2, 1},
    };
    for (const Case& k : cases) {
        reset_all_blocks();
        const int32_t c = centre_with(k.partners);
        // Joined beforehand in a third style, so the check below can show that the old bond is
        // still there once, while the edge count drops by one for it.
        for (const auto& [i, j] : k.joined_before) bond(c + i, c + j, 0.2f, 1004);
        POLY(0);
        EXPECT_EQ(pairs_of_style(kEdgeStyle).size(), k.edges) << k.what;
        EXPECT_EQ(bonds_of(c), k.centre_bonds_left) << k.what;
        EXPECT_EQ(pairs_of_style(1004).size(), k.joined_before.size()) << k.what;
    }
}

TEST_F(Polyhedra, OnlySelectedAtomsThatAreNotCellCornersAreCentres) {
    const int32_t c = centre_with(kTetrahedron);
    // A second negation makes the code positive again and so undoes the selection made by
    // centre_with().
    atom_table.element_code[c] = -atom_table.element_code[c];  // not selected
    const int32_t k = corner(4, 10, 0, 0);
    for (const auto& d : kTetrahedron) bond(k, atom("C", 10 + d[0], d[1], d[2]));
    // Selected, but with magnitude 1, the element code of a cell corner. This one must be passed
    // over for its kind and the centre above for its missing selection.
    atom_table.element_code[k] = -1;
    const int32_t before = bond_table.bond_count;
    POLY(0);
    EXPECT_EQ(bond_table.bond_count, before);
    EXPECT_EQ(pairs_of_style(kEdgeStyle).size(), 4u);  // the corner's bonds, unchanged
    EXPECT_EQ(bonds_of(c), 4);
}

TEST_F(Polyhedra, OnlyTheFirstFifteenPartnersAreJoinedButAllCountForTheLimit) {
    // 20 partners spread over a sphere: the limit is that of 20 partners (cosine 0.1),
    // and only partners 1 to 15 (table order) take part.
    std::vector<std::array<float, 3>> sphere;
    for (int k = 0; k < 20; ++k) {
        // Heights run from 0.95 down to -0.95 in steps of 0.1, and each point is turned by the
        // golden angle from the one before, which spreads the directions evenly.
        const float z = 1.0f - 2.0f * (k + 0.5f) / 20.0f, r = std::sqrt(1.0f - z * z), a = 2.39996f * k;
        sphere.push_back({2 * r * std::cos(a), 2 * r * std::sin(a), 2 * z});
    }
    for (int plain : {0, 1}) {
        reset_all_blocks();
        plain_ = plain;
        const int32_t c = centre_with(sphere);
        run_both_ways(0);
        const auto edges = pairs_of_style(kEdgeStyle);
        // More edges than the 15 joined partners are needed for all 15 of their bonds to be
        // replaced; it also keeps the loop below from passing on an empty set.
        ASSERT_GT(edges.size(), 20u);
        std::set<int32_t> corners;
        for (const auto& [a, b] : edges) {
            corners.insert(a);
            corners.insert(b);
            // Partners 16-20 (atoms c + 16 .. c + 20) are not joined; their bonds are
            // not replaced, since an edge replaces only bonds of the first 15.
            EXPECT_LE(a, c + 15);
            EXPECT_LE(b, c + 15);
            // Atom a is entry a - c - 1 of the offsets. All offsets have length 2, so the product
            // divided by 4 is the cosine, compared with a small allowance for rounding.
            const float dot = sphere[static_cast<size_t>(a - c - 1)][0] * sphere[static_cast<size_t>(b - c - 1)][0] +
                              sphere[static_cast<size_t>(a - c - 1)][1] * sphere[static_cast<size_t>(b - c - 1)][1] +
                              sphere[static_cast<size_t>(a - c - 1)][2] * sphere[static_cast<size_t>(b - c - 1)][2];
            EXPECT_GE(dot / 4.0f, 0.1f - 1e-4f);
        }
        EXPECT_EQ(bonds_of(c), 5) << "the bonds to partners 16-20 stay";
    }
}

TEST_F(Polyhedra, AFullBondTableEndsWithMessage308) {
    // The centre's six bonds come first in the table; the filler then repeats one bond between two
    // distant, unselected atoms until two slots are free.
    const int32_t c = centre_with(kOctahedron);
    const int32_t a = atom("C", 20, 0, 0), b = atom("C", 21, 0, 0);
    while (bond_table.bond_count < kAtomLimit - 2) bond(a, b, 0.2f, 1004);
    // Drops what was shown so far, so that the last line checked below comes from POLY.
    take_shown_text();
    POLY(0);
    // Of the 12 edges, 6 reuse slots, 2 fill the table and 4 find no room.
    EXPECT_EQ(bond_table.bond_count, kAtomLimit);
    EXPECT_EQ(pairs_of_style(kEdgeStyle).size(), 8u);  // 6 in place of the bonds, 2 appended
    EXPECT_EQ(bonds_of(c), 0);
    const auto lines = shown_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Too many bonds !!");
}

// A random model: atoms in a box, bonds between pairs closer than a limit (so centres have
// 0 to 20 partners and share them), some bonds marked, a few duplicated, half the atoms
// selected.
void random_model(uint32_t seed, int atoms, float side) {
    // The seed fixes the whole model as long as the draws keep their order, so a second call with
    // the same arguments rebuilds the same atoms and bonds.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(0.0f, side), unit(0.0f, 1.0f);
    atom_table.atom_count = 0;
    bond_table.bond_count = 0;
    for (int i = 1; i <= atoms; ++i) {
        // Every seventh atom is a cell corner, which may be a partner but not a centre, even when
        // the last loop selects it.
        atom_table.element_code[i] = i % 7 == 0 ? 1 : 1415;
        atom_table.x[i] = position(random);
        atom_table.y[i] = position(random);
        atom_table.z[i] = position(random);
    }
    atom_table.atom_count = atoms;
    for (int i = 1; i <= atoms; ++i) {
        for (int j = i + 1; j <= atoms; ++j) {
            const float dx = atom_table.x[i] - atom_table.x[j], dy = atom_table.y[i] - atom_table.y[j],
                        dz = atom_table.z[i] - atom_table.z[j];
            if (dx * dx + dy * dy + dz * dz > 2.6f * 2.6f) continue;
            const int32_t n = ++bond_table.bond_count;
            // About one bond in ten gets a negative code, the marked form, so both forms also have
            // to agree on signs.
            bond_table.bond_code[n] = make_bond_code(i, j) * (unit(random) < 0.1f ? -1 : 1);
            bond_table.style_code[n] = 1004;
            if (unit(random) < 0.02f) {
                const int32_t m = ++bond_table.bond_count;
                // The duplicate names its atoms in reverse order, so a partner can turn up twice
                // and with either atom first.
                bond_table.bond_code[m] = make_bond_code(j, i);
            }
        }
    }
    for (int i = 1; i <= atoms; ++i)
        if (unit(random) < 0.5f) atom_table.element_code[i] = -atom_table.element_code[i];
}

TEST_F(Polyhedra, FastFormLeavesTheBondTableOfThePlainScan) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        for (int mode : {0, 1}) {
            reset_all_blocks();
            const int atoms = 120 + 30 * static_cast<int>(seed);
            // The side grows with the cube root of the atom count, which keeps the density at 500
            // atoms per 11 Angstrom cube. Seed 1 has 150 atoms in a box of about 7.4.
            const float side = 11.0f * std::cbrt(static_cast<float>(atoms) / 500.0f);
            random_model(seed, atoms, side);
            polyhedra_switch.use_plain_scan = 1;
            POLY(mode);
            // The second run overwrites the global table, so the plain result has to be copied out
            // first.
            const auto copy = std::make_unique<BondTable>(bond_table);
            const BondTable& plain = *copy;
            // POLY has changed the bonds, so the model is built anew from the same seed before the
            // other form runs.
            random_model(seed, atoms, side);
            polyhedra_switch.use_plain_scan = 0;
            POLY(mode);
            const std::string what = "seed " + std::to_string(seed) + " mode " + std::to_string(mode);
            ASSERT_EQ(bond_table.bond_count, plain.bond_count) << what;
            ASSERT_GT(bond_table.bond_count, 0) << what;
            // Compared slot by slot and with exact radii: the fast form has to place its edges in
            // the same order too, not just find the same set.
            for (int32_t b = 1; b <= plain.bond_count; ++b) {
                ASSERT_EQ(bond_table.bond_code[b], plain.bond_code[b]) << what << " bond " << b;
                ASSERT_EQ(bond_table.style_code[b], plain.style_code[b]) << what << " bond " << b;
                ASSERT_EQ(bond_table.kind_flag[b], plain.kind_flag[b]) << what << " bond " << b;
                ASSERT_EQ(bond_table.bond_radius[b], plain.bond_radius[b]) << what << " bond " << b;
            }
        }
    }
}

}  // namespace
}  // namespace gittron
