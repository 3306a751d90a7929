// The neighbour and ligand listings: the contact table against an independent brute-force
// pair finder, the grid and per-atom bond lists against the plain scans, the search box of
// the window and factor modes, the partner angles, and the ligand frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/neighbour_listing.hpp"
#include "common/view_block.hpp"
#include "tests/analysis/parameter_fixture.hpp"

namespace gittron {
namespace {

// Runs the contact table, the partner listing and the ligand listing on small models and checks
// the text they show. A test fills the shared atom and bond tables, and run_listing puts the
// search settings into the command words and calls NEIGHB or DRILL. pairs_of then cuts the contact
// table's lines back into pairs, which expected_pairs works out again straight from the tables.
// The same search is also run with the plain scan switched on, and both texts must agree line by
// line. The tables are global, so a loop over cases has to empty them before it builds the next
// model.
struct Pair {
    int32_t i, j;
    std::string code;
    bool operator==(const Pair& o) const { return i == o.i && j == o.j && code == o.code; }
};

// GoogleTest finds this operator through the namespace of Pair and prints failed comparisons as
// "3-17 conn" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Pair& p) { return out << p.i << "-" << p.j << " " << p.code; }

// The defaults mean a plain search: factor 0 lets the mode choose the factor, and a max2 of
// 2000000 lies above the 1.0e6 limit below which expected_pairs sees a distance window.
struct Search {
    int32_t mode = 0;
    float factor = 0.0f;   // real argument 1
    bool own_radii = false;
    bool selection = false;
    float max2 = 2000000.0f, min2 = 0.0f;
};

class NeighbourListingTest : public testing_support::ParameterFixture {
protected:
    void SetUp() override {
        ParameterFixture::SetUp();
        // The listings pause when a page is full and wait for an answer, so the page is made
        // longer than any text these models give.
        parameters.page_length = 10000000;
    }

    // Each setting is written on each call, so nothing is left over from the search before. The
    // field s.mode is not read here: a caller that compares with expected_pairs must pass it as
    // the third argument too. A negative mode stands for the ligand listing.
    std::vector<std::string> run_listing(const Search& s, bool plain, int32_t mode) {
        command_reader.real_arguments[1] = s.factor;
        command_reader.integer_arguments[1] = 0;
        command_reader.integer_arguments[2] = s.own_radii ? 1 : 0;
        command_reader.hide_mark = s.selection ? 1 : 0;
        view_block.selection.max_distance_squared = s.max2;
        view_block.selection.min_distance_squared = s.min2;
        neighbour_words.plain_scan = plain ? 1 : 0;
        // Text shown before this point is thrown away, so the returned lines belong to this one
        // call.
        take_shown_text();
        if (mode < 0) {
            DRILL();
        } else {
            NEIGHB(mode);
        }
        return shown_lines();
    }

    // A line counts as a pair if it starts with two integers followed by eight more words;
    // headings and messages fail this and are skipped. A label with a blank inside would shift the
    // fields after it.
    static std::vector<Pair> pairs_of(const std::vector<std::string>& lines) {
        std::vector<Pair> out;
        for (const std::string& l : lines) {
            std::istringstream in(l);
            Pair p{};
            std::string label1, label2, g1, g2, r1, r2, d, q, code;
            if (!(in >> p.i >> p.j >> label1 >> label2 >> g1 >> g2 >> r1 >> r2 >> d >> q)) continue;
            in >> code;
            p.code = code;
            out.push_back(p);
        }
        return out;
    }

