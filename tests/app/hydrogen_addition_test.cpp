// A H through the command reader: the hydrogens of ethane, ethene, ammonia and water stand
// at the bond lengths and angles of their parent's element and bonds, measured here from the
// coordinates, with and without a selection; a full table stops with its message and keeps
// the hydrogens added; per-atom bond lists give the same model as the scan of the bond table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "analysis/hydrogen_addition.hpp"
#include "common/element_table.hpp"
#include "common/parameter_block.hpp"
#include "tests/app/selection_fixture.hpp"
#include "tests/support/random_model.hpp"

namespace gittron {
namespace {

using Point = std::array<double, 3>;

struct Place {
    const char* name;
    Point at;  // A, around the cell centre
};

constexpr double kCell = 40.0;
constexpr double kTetrahedral = 109.4712;

double distance(int32_t a, int32_t b) {
    const double dx = atom_table.x[a] - atom_table.x[b], dy = atom_table.y[a] - atom_table.y[b];
    const double dz = atom_table.z[a] - atom_table.z[b];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle a-c-b in degrees.
double angle(int32_t a, int32_t c, int32_t b) {
    const double u[3] = {atom_table.x[a] - atom_table.x[c], atom_table.y[a] - atom_table.y[c], atom_table.z[a] - atom_table.z[c]};
    const double v[3] = {atom_table.x[b] - atom_table.x[c], atom_table.y[b] - atom_table.y[c], atom_table.z[b] - atom_table.z[c]};
    const double cosine = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) /
                          std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / 3.141592653589793;
}

// The atoms bonded to the atom, from the bond table.
std::vector<int32_t> bonded_to(int32_t atom) {
    std::vector<int32_t> out;
    for_each_bond([&](int32_t b) {
        const int32_t code = bond_table.bond_code[b];
        if (bond_first_atom(code) == atom) out.push_back(bond_second_atom(code));
        if (bond_second_atom(code) == atom) out.push_back(bond_first_atom(code));
    });
    return out;
}

bool is_hydrogen(int32_t atom) { return element_of(atom) == element_table.symbol_code[1]; }

class HydrogenAdditionTest : public testing_support::SelectionSession {
protected:
    static std::string data_set(const std::vector<Place>& atoms) {
        std::string text = "TITL molecule\nCELL 40 40 40 90 90 90\n";
        char line[96];
        for (const Place& p : atoms) {
            std::snprintf(line, sizeof line, "ATOM %s %.6f %.6f %.6f\n", p.name, 0.5 + p.at[0] / kCell,
                          0.5 + p.at[1] / kCell, 0.5 + p.at[2] / kCell);
            text += line;
        }
        return text + "END\n";
    }
    // A fresh session that reads the molecule, notes its atom count, and runs the lines.
    void run(const std::vector<Place>& atoms, const std::vector<std::string>& lines) {
        TearDown();
        SetUp();
        write("model.dat", data_set(atoms));
        session({"USE INPTF \"model.dat\""});
        atoms_before_ = atoms_in_use();
        session(lines);
    }
    // The atom read with this label.
    int32_t named(const std::string& name) const {
        for (int32_t i = 1; i <= atoms_before_; ++i)
            if (label(i) == name) return i;
        ADD_FAILURE() << "no atom " << name;
        return 1;
    }
    std::vector<int32_t> added() const {
        std::vector<int32_t> out;
        for (int32_t i = atoms_before_ + 1; i <= atoms_in_use(); ++i) out.push_back(i);
        return out;
    }
    int32_t atoms_before_ = 0;
};

const std::vector<Place> kEthane = {{"C1", {0, 0, 0}}, {"C2", {1.54, 0, 0}}};
const std::vector<Place> kEthene = {{"C1", {0, 0, 0}}, {"C2", {0.8, 1.0, 0.4}}};  // 1.34 A apart
const std::vector<Place> kAmmonia = {{"N1", {0, 0, 0}}, {"H1", {0.3, 0.4, 0.9}}};  // 1.03 A
const std::vector<Place> kWater = {{"O1", {0, 0, 0}}, {"H1", {0.0, 0.6, -0.75}}};  // 0.96 A

TEST_F(HydrogenAdditionTest, MoleculesGetTheirHydrogensAtTheBondLengthsAndAngles) {
    struct Case {
        const char* what;
        const std::vector<Place>& atoms;
        const char* command;
        int32_t hydrogens;     // added
        double length;         // parent-H
        double bond_angle;     // between any two bonds of a parent that got hydrogens
    };
    const Case cases[] = {
        {"ethane", kEthane, "A H", 6, 1.07, kTetrahedral},
        {"ethane, carbons selected", kEthane, "A H C", 6, 1.07, kTetrahedral},
        {"ethene", kEthene, "A H", 4, 1.07, 120.0},
        {"ethene, carbons selected", kEthene, "A H C1 C2", 4, 1.07, 120.0},
        {"ammonia", kAmmonia, "A H", 2, 1.01, kTetrahedral},
        {"ammonia, nitrogen selected", kAmmonia, "A H N1", 2, 1.01, kTetrahedral},
        {"ammonia, two given", kAmmonia, "A H 2 N", 2, 1.01, kTetrahedral},
        {"water", kWater, "A H", 1, 0.95, kTetrahedral},
        {"water, oxygen selected", kWater, "A H O", 1, 0.95, kTetrahedral},
        {"water, one given", kWater, "A H 1", 1, 0.95, kTetrahedral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.atoms, {c.command});
        const std::vector<int32_t> hydrogens = added();
        ASSERT_EQ(static_cast<int32_t>(hydrogens.size()), c.hydrogens);
        std::map<int32_t, int32_t> per_parent;
        for (int32_t h : hydrogens) {
            EXPECT_TRUE(is_hydrogen(h));
            EXPECT_GT(atom_table.element_code[h], 0);
            const std::vector<int32_t> parent = bonded_to(h);
            ASSERT_EQ(parent.size(), 1u);
            EXPECT_FALSE(is_hydrogen(parent[0]));
            EXPECT_NEAR(distance(h, parent[0]), c.length, 2e-4);
            EXPECT_EQ(atom_table.label_code[h], atom_table.label_code[parent[0]]);
            per_parent[parent[0]] += 1;
        }
        for (const auto& [parent, count] : per_parent) {
            const std::vector<int32_t> partners = bonded_to(parent);
            for (std::size_t i = 0; i < partners.size(); ++i)
                for (std::size_t j = i + 1; j < partners.size(); ++j)
                    EXPECT_NEAR(angle(partners[i], parent, partners[j]), c.bond_angle, 0.02)
                        << label(partners[i]) << "-" << label(parent) << "-" << label(partners[j]);
        }
        if (&c.atoms == &kEthene) {
            // Both carbons' hydrogens lie in one plane with the carbons.
            const int32_t c1 = named("C1"), c2 = named("C2");
            for (int32_t h : hydrogens) {
                const double u[3] = {atom_table.x[c2] - atom_table.x[c1], atom_table.y[c2] - atom_table.y[c1],
                                     atom_table.z[c2] - atom_table.z[c1]};
                const int32_t h0 = hydrogens[0];
                const double v[3] = {atom_table.x[h0] - atom_table.x[c1], atom_table.y[h0] - atom_table.y[c1],
                                     atom_table.z[h0] - atom_table.z[c1]};
                const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                const double w[3] = {atom_table.x[h] - atom_table.x[c1], atom_table.y[h] - atom_table.y[c1],
                                     atom_table.z[h] - atom_table.z[c1]};
                const double height = (n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                EXPECT_NEAR(height, 0.0, 1e-3) << label(h);
            }
        }
    }
}

// The other rules of the automatic count and of a given number, and selections that give
// nothing: selected hydrogens get no hydrogens, and an expression that matches no atom adds
// none anywhere.
TEST_F(HydrogenAdditionTest, CountsGeometriesAndSelections) {
    struct Case {
        const char* what;
        std::vector<Place> atoms;
        const char* command;
        std::vector<std::string> parents;  // label of each added hydrogen's parent, in order
        double length;
    };
    const Case cases[] = {
        {"only C1 selected", kEthane, "A H C1", {"C1", "C1", "C1"}, 1.07},
        {"selected hydrogen", kAmmonia, "A H H1", {}, 0.0},
        {"selected hydrogen, one given", kAmmonia, "A H 1 H1", {}, 0.0},
        {"nothing matched", kEthane, "A H N", {}, 0.0},
        {"carbon between a double and a single bond: one opposite the bond sum",
         {{"C1", {0, 0, 0}}, {"C2", {1.34, 0, 0}}, {"C3", {-0.75, 1.3, 0}}}, "A H C1", {"C1"}, 1.07},
        {"oxygen with two partners", {{"O1", {0, 0, 0}}, {"C1", {1.43, 0, 0}}, {"C2", {-0.5, 1.34, 0}}}, "A H O1", {}, 0.0},
        {"acetylene: one each, in line", {{"C1", {0, 0, 0}}, {"C2", {1.2, 0, 0}}}, "A H", {"C1", "C2"}, 1.07},
        {"given number on sulphur", {{"S1", {0, 0, 0}}, {"C1", {1.8, 0, 0}}}, "A H 2 S1", {"S1", "S1"}, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.atoms, {c.command});
        std::vector<std::string> parents;
        for (int32_t h : added()) {
            const std::vector<int32_t> parent = bonded_to(h);
            ASSERT_EQ(parent.size(), 1u);
            parents.push_back(label(parent[0]));
            EXPECT_NEAR(distance(h, parent[0]), c.length, 2e-4);
        }
        EXPECT_EQ(parents, c.parents);
    }
    // The single hydrogen of C1 (between C2 and C3) lies opposite the sum of its bonds.
    run({{"C1", {0, 0, 0}}, {"C2", {1.34, 0, 0}}, {"C3", {-0.75, 1.3, 0}}}, {"A H C1"});
    ASSERT_EQ(added().size(), 1u);
    const int32_t h = added()[0], c1 = named("C1");
    EXPECT_NEAR(angle(h, c1, named("C2")), angle(h, c1, named("C3")), 0.02);
    EXPECT_GT(angle(h, c1, named("C2")), 90.0);
    // Acetylene stays straight.
    run({{"C1", {0, 0, 0}}, {"C2", {1.2, 0, 0}}}, {"A H"});
    EXPECT_NEAR(angle(atoms_before_ + 1, named("C1"), named("C2")), 180.0, 0.02);
}

// A full atom table (message 308) or bond table (-308) stops the addition; what was added stays.
TEST_F(HydrogenAdditionTest, FullTablesStopAndKeepTheHydrogensAdded) {
    for (const bool atoms_full : {true, false}) {
        SCOPED_TRACE(atoms_full ? "atom table" : "bond table");
        run(kEthane, {});
        if (atoms_full) {
            // Unbonded atoms take all but four places.
            while (atom_table.atom_count < kAtomLimit - 4) {
                const int32_t n = ++atom_table.atom_count;
                atom_table.copy_atom(n, 1);
            }
        } else {
            while (bond_table.bond_count < kAtomLimit - 2) bond_table.bond_code[++bond_table.bond_count] = 0;
        }
        const int32_t first = atom_table.atom_count + 1;
        session({"A H"});
        const int32_t expected = atoms_full ? 4 : 2;
        EXPECT_EQ(atom_table.atom_count, first + expected - 1);
        for (int32_t h = first; h < first + expected; ++h) {
            ASSERT_TRUE(is_hydrogen(h));
            const std::vector<int32_t> parent = bonded_to(h);
            ASSERT_EQ(parent.size(), 1u);
            EXPECT_NEAR(distance(h, parent[0]), 1.07, 2e-4);
        }
        const std::vector<std::string> answer = answer_to("A H");
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(answer.back(), atoms_full ? "Too many atoms !!" : "Too many bonds !!");
    }
}

// An atom with more partners than the partner list keeps: the bond directions are summed
// over the 15 kept, and the hydrogen (one given, as a pair on two or more partners) stands
// tetrahedrally to that sum.
TEST_F(HydrogenAdditionTest, ManyPartnersAreSummedOverTheKeptOnes) {
    const auto add = [](const char* symbol, double x, double y, double z) {
        const int32_t n = ++atom_table.atom_count;
        atom_table.element_code[n] = element_code_of_symbol(symbol);
        atom_table.label_code[n] = n;
        atom_table.flag_word[n] = 90000;
        atom_table.x[n] = static_cast<float>(x);
        atom_table.y[n] = static_cast<float>(y);
        atom_table.z[n] = static_cast<float>(z);
        if (n > 1) testing_support::add_test_bond(1, n);
        return n;
    };
    add("C", 0, 0, 0);
    Point sum{0, 0, 0};
    for (int32_t k = 0; k < 18; ++k) {
        // 15 partners spread over the upper half, then three straight below.
        const double t = 0.3 + 0.08 * k, p = 2.4 * k;
        const Point d = k < 15 ? Point{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)} : Point{0.1 * k - 1.6, 0, -1};
        const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        add("C", 1.5 * d[0] / r, 1.5 * d[1] / r, 1.5 * d[2] / r);
        if (k < 15)
            for (int i = 0; i < 3; ++i) sum[static_cast<std::size_t>(i)] += d[static_cast<std::size_t>(i)] / r;
    }
    atom_table.element_code[1] = -atom_table.element_code[1];  // the centre alone selected
    command_reader.hide_mark = 1;
    command_reader.integer_arguments[1] = 1;
    command_reader.integer_arguments[2] = 2;
    HADD();
    ASSERT_EQ(atom_table.atom_count, 20);
    EXPECT_NEAR(distance(20, 1), 1.07, 2e-4);
    // The angle to the sum of the kept directions is 180 - 54.74 degrees.
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    const double cosine = (atom_table.x[20] * sum[0] + atom_table.y[20] * sum[1] + atom_table.z[20] * sum[2]) / (1.07 * length);
    EXPECT_NEAR(std::acos(cosine) * 180.0 / 3.141592653589793, 180.0 - 54.7356, 0.02);
}

// Random molecules with extra bonds (up to five partners), automatic and given numbers, with
// and without a selection: the bond lists and the bond-table scan give identical tables.
TEST_F(HydrogenAdditionTest, BondListsGiveTheSameModelAsTheScan) {
    struct Copy {
        std::vector<int32_t> codes;
        std::vector<float> coordinates;
    };
    const auto copy = [] {
        Copy c;
        for (int32_t i = 1; i <= atoms_in_use(); ++i) {
            c.codes.insert(c.codes.end(), {atom_table.element_code[i], atom_table.label_code[i], atom_table.flag_word[i]});
            c.coordinates.insert(c.coordinates.end(), {atom_table.x[i], atom_table.y[i], atom_table.z[i], atom_table.radius[i]});
        }
        for (int32_t b = 1; b <= bond_slots_in_use(); ++b) c.codes.push_back(bond_table.bond_code[b]);
        return c;
    };
    const int32_t arguments[][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {3, 1}, {3, 3}};
    for (const auto& a : arguments) {
        for (const bool selection : {false, true}) {
            SCOPED_TRACE(std::to_string(a[0]) + " " + std::to_string(a[1]) + (selection ? " selected" : ""));
            std::array<Copy, 2> results;
            for (int32_t plain = 0; plain <= 1; ++plain) {
                testing_support::build_random_molecules(3000, 12.0, 5);
                testing_support::fill_bond_table(2700, 6);
                if (selection) {
                    for (int32_t i = 1; i <= atom_table.atom_count; i += 3) atom_table.element_code[i] = -atom_table.element_code[i];
                }
                command_reader.hide_mark = selection ? 1 : 0;
                command_reader.no_selection_flag = 0;
                command_reader.integer_arguments[1] = a[0];
                command_reader.integer_arguments[2] = a[1];
                hydrogen_switch.plain_scan = plain;
                HADD();
                results[static_cast<std::size_t>(plain)] = copy();
            }
            EXPECT_GT(results[0].codes.size(), 3u * 3000 + 2700);
            EXPECT_EQ(results[0].codes, results[1].codes);
            EXPECT_EQ(results[0].coordinates, results[1].coordinates);
        }
    }
}

}  // namespace
}  // namespace gittron
