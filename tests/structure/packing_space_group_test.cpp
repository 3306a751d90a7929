// Packing through the reader: every space-group entry packs one atom in general position
// into one cell as often as the group's general multiplicity; real structures packed
// automatically give the counts of an independent expansion.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/structure/packing_support.hpp"

namespace gittron {
namespace {

using namespace packing_test;

// The coordinates are all different and lie on no symmetry element, so each operator gives an
// image of its own and the expected count is simply the length of the operator list. An atom at 0
// would also appear at 1 and be counted more than once. The expected count depends on the
// operators alone, so one cell serves every entry.
TEST_F(PackingReaderTest, EverySpaceGroupEntryGivesItsGeneralMultiplicity) {
    const auto entries = space_group_test::file_entries();
    // Without this floor a list that came back short or empty would let the loop pass having
    // tested little or nothing.
    ASSERT_GT(entries.size(), 500u);
    const auto& oracle = space_group_test::oracle();
    for (const auto& e : entries) {
        SCOPED_TRACE(e.symbol);
        const auto it = oracle.find(space_group_test::without_blanks(e.symbol));
        ASSERT_NE(it, oracle.end());
        read("CELL 10 11 12 90 90 90\nATOM C1 0.0731 0.1913 0.3127\nSPGR " + e.symbol + "\nBOX 0 1 0 1 0 1\nEND\n");
        EXPECT_EQ(atoms_without_corners(), static_cast<int>(it->second.codes.size()));
        EXPECT_EQ(corners(), 8);
    }
}

// The cell is the text that follows CELL on the card: one edge for the cubic structures, three for
// the orthorhombic one.
struct RealStructure {
    const char* name;
    const char* symbol;      // as the SPGR card gives it
    const char* oracle_key;  // the same without blanks
    std::string cell;
    std::vector<std::pair<std::string, Position>> atoms;
};

// No BOX card is written, so the reader has to choose the packing range itself; the test expects
// it to come to one whole cell.
std::string data_set_text(const RealStructure& s) {
    std::ostringstream out;
    out << "TITL " << s.name << "\nCELL " << s.cell << "\n";
    for (const auto& [label, p] : s.atoms) out << "ATOM " << label << " " << p[0] << " " << p[1] << " " << p[2] << "\n";
    out << "SPGR " << s.symbol << "\nEND\n";
    return out.str();
}

// Atom sites of a CIF (label, x, y, z from the first four columns of the site loop).
std::vector<std::pair<std::string, Position>> cif_sites(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::pair<std::string, Position>> out;
    bool in_loop = false;
    int columns = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("_atom_site_", 0) == 0) {
            in_loop = true;
            ++columns;
            continue;
        }
        if (!in_loop) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        // The first line that is no site row ends the reading once sites have been collected, so a
        // later loop cannot add to them. Before that, such lines are only skipped.
        if (w.empty() || w[0][0] == '_' || w[0] == "loop_" || static_cast<int>(w.size()) < 6) {
            if (!out.empty()) break;
            continue;
        }
        // label, type, multiplicity, Wyckoff letter, x, y, z (uncertainties in brackets).
        const auto number = [](std::string t) { return std::stod(t.substr(0, t.find('('))); };
        // A value such as 0.0490(5) is cut to 0.0490 at its bracket; without a bracket find gives
        // npos and the whole word is converted.
        out.push_back({w[0], {number(w[4]), number(w[5]), number(w[6])}});
    }
    (void)columns;
    return out;
}

TEST_F(PackingReaderTest, RealStructuresPackLikeAnIndependentExpansion) {
    std::vector<RealStructure> structures = {
        {"aluminium", "F m -3 m", "Fm-3m", "4.0495", {{"AL1", {0, 0, 0}}}},
        {"silicon", "F d -3 m", "Fd-3m", "5.431", {{"SI1", {0, 0, 0}}}},
    };
    const std::filesystem::path cif = std::filesystem::path(GITTRON_SHARED_DATA) / "cif" / "LaMnO3.cif";
    if (std::filesystem::exists(cif)) {
        RealStructure lamno3{"LaMnO3", "P b n m", "Pbnm", "5.5367 5.7473 7.6929", cif_sites(cif.string())};
        ASSERT_EQ(lamno3.atoms.size(), 4u);
        structures.push_back(lamno3);
    } else if (std::getenv("CI") != nullptr) {
        // A missing CIF is an error only where CI is set; elsewhere the test goes on with the two
        // built-in structures.
        FAIL() << "missing " << cif;
    }
    // These fixed counts guard the expansion itself. They follow the order of the structures, so
    // the CIF one must stay last, as it may be absent.
    const int expected_counts[] = {14, 18, 28};
    for (std::size_t i = 0; i < structures.size(); ++i) {
        const RealStructure& s = structures[i];
        SCOPED_TRACE(s.name);
        std::vector<Position> sites;
        for (const auto& a : s.atoms) sites.push_back(a.second);
        // The small margin keeps images at both 0 and 1. For aluminium the corner atom counts 2 x
        // 2 x 2 = 8 and the three face centres 2 each, which makes 14; silicon has four more
        // inside the cell, 18.
        const int expected = count_in_box(cell_images(s.oracle_key, sites), -0.0001, 1.0001);
        EXPECT_EQ(expected, expected_counts[i]);
        read(data_set_text(s));
        EXPECT_EQ(atoms_without_corners(), expected);
        EXPECT_EQ(corners(), 8);
        std::ostringstream report;
        // The count is padded to five places: 14 gets three blanks here on top of the three before
        // it.
        report << "   " << std::string(5 - std::to_string(expected).size(), ' ') << expected << " atoms +   8 corners";
        EXPECT_TRUE(shown(report.str())) << report.str();
        // The same line written out in full checks the padding built above.
        if (i == 0) {
            EXPECT_TRUE(shown("      14 atoms +   8 corners"));
        }
    }
}

}  // namespace
}  // namespace gittron