    // Random atoms of five kinds in a 14 A box, bonds between close pairs (at most four per
    // atom), and deleted bond slots among them.
    void random_model(int32_t n, unsigned seed) {
        // The engine gives the same numbers for a seed everywhere, but the distribution may differ
        // between standard libraries. The tests therefore compute the expected pairs from the
        // tables and keep no fixed list.
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> pos(0.0f, 14.0f);
        const char* kinds[] = {"C", "N", "O", "H", "S"};
        for (int32_t k = 1; k <= n; ++k) {
            // The three draws are separate initializers and so run in the order z, y, x. Written
            // as arguments of one call, their order would be up to the compiler.
            const float z = pos(gen), y = pos(gen), x = pos(gen);
            // Stored radii run from 0.2 to 0.32, which are full radii of 1.0 to 1.6 A after the
            // factor five of model code 0.
            const int32_t a = atom(kinds[k % 5], x, y, z, 0.2f + 0.02f * static_cast<float>(k % 7));
            // These atoms share one code, so unless own radii are asked for they take the radius
            // of the first of them: atom 11 with 0.2 + 0.02 x 4 = 0.28, or 1.4 A in full.
            if (k % 11 == 0) atom_table.element_code[a] = 1717;  // a symbol the element table lacks
            if (k % 37 == 0) atom_table.radius[a] = 0.0005f;      // too small to take part
        }
        // The corner comes after the n atoms and gets no bonds, since the loops below stop at n.
        // It is there to show that a corner is not listed as a partner.
        corner(1, 0, 0, 0);
        std::vector<int32_t> degree(static_cast<std::size_t>(n) + 2, 0);
        for (int32_t i = 1; i <= n; ++i) {
            for (int32_t j = i + 1; j <= n; ++j) {
                if (distance(i, j) > 1.7f || degree[i] >= 4 || degree[j] >= 4) continue;
                bond(i, j);
                ++degree[i];
                ++degree[j];
                // After a ninth bond the same pair is added once more and that slot is cleared.
                // The pair stays bonded through its first slot, and its degree is not counted
                // twice.
                if (bond_table.bond_count % 9 == 0) bond_table.bond_code[bond(i, j)] = 0;
            }
        }
    }

    static float distance(int32_t i, int32_t j) {
        const float dx = atom_table.x[i] - atom_table.x[j], dy = atom_table.y[i] - atom_table.y[j],
                    dz = atom_table.z[i] - atom_table.z[j];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Walks the whole bond table, skips deleted slots and accepts the two atoms in either order.
    // It is slow, but shares no bond list with the listing it checks.
    static bool bonded(int32_t i, int32_t j) {
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            const int32_t c = bond_table.bond_code[b];
            if (c != 0 && ((bond_first_atom(c) == i && bond_second_atom(c) == j) || (bond_first_atom(c) == j && bond_second_atom(c) == i)))
                return true;
        }
        return false;
    }

