// Cut-off atoms as bond stubs (T F) through the command reader: the stubs stand where the
// fraction t of the gap leaves them, one per bond, and T F 2 with the same t puts every atom
// back; on a packed crystal completed with B P as well.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/parameter_block.hpp"
#include "tests/app/data_set_session.hpp"

namespace gittron {
namespace {

using testing_support::Point;
using testing_support::read_text;
using testing_support::source_tests_folder;

constexpr int kCutOff = 9;
constexpr int kStubCopy = 13;

// A branched carbon skeleton (A, around the centre of a 20 A cell): C1 with the partners
// C2, C3 and C4; C5 on C2, C6 on C5; C7 alone.
std::string skeleton_data_set() {
    return testing_support::carbon_data_set({{0.0, 0.0, 0.0}, {1.54, 0.0, 0.0}, {-0.513, 1.452, 0.0},
                                             {-0.513, -0.726, 1.257}, {2.053, 1.452, 0.0}, {3.593, 1.452, 0.0},
                                             {6.0, -6.0, 5.0}},
                                            20.0);
}

Point position(int32_t i) { return {atom_table.x[i], atom_table.y[i], atom_table.z[i]}; }
double distance(const Point& a, const Point& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
bool has_flag(int32_t i, int f) { return flag_is_set(atom_table.flag_word[i], f); }

// One atom as it stands: name, place, radius.
struct AtomState {
    std::string name;
    Point at;
    double radius;
};

class BondStubsTest : public testing_support::DataSetSession {
protected:
    static int32_t atom_named(const std::string& name) {
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            if (label(i) == name) return i;
        }
        return 0;
    }
    static std::vector<int32_t> atoms_named(const std::string& name) {
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            if (label(i) == name) out.push_back(i);
        }
        return out;
    }
    static void cut_off(const std::vector<std::string>& names) {
        for (const auto& n : names) {
            const int32_t i = atom_named(n);
            ASSERT_NE(i, 0) << n;
            atom_table.flag_word[i] = with_flag(atom_table.flag_word[i], kCutOff, true);
        }
    }
    // Bonds as sorted name pairs, the cell edges left out.
    static std::multiset<std::string> bond_pairs() {
        std::multiset<std::string> out;
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            const int32_t code = bond_table.bond_code[b];
            const int32_t i = bond_first_atom(code), j = bond_second_atom(code);
            if (code == 0 || element_of(i) == 1 || element_of(j) == 1) continue;
            const std::string a = label(i), c = label(j);
            out.insert(a < c ? a + "-" + c : c + "-" + a);
        }
        return out;
    }
    // Bonded partners of atom i by name.
    static std::vector<int32_t> partners_of(int32_t i) {
        std::vector<int32_t> out;
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            const int32_t code = bond_table.bond_code[b];
            if (code == 0) continue;
            const int32_t p = bond_first_atom(code), q = bond_second_atom(code);
            if (p == i) out.push_back(q);
            if (q == i) out.push_back(p);
        }
        return out;
    }
    static std::vector<AtomState> ordinary_atoms() {
        std::vector<AtomState> out;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            if (element_of(i) != 1) out.push_back({label(i), position(i), atom_table.radius[i]});
        }
        return out;
    }
};

