/*
 * Exercises the bond search over the global atom and bond tables: a test fills the atom table,
 * runs the search, and compares the stored pairs, counters and captured messages with
 * hand-computed values, fixtures or a plain scan. Tables are numbered from 1 and atoms are
 * numbered in the order they are added, so the expected pairs depend on that order. BONDS leaves
 * its result in the running counts of data_set, while AUTBND also brings bond_table.bond_count up
 * to date. The blocks are shared by all tests, so the fixture resets them before each one, and
 * tests that build several models reset them again in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/element_table.hpp"
#include "common/model_bond_lists.hpp"
#include "common/model_dataset.hpp"
#include "common/model_flag_words.hpp"
#include "structure/atom_flags.hpp"
#include "structure/bond_search.hpp"
#include "structure/element_data.hpp"
#include "structure/model_messages.hpp"

namespace gittron {
namespace {

// Must be declared before bond_fixtures.inc is included, because the fixture arrays there are made
// of this type and of FixturePair.
struct FixtureAtom {
    int32_t element;
    float x, y, z;
};
// Atom numbers count from 1 in the order of the matching atom array, since they are compared
// directly with the pairs read back from the bond table.
struct FixturePair {
    int32_t first, second;
};
#include "bond_fixtures.inc"

constexpr int32_t kC = 3, kH = 8, kO = 15, kNa = 114, kCl = 1203;

// Atom n with element data looked up as the builder does.
int32_t add_atom(int32_t element, float x, float y, float z, int32_t flags = kDefaultAtomFlags, int32_t label = 0) {
    // Slot 0 stays unused. The number continues from the current atom count, so the first atom
    // after a reset is atom 1.
    const int32_t n = ++atom_table.atom_count;
    atom_table.element_code[n] = element;
    atom_table.label_code[n] = label;
    atom_table.flag_word[n] = flags;
    atom_table.radius[n] = 0.3f;
    atom_table.x[n] = x;
    atom_table.y[n] = y;
    atom_table.z[n] = z;
    // Element code 1 stands for corners here. They skip the element lookup and get a tolerance
    // factor of zero and a tiny radius, so the distance criterion for ordinary atoms gives them no
    // reach; their edges come from the corner rules.
    if (element != 1) {
        // IDATM takes the ionic state from flag_call.answer and not from its arguments, so the
        // answer has to be set before each call. A leftover 1 would give a covalent atom its ionic
        // radius.
        flag_call.answer = flag_is_set(flags, kFlagIonic) ? 1 : 0;
        int32_t mode = 1, atom = n;
        IDATM(mode, element, atom);
    } else {
        atom_table.tolerance_factor[n] = 0.0f;
        atom_table.element_radius[n] = 0.02f;
    }
    return n;
}

// Reads up to the running count because BONDS does not update bond_table.bond_count. Order and
// direction are kept as stored, so comparisons with this list also check the order in which bonds
// are found.
std::vector<std::pair<int32_t, int32_t>> stored_pairs() {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t b = 1; b <= data_set.running_bond_count; ++b) {
        pairs.emplace_back(bond_first_atom(bond_table.bond_code[b]), bond_second_atom(bond_table.bond_code[b]));
    }
    return pairs;
}

void search(int32_t argument = 0) {
    int32_t arg = argument;
    BONDS(arg);
}

// Corners at the fractional corners 1-8 of a cell given by its three axis vectors.
void add_corners(const float a[3], const float b[3], const float c[3]) {
    // Corner 4 is the origin and corners 1 to 3 are the ends of the three axes, so the axes
    // themselves are the edges 1-4, 2-4 and 3-4.
    static constexpr int kFrac[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0},
                                        {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    for (int k = 0; k < 8; ++k) {
        float p[3];
        for (int r = 0; r < 3; ++r) p[r] = kFrac[k][0] * a[r] + kFrac[k][1] * b[r] + kFrac[k][2] * c[r];
        // The label carries the corner number from 1 to 8, which tells the corners apart whatever
        // their coordinates are.
        add_atom(1, p[0], p[1], p[2], kFlagOffset, k + 1);
    }
    // The cell holds squared axis lengths. An axis of 5 A is stored as 25.
    data_set.cell.a2 = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    data_set.cell.b2 = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    data_set.cell.c2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
}

class BondSearch : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        set_model_output_capture(true);
    }
    void TearDown() override { set_model_output_capture(false); }
};

// Checks the looked-up radius, tolerance factor and colour directly. The factor scales the squared
// sum of two radii: for two carbons (1.6 + 1.6)^2 x 0.4225 = 4.326, which is the square of 2.08 A.
// The negative radius of ionic oxygen carries a sign that the pair rule for ionic atoms uses.
TEST_F(BondSearch, ElementData) {
    struct Case {
        int32_t element;
        bool ionic;
        float element_radius;
        float factor;
        int32_t colour;
    };
    const Case cases[] = {
        {kC, false, 1.6f, 0.4225f, 1026},   {kH, false, 1.2f, 0.2975f, 122},
        {kNa, true, 1.0f, 0.44125f, 7064},  {kO, true, -1.38f, 0.43f, 2005},
        {kCl, false, 1.8f, 0.46375f, 3025}, {element_code_of_symbol("Cm"), false, 2.4f, 0.76f, 9001},
    };
    for (const Case& c : cases) {
        flag_call.answer = c.ionic ? 1 : 0;
        int32_t mode = 0, element = c.element, atom = 5;
        IDATM(mode, element, atom);
        EXPECT_FLOAT_EQ(atom_table.element_radius[5], c.element_radius) << c.element;
        EXPECT_FLOAT_EQ(atom_table.tolerance_factor[5], c.factor) << c.element;
        EXPECT_EQ(atom_table.colour_code[5], c.colour) << c.element;
    }
    EXPECT_TRUE(take_model_lines().empty());
    // Unknown symbol: message in mode 0 only, defaults, ionic drawing radius 0.8.
    data_set.running_atom_count = 12;
    flag_call.answer = 1;
    int32_t mode = 0, element = element_code_of_symbol("Xx"), atom = 5;
    IDATM(mode, element, atom);
    EXPECT_FLOAT_EQ(atom_table.element_radius[5], 2.2f);
    EXPECT_FLOAT_EQ(atom_table.tolerance_factor[5], 0.64f);
    EXPECT_FLOAT_EQ(atom_table.radius[5], 0.8f);
    EXPECT_EQ(atom_table.colour_code[5], 1);
    EXPECT_EQ(take_model_lines(), (std::vector<std::string>{"  *** unknown chem. symbol for atom no.  12 ***"}));
    // Taking the lines above emptied the capture, so an empty result now shows that mode 1 added
    // no message.
    mode = 1;
    IDATM(mode, element, atom);
    EXPECT_TRUE(take_model_lines().empty());
}

TEST_F(BondSearch, DistanceCriterion) {
    // Carbon pairs bond up to about 2.08 A, hydrogen pairs up to about 1.31 A.
    add_atom(kC, 0, 0, 0);
    add_atom(kC, 2.07f, 0, 0);
    add_atom(kC, 0, 20, 0);
    add_atom(kC, 0, 22.09f, 0);
    add_atom(kH, 40, 0, 0);
    add_atom(kH, 40, 1.30f, 0);
    add_atom(kH, 60, 0, 0);
    add_atom(kH, 60, 0, 1.32f);
    // A covalent and an ionic atom never bond.
    add_atom(kC, 80, 0, 0);
    // Adding 128 turns the ionic flag on. It works as a sum only while that bit is clear in the
    // default flags.
    add_atom(kNa, 81, 0, 0, kDefaultAtomFlags + 128);
    search();
    EXPECT_EQ(stored_pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {5, 6}}));
    EXPECT_EQ(bond_table.style_code[1], kAtomBondStyle);
    EXPECT_FLOAT_EQ(bond_table.bond_radius[1], kAtomBondRadius);
    EXPECT_EQ(bond_table.kind_flag[1], 1);
    EXPECT_EQ(data_set.attempted_bond_count, 2);
    EXPECT_EQ(bond_table.bond_count, 0);  // the builder sets it after a search of the data set
}

TEST_F(BondSearch, IonicPairs) {
    // Two ionic atoms of radii with the same sign use the mean factor; of opposite signs 1.5.
    add_atom(kNa, 0, 0, 0, kDefaultAtomFlags + 128);
    // The radii count by magnitude: (1.0 + 1.8)^2 x 1.5 = 11.76 exceeds 2.8^2 = 7.84, so the pair
    // bonds. A signed sum would give 0.64 x 1.5 = 0.96 and no bond.
    add_atom(kCl, 2.8f, 0, 0, kDefaultAtomFlags + 128);  // Cl ionic radius -1.8: factor 1.5
    add_atom(kNa, 0, 10, 0, kDefaultAtomFlags + 128);
    add_atom(kNa, 2.0f, 10, 0, kDefaultAtomFlags + 128);  // (1+1)^2 x 0.44125 = 1.765 < 4
    search();
    EXPECT_EQ(stored_pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
}

// Specification s uses element entries 2s - 1 and 2s, and its limits are squared distances. A
// matching specification overrides the radii both ways: the carbons at 1.5 A would bond by default
// but are refused, while C and O at 2.9 A bond because 8.41 is below 9.
TEST_F(BondSearch, SpecificationsDecideFirst) {
    add_atom(kC, 0, 0, 0);
    add_atom(kC, 1.5f, 0, 0);
    add_atom(kC, 0, 10, 0);
    add_atom(kO, 0, 12.9f, 0, kDefaultAtomFlags, 12);
    add_atom(kO, 0, 30, 0, kDefaultAtomFlags, 13);
    add_atom(kH, 0, 34.5f, 0);
    bond_specs.count = 2;
    // C-C forbidden: limits 0 and 0.
    bond_specs.element_code[1] = kC;
    bond_specs.element_code[2] = kC;
    // O with label 12 to any atom up to 3 A; atoms 5 and 6 lie beyond the 4 A limit.
    bond_specs.element_code[3] = kO;
    bond_specs.label_part[3] = 12;
    bond_specs.element_code[4] = 0;
    bond_specs.upper[2] = 9.0f;
    search();
    EXPECT_EQ(stored_pairs(), (std::vector<std::pair<int32_t, int32_t>>{{3, 4}}));
    // An H-O specification up to 4.6 A reaches beyond the 4 A default.
    reset_all_blocks();
    add_atom(kO, 0, 0, 0);
    add_atom(kH, 4.5f, 0, 0);
    bond_specs.count = 1;
    // The specification names H first while the model has O first, so this also checks that a pair
    // matches in either order. The distance fits since 4.5^2 = 20.25 lies between 1.0 and 21.16.
    bond_specs.element_code[1] = kH;
    bond_specs.element_code[2] = kO;
    bond_specs.lower[1] = 1.0f;
    bond_specs.upper[1] = 4.6f * 4.6f;
    search();
    EXPECT_EQ(stored_pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
}

TEST_F(BondSearch, TooClosePairs) {
    add_atom(kC, 0, 0, 0);
    add_atom(kC, 0.3f, 0, 0);   // bonded with the warning
    add_atom(kC, 10, 0, 0);
    // The gap of 0.005 A is printed with two decimals as 0.01, because 10.005f lies slightly above
    // 10.005.
    add_atom(kC, 10.005f, 0, 0);  // warned about, not bonded
    add_atom(kC, 20, 0, 0, kFlagOffset + 3);
    add_atom(kC, 20.3f, 0, 0, kFlagOffset + 3);  // copies: bonded without a warning
    add_atom(kC, 30, 0, 0, kDefaultAtomFlags + 1024);
    add_atom(kC, 30.3f, 0, 0);  // marker flag 11 under the marker test: nothing
    data_set.marker_test_switch = 1;
    search();
    EXPECT_EQ(stored_pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {5, 6}}));
    // The later atom is named first. The capture must hold exactly these two lines, which also
    // proves that the copies and the marked pair stay silent.
    EXPECT_EQ(take_model_lines(), (std::vector<std::string>{"   *** atoms    2 and    1 only 0.30 A apart ***",
                                                            "   *** atoms    4 and    3 only 0.01 A apart ***"}));
}

// The edges are 5 A long, beyond the 4 A default reach for atoms, so corners need a reach of their
// own. The carbon in the centre must neither bond to a corner nor add to the counts.
TEST_F(BondSearch, CubicCellGivesTwelveEdges) {
    const float a[3] = {5, 0, 0}, b[3] = {0, 5, 0}, c[3] = {0, 0, 5};
    add_corners(a, b, c);
    add_atom(kC, 2.5f, 2.5f, 2.5f);
    search();
    EXPECT_EQ(data_set.edge_count, 12);
    EXPECT_EQ(data_set.running_bond_count, 12);
    int origin_edges = 0;
    for (int32_t n = 1; n <= 12; ++n) {
        const int32_t first = bond_first_atom(bond_table.bond_code[n]);
        const int32_t second = bond_second_atom(bond_table.bond_code[n]);
        EXPECT_FLOAT_EQ(bond_table.bond_radius[n], kEdgeRadius);
        if (second == 4 && first <= 3) {
            // An axis edge carries its axis number in the style: 1-4 gives -1011, 2-4 gives -2011
            // and 3-4 gives -3011.
            EXPECT_EQ(bond_table.style_code[n], -1000 * first - 11);
            ++origin_edges;
        } else {
            EXPECT_EQ(bond_table.style_code[n], -4011);
        }
    }
    EXPECT_EQ(origin_edges, 3);
}

// Here a + b = (2, 3.464, 0) has length 4, the same as a and b. Length alone would accept the
// diagonals 4-7 and 3-8 and give 14 edges, so the search must also tell the corners apart by
// number.
TEST_F(BondSearch, HexagonalCellGetsNoDiagonalEdges) {
    // gamma = 120: |a + b| = a, yet a + b is no edge of the cell.
    const float a[3] = {4, 0, 0}, b[3] = {-2, 3.4641016f, 0}, c[3] = {0, 0, 6};
    add_corners(a, b, c);
    search();
    EXPECT_EQ(data_set.edge_count, 12);
    for (const auto& [first, second] : stored_pairs()) {
        EXPECT_FALSE((first == 4 && second == 7) || (first == 3 && second == 8) || (first == 7 && second == 4))
            << first << "-" << second;
    }
}

// The corners of each group lie on a straight line, so the expected outlines can only come from
// the serial numbers in the labels, not from the shape.
TEST_F(BondSearch, CornerGroupOutlines) {
    // A polygon group (serials 101-104): neighbours in serial order.
    for (int k = 1; k <= 4; ++k) add_atom(1, static_cast<float>(k), 0, 0, kFlagOffset, 100 + k);
    // A box group numbered like the unit cell (serials 201-208): 12 edges.
    for (int k = 1; k <= 8; ++k) add_atom(1, 0, 10, static_cast<float>(k), kFlagOffset, 200 + k);
    // A group of four where every pair is an edge (serials 401-404).
    for (int k = 1; k <= 4; ++k) add_atom(1, 0, 20, static_cast<float>(k), kFlagOffset, 400 + k);
    search();
    // The polygon gives 3 edges because serials 101 and 104 are not joined, the box gives 12, and
    // four corners joined in every pair give 6.
    EXPECT_EQ(data_set.edge_count, 3 + 12 + 6);
    for (int32_t n = 1; n <= data_set.running_bond_count; ++n) EXPECT_EQ(bond_table.style_code[n], -8011);
}

// Sixteen hydrogens surround the carbon, each at sqrt(1.2^2 + 0.5^2) = 1.3 A. The count reports
// all of them, although the list keeps fewer.
TEST_F(BondSearch, PartnersKeepFifteen) {
    const int32_t centre = add_atom(kC, 0, 0, 0);
    for (int k = 0; k < 16; ++k) {
        const float angle = static_cast<float>(k) * 0.3926991f;
        const float z = k % 2 == 0 ? 0.5f : -0.5f;
        add_atom(kH, 1.2f * std::cos(angle), 1.2f * std::sin(angle), z);
    }
    bond_specs.count = 1;
    bond_specs.element_code[1] = kC;
    bond_specs.element_code[2] = kH;
    bond_specs.upper[1] = 4.0f;
    search();
    // The search advances only the running count, so it is copied here, as the builder does,
    // before BPART looks for the partners.
    bond_table.bond_count = data_set.running_bond_count;
    int32_t atom = centre, mode = 0;
    BPART(atom, mode);
    EXPECT_EQ(bond_partners.count, 16);
    // The centre is atom 1 and the hydrogens are atoms 2 to 17, so the fifteenth partner is atom
    // 16.
    EXPECT_EQ(bond_partners.atom[15], 16);
    EXPECT_NEAR(bond_partners.distance[1], 1.3f, 1e-5f);
    EXPECT_NEAR(bond_partners.dx[1] * bond_partners.dx[1] + bond_partners.dy[1] * bond_partners.dy[1] +
                    bond_partners.dz[1] * bond_partners.dz[1],
                1.0f, 1e-5f);
    mode = 1;
    BPART(atom, mode);
    // Mode 0 gave direction components of a unit vector, 1.2 / 1.3 = 0.923 for this partner; mode
    // 1 gives the plain difference in A.
    EXPECT_FLOAT_EQ(bond_partners.dx[1], 1.2f);
}

TEST_F(BondSearch, RealStructuresMatchAnIndependentDistanceComputation) {
    struct Structure {
        const char* name;
        const FixtureAtom* atoms;
        std::size_t atom_count;
        const FixturePair* bonds;
        std::size_t bond_count;
    };
    const Structure structures[] = {
        {"quartz", kQuartzAtoms, std::size(kQuartzAtoms), kQuartzBonds, std::size(kQuartzBonds)},
        {"diamond", kDiamondAtoms, std::size(kDiamondAtoms), kDiamondBonds, std::size(kDiamondBonds)},
        {"ice", kIceAtoms, std::size(kIceAtoms), kIceBonds, std::size(kIceBonds)},
    };
    for (const Structure& s : structures) {
        // Resetting restarts the atom numbers at 1, which the fixture pairs rely on.
        reset_all_blocks();
        for (std::size_t n = 0; n < s.atom_count; ++n) add_atom(s.atoms[n].element, s.atoms[n].x, s.atoms[n].y, s.atoms[n].z);
        search();
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (std::size_t n = 0; n < s.bond_count; ++n) expected.emplace_back(s.bonds[n].first, s.bonds[n].second);
        EXPECT_EQ(stored_pairs(), expected) << s.name;
    }
}

// Snapshot of everything a search changes.
struct SearchResult {
    std::vector<int32_t> codes, styles, kinds;
    std::vector<float> radii;
    int32_t running = 0, attempted = 0, edges = 0, count = 0;
    std::vector<std::string> lines;
    bool operator==(const SearchResult&) const = default;
};

SearchResult snapshot() {
    SearchResult r;
    for (int32_t b = 1; b <= data_set.running_bond_count; ++b) {
        r.codes.push_back(bond_table.bond_code[b]);
        r.styles.push_back(bond_table.style_code[b]);
        r.kinds.push_back(bond_table.kind_flag[b]);
        r.radii.push_back(bond_table.bond_radius[b]);
    }
    r.running = data_set.running_bond_count;
    r.attempted = data_set.attempted_bond_count;
    r.edges = data_set.edge_count;
    r.count = bond_table.bond_count;
    // Taking the lines also clears them, so a snapshot can be made only once per search.
    r.lines = take_model_lines();
    return r;
}

// A random model: clusters of atoms a bond apart, ionic atoms, corners, tiny radii, a few
// atoms far away or at non-finite positions, and existing bonds.
void random_model(std::mt19937& rng, int32_t atoms) {
    std::uniform_real_distribution<float> box(0.0f, std::cbrt(static_cast<float>(atoms) * 10.0f));
    std::uniform_real_distribution<float> near(-1.2f, 1.2f);
    std::uniform_int_distribution<int> kind(0, 99);
    const int32_t elements[] = {kC, kH, kO, kNa, kCl, element_code_of_symbol("Si")};
    for (int32_t n = 1; n <= atoms; ++n) {
        const int k = kind(rng);
        float x = box(rng), y = box(rng), z = box(rng);
        if (n > 1 && k < 40) {  // close to an earlier atom
            std::uniform_int_distribution<int32_t> earlier(1, n - 1);
            const int32_t e = earlier(rng);
            // An earlier atom may itself be far out or non-finite, and the new one then inherits
            // that position, so such places can hold several atoms.
            x = atom_table.x[e] + near(rng);
            y = atom_table.y[e] + near(rng);
            z = atom_table.z[e] + near(rng);
        }
        if (k == 98) x = 1e30f;
        if (k == 97) y = std::nanf("");
        if (k == 96) z = -3e6f;
        if (k == 94) z = INFINITY;
        if (k == 93) {  // far from the grid but close to each other
            x = 2e6f;
            // Gives y values of 0, 1 or 2, so these atoms are 1 or 2 A apart or coincide exactly.
            y = static_cast<float>(n % 3);
            z = 0.0f;
        }
        if (k < 2) {
            add_atom(1, x, y, z, kFlagOffset, n % 9);
            continue;
        }
        // Flags are switched by arithmetic, which needs the bits for 128 and 1024 clear and the
        // bit for 64 set in the defaults. For example, k = 70 adds 128 and subtracts 64.
        const int32_t flags = kDefaultAtomFlags + (k % 7 == 0 ? 128 : 0) + (k % 11 == 0 ? 1024 : 0) - (k % 5 == 0 ? 64 : 0);
        const int32_t a = add_atom(elements[k % 6], x, y, z, flags, k % 3);
        if (k == 95) atom_table.radius[a] = 0.0f;
    }
}

// Run this before each search. Starting the running counts at bond_count makes new bonds follow
// the kept ones, and taking the lines discards earlier messages that would otherwise show up in
// the next snapshot.
void prepare_counts(int32_t first_atom) {
    data_set.first_atom = first_atom;
    data_set.running_bond_count = bond_table.bond_count;
    data_set.attempted_bond_count = bond_table.bond_count;
    data_set.edge_count = 0;
    take_model_lines();
}

// Seed 5 has no ionic atoms and no specifications: the search then reaches only as far as
// the largest radii and tolerance factor allow.
TEST_F(BondSearch, GridSearchEqualsThePlainScan) {
    for (uint32_t seed : {1u, 3u, 5u}) {
        for (int32_t argument : {0, 1}) {
            reset_all_blocks();
            set_model_output_capture(true);
            std::mt19937 rng(seed);
            random_model(rng, 2500);
            if (seed == 5) {
                for (int32_t a = 1; a <= atom_table.atom_count; ++a) {
                    // Only the flag changes; the radii and factors looked up by add_atom stay as
                    // they were.
                    atom_table.flag_word[a] = with_flag(atom_table.flag_word[a], kFlagIonic, false);
                }
            }
            data_set.cell.a2 = data_set.cell.b2 = data_set.cell.c2 = 4.0f;
            data_set.marker_test_switch = static_cast<int32_t>(seed % 2);
            if (seed == 3) {
                bond_specs.count = 2;
                bond_specs.element_code[1] = kC;
                bond_specs.element_code[2] = kO;
                // Squared, so C-O bonds reach 4.47 A, past the 4 A default; a grid built for the
                // default alone would miss some of them.
                bond_specs.upper[1] = 20.0f;
                bond_specs.element_code[3] = kH;
                bond_specs.lower[2] = 0.5f;
                // With its second element left at 0 this applies to H with any atom, between 0.71
                // and 1 A.
                bond_specs.upper[2] = 1.0f;
            }
            // Some existing bonds for the search that keeps them.
            if (argument > 0) {
                for (int32_t b = 1; b <= 500; ++b) {
                    bond_table.bond_code[b] = make_bond_code(b, b + 1 + static_cast<int32_t>(seed));
                }
                bond_table.bond_count = 500;
            }
            const int32_t first_atom = argument == 0 ? 1 + static_cast<int32_t>(seed) * 100 : 1;
            prepare_counts(first_atom);
            bonds_plain_scan(argument);
            const SearchResult plain = snapshot();
            // Both searches must start from the same number of kept bonds. Entries the plain scan
            // left beyond it no longer count.
            bond_table.bond_count = argument > 0 ? 500 : 0;
            prepare_counts(first_atom);
            search(argument);
            const SearchResult grid = snapshot();
            // Guards against two empty results passing as equal.
            EXPECT_GT(plain.running, 1000);
            EXPECT_FALSE(plain.lines.empty());
            EXPECT_TRUE(plain == grid) << "seed " << seed << " argument " << argument << ": " << plain.running
                                       << " plain, " << grid.running << " grid bonds";
        }
    }
}

// The diagonal neighbours at 2.12 A lie just beyond the carbon limit of 2.08 A, so only the three
// axis directions count: 625 x 23 + 2 x 600 x 24 = 43175.
TEST_F(BondSearch, CapacityCountsAttemptsAndKeepsTheFirstBonds) {
    // Carbon on a simple cubic grid 1.5 A apart: 43,175 bonds to nearest neighbours.
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int i = 0; i < 25; ++i) {
        for (int j = 0; j < 25; ++j) {
            for (int k = 0; k < 24; ++k) {
                const int32_t n = add_atom(kC, 1.5f * static_cast<float>(i), 1.5f * static_cast<float>(j),
                                           1.5f * static_cast<float>(k));
                expected.emplace_back(n, n + 1);
                if (k == 23) expected.pop_back();
                // With k running fastest, a step in j is 24 atoms and a step in i is 600. Adding
                // partners in rising order matches the order of the search, which decides which
                // bonds survive when the table is full.
                if (j < 24) expected.emplace_back(n, n + 24);
                if (i < 24) expected.emplace_back(n, n + 600);
            }
        }
    }
    ASSERT_EQ(expected.size(), 43175u);
    expected.resize(static_cast<std::size_t>(kAtomLimit));
    search();
    EXPECT_EQ(data_set.running_bond_count, kAtomLimit);
    EXPECT_EQ(data_set.attempted_bond_count, 43175);
    EXPECT_EQ(stored_pairs(), expected);
}

TEST_F(BondSearch, SearchOfOneAtomAndAutomaticBonds) {
    add_atom(kC, 0, 0, 0);
    add_atom(kC, 1.5f, 0, 0);
    add_atom(kC, 3.0f, 0, 0);
    add_atom(kC, 4.5f, 0, 0);
    // Stale element data must not matter: automatic bonds look it up again.
    for (int32_t n = 1; n <= 4; ++n) atom_table.tolerance_factor[n] = 0.0f;
    int32_t argument = 0;
    AUTBND(argument);
    EXPECT_EQ(bond_table.bond_count, 3);
    // A second run with argument 0 replaces the bonds; appending would give 6.
    AUTBND(argument);
    EXPECT_EQ(bond_table.bond_count, 3);
    // Keep the bonds and add the missing ones: atom 2 loses its bonds first.
    bond_table.bond_code[1] = 0;
    argument = 1;
    AUTBND(argument);
    EXPECT_EQ(bond_table.bond_count, 4);
    EXPECT_EQ(bond_table.bond_code[4], make_bond_code(1, 2));
    // Only atoms with negative element codes (marked), each alone.
    argument = 0;
    AUTBND(argument);
    bond_table.bond_count = 1;  // keep 1-2 only
    atom_table.element_code[3] = -kC;
    argument = -1;
    AUTBND(argument);
    // Bond 1-2 is kept, and the marked atom 3 comes first in the pairs it finds, so 2-3 returns as
    // 3-2.
    EXPECT_EQ(stored_pairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 2}, {3, 4}}));
}

}  // namespace
}  // namespace gittron