    // The brute-force pair finder: every ordered pair; in factor mode the partner lies within
    // (R1 + 2.5 A) x f of the centre.
    static std::vector<Pair> expected_pairs(const Search& s) {
        const int32_t n = atom_table.atom_count;
        // Reduced radii (model code 0): full radii are five times the stored ones. An element
        // the table lacks takes the radius of its first atom.
        const auto radius = [&](int32_t a) {
            // The sign of an element code only marks the selection, so codes are compared without
            // it. Otherwise a selected atom would not be found in the element table.
            const int32_t code = std::abs(atom_table.element_code[a]);
            if (!s.own_radii) {
                for (int32_t z = 1; z <= kElementCount; ++z)
                    if (element_table.symbol_code[z] == code) return vdw_radius_of(element_table.packed_radii[z]);
                for (int32_t k = 1; k <= n; ++k)
                    if (std::abs(atom_table.element_code[k]) == code) return atom_table.radius[k] * 5.0f;
            }
            return atom_table.radius[a] * 5.0f;
        };
        // This rule is for partners. Without a selection, an atom whose radius is below 0.001 can
        // still be a centre, because the centre test below then only turns corners away.
        const auto takes_part = [](int32_t a) { return std::abs(atom_table.element_code[a]) != 1 && atom_table.radius[a] >= 0.001f; };
        // Modes 0, 1 and 2 give 1.0, 0.85 and 0.7 unless a factor of at least 0.001 is set.
        const float f = s.factor >= 0.001f ? s.factor : 1.0f - 0.15f * static_cast<float>(s.mode);
        // A distance window counts in mode 0 only; the other modes go by the quotient whatever the
        // limits are.
        const bool window = s.mode == 0 && (s.max2 < 1.0e6f || s.min2 >= 0.001f);
        std::vector<Pair> out;
        for (int32_t i = 1; i <= n; ++i) {
            // With a selection, a centre needs a negative or zero code and a usable radius. A
            // marked corner passes this, so it can be a centre although it is never a partner.
            if (s.selection ? !(atom_table.element_code[i] <= 0 && atom_table.radius[i] >= 0.001f) : std::abs(atom_table.element_code[i]) == 1)
                continue;
            // Without a selection a pair is listed once, with i below j. With one, partners are
            // sought from atom 1 on, so two selected atoms appear twice, once from each end.
            for (int32_t j = s.selection ? 1 : i + 1; j <= n; ++j) {
                if (j == i || !takes_part(j)) continue;
                const float d = distance(i, j);
                const float q = d / (radius(i) + radius(j));
                // The window compares squared distances. The other branch needs both the quotient
                // and the box, and the box depends on the centre's radius alone: with 1.6 A and f
                // = 0.85 it is 4.1 x 0.85 = 3.485 A.
                if (window ? !(d * d <= s.max2 && d * d >= s.min2) : q > f || d > (radius(i) + 2.5f) * f) continue;
                std::string code;
                bool second_shell = false;
                // An atom k bonded to both ends makes the pair a second neighbour. A direct bond
                // is tested first below, so in a three-membered ring the pair is BOND and not
                // conn.
                for (int32_t k = 1; k <= n && !second_shell; ++k) second_shell = k != i && bonded(i, k) && bonded(k, j);
                if (bonded(i, j)) code = "BOND";
                else if (second_shell) code = "conn";
                // Bonded and connected pairs are shown in mode 0 only; the other modes are left
                // with the contacts between unconnected atoms.
                if (!code.empty() && s.mode != 0) continue;
                if (code.empty()) {
                    if (s.mode != 0 && q > 1.0f) continue;
                    // The limits belong to the weaker mark: a quotient of 0.8 gives "**", exactly
                    // 0.85 gives "*", and 1.0 gives none.
                    code = q < 0.6f ? "****" : q < 0.75f ? "***" : q < 0.85f ? "**" : q < 1.0f ? "*" : "";
                }
                out.push_back({i, j, code});
            }
        }
        return out;
    }
};

TEST_F(NeighbourListingTest, ContactTableMatchesBruteForceAndThePlainScan) {
    random_model(300, 7);
    // Entry 0 stays at the defaults, which makes the plain mode 0 search the first of the eight.
    Search modes[8];
    modes[1].mode = 1;
    modes[2].mode = 2;
    modes[3].factor = 1.3f;
    modes[4].own_radii = true;
    modes[5].selection = true;
    modes[6].max2 = 2.25f;  // window of 1.5 A
    modes[6].min2 = 1.0f;
    modes[7].mode = 1;
    modes[7].selection = true;
    for (int32_t a = 1; a <= atom_table.atom_count; a += 3) atom_table.element_code[a] = -atom_table.element_code[a];
    for (const Search& s : modes) {
        SCOPED_TRACE(testing::Message() << "mode " << s.mode << " factor " << s.factor << " own " << s.own_radii
                                        << " selection " << s.selection << " window " << s.max2);
        // The selection is the sign of the element codes, and it stays in the table from one
        // search to the next. It is set afresh here because the listing and expected_pairs both
        // depend on it. Steps of three from 1 also reach the corner, atom 301.
        if (!s.selection) {
            for (int32_t a = 1; a <= atom_table.atom_count; ++a) atom_table.element_code[a] = std::abs(atom_table.element_code[a]);
        } else {
            for (int32_t a = 1; a <= atom_table.atom_count; a += 3) atom_table.element_code[a] = -std::abs(atom_table.element_code[a]);
        }
        const auto fast = run_listing(s, false, s.mode);
        const auto plain = run_listing(s, true, s.mode);
        EXPECT_EQ(fast, plain);
        const auto expected = expected_pairs(s);
        // Guards against a search that finds next to nothing, where the comparison below would
        // prove little.
        EXPECT_GT(expected.size(), 20u);
        // Vectors are compared in order, so the listing must also run by rising centre and, within
        // a centre, by rising partner.
        EXPECT_EQ(pairs_of(fast), expected);
    }
}

TEST_F(NeighbourListingTest, SearchBoxReachesEveryListedPartner) {
    // Window below 1 A: a pair at 0.85 A lies within a maximum of 0.9 A (the box is the
    // maximum itself, not its square). Own radii: the box of a centre of full radius 1 A is
    // 1 + 2.5 A wide whatever its partner's radius; a partner of full radius 4 A at 3.4 A is
    // listed (QUOT 0.68), at 4.5 A it is not, though its QUOT is 0.9.
    struct Case {
        const char* name;
        float partner_radius, d;
        Search s;
        bool listed;
    };
    Search window;
    // A box of 0.81 A, the squared value, would miss the partner at 0.85 A, though 0.85 squared is
    // 0.7225 and lies inside the window.
    window.max2 = 0.81f;
    Search own;
    own.own_radii = true;
    const Case cases[] = {{"window", 0.2f, 0.85f, window, true},
                          {"own radii, in the box", 0.8f, 3.4f, own, true},
                          {"own radii, beyond the box", 0.8f, 4.5f, own, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        // The small atom must come first to be the centre. With the two swapped the box would be 4
        // + 2.5 = 6.5 A wide and would reach the partner at 4.5 A.
        atom("C", 0, 0, 0, 0.2f);
        atom("O", c.d, 0, 0, c.partner_radius);
        const auto pairs = pairs_of(run_listing(c.s, false, 0));
        ASSERT_EQ(pairs.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(pairs[0].j, 2);
        }
        EXPECT_EQ(pairs_of(run_listing(c.s, true, 0)), pairs);
    }
}

TEST_F(NeighbourListingTest, BoxThatIsNotANumberListsAsThePlainScan) {
    // Radius 0 for carbon and a factor beyond single precision: every box is 0 x infinity,
    // which stops no partner, so the pair 5 A apart is listed with either search.
    for (int32_t z = 1; z <= kElementCount; ++z) {
        // The table entry is changed and not the atoms, because a search without own radii takes
        // its radii from the table.
        if (element_table.symbol_code[z] == element_code_of_symbol("C")) element_table.packed_radii[z] = 0;
    }
    atom("C", 0, 0, 0, 0.2f);
    atom("C", 5, 0, 0, 0.2f);
    Search s;
    s.factor = std::numeric_limits<float>::infinity();
    const auto plain = run_listing(s, true, 0);
    // Makes sure that the pair is there, so that the next line does not compare two empty
    // listings.
    ASSERT_EQ(pairs_of(plain).size(), 1u);
    EXPECT_EQ(run_listing(s, false, 0), plain);
}

TEST_F(NeighbourListingTest, NothingFoundIsReported) {
    atom("C", 0, 0, 0);
    // Two carbons of 1.6 A give a quotient of 30 / 3.2, about 9.4, far above the factor 1 of mode
    // 0.
    atom("C", 30, 0, 0);
    const auto lines = run_listing(Search{}, false, 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Nothing found !!"), lines.end()) << testing::PrintToString(lines);
}

TEST_F(NeighbourListingTest, PartnersAndAnglesInGroupsOfThree) {
    // A centre with four partners along +x, +y, -x, +z; a centre with one partner.
    const int32_t c = atom("C", 0, 0, 0);
    // A braced list is evaluated from left to right, so the hydrogens become atoms 2 to 5 in this
    // order, which the labels H2 to H5 below rely on.
    const int32_t p[4] = {atom("H", 1, 0, 0), atom("H", 0, 1, 0), atom("H", -1, 0, 0), atom("H", 0, 0, 1)};
    for (int32_t a : p) bond(c, a);
    const auto lines = run_listing(Search{}, false, 3);
    const auto at = [&](const std::string& part) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    const auto first = at("Bonded to H2");
    ASSERT_NE(first, lines.end());
    EXPECT_NE(first->find("Angles  H2    - C1    - ... :"), std::string::npos) << *first;
    // A partner lists its angles only to the partners after it. From H2 on +x these are H3 on +y
    // with 90 degrees, H4 on -x with 180 and H5 on +z with 90.
    EXPECT_EQ(*(first + 1), " H3      90.00 (#   3);   H4     180.00 (#   4);");
    EXPECT_EQ(*(first + 2), " H5      90.00 (#   5);");
    // The last partner, and every partner of a centre with one, get no angle line.
    EXPECT_EQ(at("Bonded to H5")->find("Angles"), std::string::npos);
    const auto h2 = at("Central atom  H2");
    ASSERT_NE(h2, lines.end());
    EXPECT_EQ(*(h2 + 2), "Bonded to C1       1.000 (#   1; G  0)");
    EXPECT_EQ(run_listing(Search{}, true, 3), lines);
}

TEST_F(NeighbourListingTest, PartnerListingAndLigandsMatchThePlainScan) {
    random_model(300, 11);
    for (int32_t mode : {3, -1}) {
        SCOPED_TRACE(mode);
        const auto fast = run_listing(Search{}, false, mode);
        // More lines than atoms are demanded, so two listings that both broke off early cannot
        // pass as equal.
        EXPECT_GT(fast.size(), 300u);
        EXPECT_EQ(fast, run_listing(Search{}, true, mode));
    }
}

class LigandListingTest : public NeighbourListingTest {
protected:
    std::vector<std::string> ligands() { return run_listing(Search{}, false, -1); }
};

TEST_F(LigandListingTest, DeletedBondsGiveNoLigands) {
    atom("C", 0, 0, 0);
    bond(1, 1);
    // The bond count stays at 1, so the listing has to look at the code of the slot and not just
    // at the count.
    bond_table.bond_code[1] = 0;  // every bond deleted: one slot of code 0 remains
    const auto lines = ligands();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "*** Central atom C1    (#   1;  G  0): Bonded to  0 atoms:"), lines.end())
        << testing::PrintToString(lines);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Xint") != std::string::npos; }), 0);
}

// The rows show the frame: Xint points to the first ligand, the second fixes the Xint-Yint plane,
// and Zint completes a right-handed set. Rho is the angle from Xint, and Phi turns about it from
// Yint. In the bent case the third ligand at (0, 0, -1) thus has Zint -1, Rho 90 and Phi 270.
TEST_F(LigandListingTest, FrameOfLinearAndBentCentres) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> ligands;
        std::vector<std::string> rows;  // Xint Yint Zint Phi Rho Dist of each ligand
    };
    const Case cases[] = {
        {"linear", {{{0, 0, 2}}, {{0, 0, -2}}},
         {" 2.00  0.00  0.00     0.00    0.00    2.000", "-2.00  0.00  0.00    90.00  180.00    2.000"}},
        {"bent", {{{1, 0, 0}}, {{0, 2, 0}}, {{0, 0, -1}}},
         {" 1.00  0.00  0.00     0.00    0.00    1.000", " 0.00  2.00  0.00     0.00   90.00    2.000",
          " 0.00  0.00 -1.00   270.00   90.00    1.000"}},
        {"one", {{{0, 3, 4}}}, {" 5.00  0.00  0.00     0.00    0.00    5.000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        const int32_t centre = atom("C", 0, 0, 0, 0.3f);
        // The order of the bonds decides which ligand is the first, and with it the whole frame.
        for (const auto& l : c.ligands) bond(centre, atom("O", l[0], l[1], l[2], 0.3f));
        const auto lines = ligands();
        const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Xint") != std::string::npos; });
        ASSERT_NE(head, lines.end());
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            ASSERT_LT(head + 1 + static_cast<std::ptrdiff_t>(k), lines.end());
            // The first 15 columns hold what comes before the coordinates and are cut off; the
            // rest must match to the last character.
            EXPECT_EQ((head + 1 + static_cast<std::ptrdiff_t>(k))->substr(15), c.rows[k]);
        }
    }
}

TEST_F(LigandListingTest, CellEdgeThroughTheSphereAndMoreThanFifteenLigands) {
    const int32_t centre = atom("C", 0, 0, 0, 0.5f);
    for (int32_t k = 0; k < 17; ++k) {
        // Sixteen steps of 0.37 come to 5.92, less than a full turn, so no two ligands lie in the
        // same direction.
        const float a = 0.37f * static_cast<float>(k);
        bond(centre, atom("H", std::cos(a), std::sin(a), 0.1f * static_cast<float>(k), 0.2f));
    }
    // The edge passes 0.3 A from the centre while both its ends are about 5 A away, so it is found
    // only by testing the line between the corners.
    const int32_t c1 = corner(1, -5, 0.3f, 0);
    const int32_t c2 = corner(2, 5, 0.3f, 0);
    bond(c1, c2);
    const auto lines = ligands();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "*** Central atom C1    (#   1;  G  0): Bonded to 17 atoms:"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   A (unit cell) edge penetrates this sphere !"), lines.end());
    // The heading counts all 17 ligands, but only 15 get a row. The call to rfind with position 0
    // tests whether the line starts with " H".
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" H", 0) == 0; }), 15);
}

}  // namespace
}  // namespace gittron