TEST_F(BondStubsTest, StubsStandWhereTheFractionLeavesThemAndGoBack) {
    struct Case {
        const char* t;  // as typed
        double value;
        bool full_radii;
    };
    for (const Case& c : {Case{"1", 1.0, false}, Case{"0.5", 0.5, false}, Case{"0.5", 0.5, true}, Case{"", 0.5, true}}) {
        SCOPED_TRACE(std::string("t = ") + c.t + (c.full_radii ? ", full radii" : ""));
        run(skeleton_data_set(), {c.full_radii ? "G C" : "G B"});
        ASSERT_EQ(atoms_named("C7").size(), 1u);
        const std::multiset<std::string> bonds = bond_pairs();
        ASSERT_EQ(bonds, (std::multiset<std::string>{"C1-C2", "C1-C3", "C1-C4", "C2-C5", "C5-C6"}));
        cut_off({"C1", "C5", "C6", "C7"});
        const std::vector<AtomState> before = ordinary_atoms();
        std::map<std::string, AtomState> old;
        for (const auto& a : before) old[a.name] = a;
        const double scale = c.full_radii ? 5.0 : 1.0;  // full radii are 5 x the effective ones
        auto stub_distance = [&](const std::string& atom, const std::string& partner) {
            const double d = distance(old[atom].at, old[partner].at);
            const double rs = old[atom].radius / scale, rp = old[partner].radius / scale;
            return (d - rp - rs) * c.value + rp;
        };

        const std::string make = std::string("T F 1 ") + c.t, undo = std::string("T F 2 ") + c.t;
        more({make});
        // C6 (bonded only to the cut-off C5) and C7 (alone) are gone; C1 is three stubs.
        EXPECT_EQ(atom_named("C6"), 0);
        EXPECT_EQ(atom_named("C7"), 0);
        const std::vector<int32_t> c1 = atoms_named("C1");
        ASSERT_EQ(c1.size(), 3u);
        std::set<std::string> reached;
        for (const int32_t s : c1) {
            const std::vector<int32_t> p = partners_of(s);
            ASSERT_EQ(p.size(), 1u) << "every stub keeps one bond";
            const std::string partner = label(p[0]);
            reached.insert(partner);
            EXPECT_NEAR(distance(position(s), position(p[0])), stub_distance("C1", partner), 1e-4) << partner;
            // On the old bond, between the partner and C1's old place.
            const double along = distance(position(s), old["C1"].at) + distance(position(s), old[partner].at);
            EXPECT_NEAR(along, distance(old["C1"].at, old[partner].at), 1e-4) << partner;
            EXPECT_NEAR(atom_table.radius[s], old["C1"].radius / scale / 100000.0, 1e-9);
            EXPECT_EQ(has_flag(s, kStubCopy), s != c1.front());
        }
        EXPECT_EQ(reached, (std::set<std::string>{"C2", "C3", "C4"}));
        const int32_t c5 = atom_named("C5");
        EXPECT_NEAR(distance(position(c5), position(atom_named("C2"))), stub_distance("C5", "C2"), 1e-4);
        EXPECT_EQ(bond_pairs(), (std::multiset<std::string>{"C1-C2", "C1-C3", "C1-C4", "C2-C5"}));
        for (const char* kept : {"C2", "C3", "C4"}) {
            const int32_t i = atom_named(kept);
            EXPECT_EQ(position(i), old[kept].at) << kept;
            EXPECT_EQ(atom_table.radius[i], old[kept].radius) << kept;
        }

        // A second T F 1 finds only stubs: nothing changes.
        const std::vector<AtomState> stubs = ordinary_atoms();
        more({make});
        const std::vector<AtomState> again = ordinary_atoms();
        ASSERT_EQ(again.size(), stubs.size());
        for (std::size_t k = 0; k < again.size(); ++k) {
            EXPECT_EQ(again[k].name, stubs[k].name);
            EXPECT_EQ(again[k].at, stubs[k].at);
        }

        // T F 2 with the same t: the copies go and every atom is back.
        more({undo});
        const std::vector<AtomState> after = ordinary_atoms();
        ASSERT_EQ(after.size(), 5u);
        for (const auto& a : after) {
            ASSERT_TRUE(old.count(a.name)) << a.name;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.at[k], old[a.name].at[k], 1e-4) << a.name;
            EXPECT_NEAR(a.radius, old[a.name].radius, 1e-6 * old[a.name].radius) << a.name;
        }
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) EXPECT_FALSE(has_flag(i, kStubCopy)) << i;
        // The bond search finds the old bonds among the atoms that stayed.
        more({"A B"});
        EXPECT_EQ(bond_pairs(), (std::multiset<std::string>{"C1-C2", "C1-C3", "C1-C4", "C2-C5"}));
    }
}

TEST_F(BondStubsTest, DeletionOnlyAndSelections) {
    // T F 0 deletes the cut-off atoms without partners and leaves the others as they are.
    run(skeleton_data_set(), {});
    cut_off({"C1", "C5", "C6", "C7"});
    std::map<std::string, AtomState> old;
    for (const auto& a : ordinary_atoms()) old[a.name] = a;
    more({"T F 0"});
    std::set<std::string> names;
    for (const auto& a : ordinary_atoms()) {
        names.insert(a.name);
        EXPECT_EQ(a.at, old[a.name].at) << a.name;
        EXPECT_EQ(a.radius, old[a.name].radius) << a.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"C1", "C2", "C3", "C4", "C5"}));

    // With a selection only the selected atoms take part: C5 becomes a stub on C2, while C1
    // (not selected) stays whole and C6 and C7 stay; a selected bond is not deleted.
    run(skeleton_data_set(), {});
    cut_off({"C1", "C5", "C6", "C7"});
    old.clear();
    for (const auto& a : ordinary_atoms()) old[a.name] = a;
    more({"T F 1 1 C2 C5 C6"});
    names.clear();
    for (const auto& a : ordinary_atoms()) names.insert(a.name);
    EXPECT_EQ(names, (std::set<std::string>{"C1", "C2", "C3", "C4", "C5", "C7"}));
    EXPECT_EQ(position(atom_named("C1")), old["C1"].at);
    const double d = distance(old["C5"].at, old["C2"].at);
    EXPECT_NEAR(distance(position(atom_named("C5")), position(atom_named("C2"))), d - old["C5"].radius, 1e-4);
    EXPECT_EQ(bond_pairs(), (std::multiset<std::string>{"C1-C2", "C1-C3", "C1-C4", "C2-C5"}));

    run(skeleton_data_set(), {});
    cut_off({"C5"});
    more({"T F 1 1 C1 C2 = C1-C4"});
    EXPECT_EQ(bond_pairs(), (std::multiset<std::string>{"C1-C2", "C1-C3", "C1-C4", "C2-C5", "C5-C6"}));
}

TEST_F(BondStubsTest, FullAtomTableEndsTheCopiesOnce) {
    run(skeleton_data_set(), {});
    cut_off({"C1", "C7"});
    // Fill the table with far copies of C3 that no bond reaches.
    const int32_t from = atom_named("C3");
    while (atom_table.atom_count < kAtomLimit) {
        const int32_t a = atom_table.atom_count + 1;
        atom_table.copy_atom(a, from);
        atom_table.z[a] += 50.0f + static_cast<float>(a % 100);
        atom_table.atom_count = a;
    }
    more({"T F 1 0.5"});
    EXPECT_EQ(answer_to("T F 1 0.5"), std::vector<std::string>{"Too many atoms !!"});
    // C1 stands on its first bond and keeps the others; C7 is gone.
    ASSERT_EQ(atoms_named("C1").size(), 1u);
    EXPECT_EQ(partners_of(atom_named("C1")).size(), 3u);
    EXPECT_EQ(atom_named("C7"), 0);
    EXPECT_EQ(atom_table.atom_count, kAtomLimit - 1);
}

// A crystal whose nitrogens are marked as cut off (C F 0 N): T F 1 and T F 2 with the same t
// bring every atom that stays back to its place.
TEST_F(BondStubsTest, CrystalStubsGoBack) {
    const std::string text = read_text(source_tests_folder() / "structure/fixtures/foreign/shelx/thpp.ins");
    for (const char* t : {"1", "0.5"}) {
        SCOPED_TRACE(std::string("t = ") + t);
        TearDown();
        SetUp();
        write("thpp.ins", text);
        session({"USE XTALDATAF 1 \"thpp.ins\"", "U M 0", "C F 0 N"});
        int32_t cut = 0, lone = 0;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            if (element_of(i) == 1 || !has_flag(i, kCutOff)) continue;
            ++cut;
            bool partner = false;
            for (const int32_t p : partners_of(i)) partner = partner || (element_of(p) != 1 && !has_flag(p, kCutOff));
            lone += partner ? 0 : 1;
        }
        ASSERT_GT(cut, 0);
        const std::vector<AtomState> before = ordinary_atoms();
        more({std::string("T F 1 ") + t});
        int32_t copies = 0;
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) copies += has_flag(i, kStubCopy) ? 1 : 0;
        EXPECT_GT(copies, 0);
        EXPECT_EQ(ordinary_atoms().size(), before.size() + static_cast<std::size_t>(copies - lone));
        more({std::string("T F 2 ") + t});
        const std::vector<AtomState> after = ordinary_atoms();
        EXPECT_EQ(after.size(), before.size() - static_cast<std::size_t>(lone));
        // Every atom that stays is back where an atom of that name stood.
        std::vector<bool> used(before.size(), false);
        for (const auto& a : after) {
            bool found = false;
            for (std::size_t k = 0; k < before.size() && !found; ++k) {
                if (used[k] || before[k].name != a.name || distance(before[k].at, a.at) > 2e-4) continue;
                EXPECT_NEAR(a.radius, before[k].radius, 1e-5 * before[k].radius) << a.name;
                used[k] = found = true;
            }
            EXPECT_TRUE(found) << a.name << " at " << a.at[0] << " " << a.at[1] << " " << a.at[2];
        }
    }
}

}  // namespace
}  // namespace gittron
