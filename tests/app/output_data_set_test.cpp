// U O through the command reader: the own data set read back with U I in a fresh folder
// gives the same atoms, bonds and drawing parameters; models that do not fit the cards are
// refused before anything is written; the crystal data sets read back to the same
// fractional positions and to the unit cell of gemmi's expansion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "structure/zpar_fields.hpp"
#include "tests/app/selection_fixture.hpp"
#include "tests/structure/cif_support.hpp"

namespace gittron {
namespace {

namespace ct = converter_test;

struct AtomRow {
    int32_t element, label, colour, flags, label_position;
    float radius, x, y, z;
};
struct BondRow {
    int32_t code, style, kind;
    float radius;
};
struct ModelCopy {
    std::vector<AtomRow> atoms;
    std::vector<BondRow> bonds;  // the live bonds in order
    std::vector<std::string> parameters;  // the ZPAR cards
};

ModelCopy copy_of_model(int32_t parameter_groups) {
    ModelCopy m;
    const AtomTable& t = atom_table;
    for (int32_t i = 1; i <= atoms_in_use(); ++i) {
        m.atoms.push_back({t.element_code[i], t.label_code[i], t.colour_code[i], t.flag_word[i], t.label_position[i],
                           t.radius[i], t.x[i], t.y[i], t.z[i]});
    }
    for_each_bond([&](int32_t b) {
        m.bonds.push_back(
            {bond_table.bond_code[b], bond_table.style_code[b], bond_table.kind_flag[b], bond_table.bond_radius[b]});
    });
    for (int32_t g = 1; g <= parameter_groups; ++g) m.parameters.push_back(zpar_card_text(g));
    return m;
}

// Coordinates within 5e-5 A (F9.4), radii within 5e-4 (F8.3; F7.3 for sticks), the rest equal.
void expect_same_model(const ModelCopy& a, const ModelCopy& b) {
    ASSERT_EQ(a.atoms.size(), b.atoms.size());
    for (std::size_t i = 0; i < a.atoms.size(); ++i) {
        SCOPED_TRACE("atom " + std::to_string(i + 1));
        const AtomRow &p = a.atoms[i], &q = b.atoms[i];
        EXPECT_EQ(p.element, q.element);
        EXPECT_EQ(p.label, q.label);
        EXPECT_EQ(p.colour, q.colour);
        EXPECT_EQ(p.flags, q.flags);
        EXPECT_EQ(p.label_position, q.label_position);
        EXPECT_NEAR(p.radius, q.radius, 5e-4);
        EXPECT_NEAR(p.x, q.x, 5e-5);
        EXPECT_NEAR(p.y, q.y, 5e-5);
        EXPECT_NEAR(p.z, q.z, 5e-5);
    }
    ASSERT_EQ(a.bonds.size(), b.bonds.size());
    for (std::size_t k = 0; k < a.bonds.size(); ++k) {
        SCOPED_TRACE("bond " + std::to_string(k + 1));
        EXPECT_EQ(a.bonds[k].code, b.bonds[k].code);
        EXPECT_EQ(a.bonds[k].style, b.bonds[k].style);
        EXPECT_EQ(a.bonds[k].kind, b.bonds[k].kind);
        EXPECT_NEAR(a.bonds[k].radius, b.bonds[k].radius, 5e-4);
    }
    EXPECT_EQ(a.parameters, b.parameters);
}

std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.rfind(word, 0) == 0) out.push_back(l);
    }
    return out;
}

class OutputDataSetTest : public testing_support::SelectionSession {
protected:
    // Starts again with fresh blocks in a fresh folder.
    void fresh_folder() {
        SelectionSession::TearDown();
        SelectionSession::SetUp();
    }
    std::string text_of(const std::string& name) const { return testing_support::read_text(path(name)); }
    // The project's copy of a foreign test file (or the shared one); empty when neither is there.
    static std::string foreign(const std::string& name) {
        const std::filesystem::path p = ct::foreign_file(name);
        return p.empty() ? std::string() : ct::read_text(p);
    }
    static std::vector<std::string> lines_of(const std::string& text) { return testing_support::split(text); }
};

// Ethanol without its hydrogens.
constexpr const char* kEthanol =
    "TITL ethanol\nCELL 20 20 20 90 90 90\n"
    "ATOM C1 0.5 0.5 0.5\nATOM C2 0.577 0.5 0.5\nATOM O1 0.6 0.5675 0.5\nEND\n";

TEST_F(OutputDataSetTest, OwnDataSetReadsBackToTheSameModel) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> lines;
        const char* write;
        int32_t parameter_groups;
        std::size_t atoms = 9;  // at least
    };
    const std::string benzene = testing_support::read_text(testing_support::source_tests_folder() / "e2e/fixtures/benzene.dat");
    const std::string quartz = foreign("cif/SiO2-Quartz-alpha.cif");
    const std::string protein = foreign("pdb/1yjp_P21.pdb");
    ASSERT_FALSE(quartz.empty());
    ASSERT_FALSE(protein.empty());
    const Case cases[] = {
        {"quartz", {{"quartz.cif", quartz}}, {"U X 6 \"quartz.cif\""}, "U O \"out.dat\"", 7},
        {"1yjp, in groups", {{"1yjp.pdb", protein}}, {"U X 5 \"1yjp.pdb\""}, "U O \"out.dat\"", 7},
        {"benzene with bonds, radii, colours and parameters changed",
         {{"benzene.dat", benzene}},
         {"U I \"benzene.dat\"", "K B C1 = C2", "K B C4 = H4", "A B C1 C4", "C R 0.55 C1", "C C 3 H1", "C S 7 C2",
          "M D 0.5", "M L 0.3"},
         "U O \"out.dat\"",
         7},
        {"quartz in layout 92", {{"quartz.cif", quartz}}, {"U X 6 \"quartz.cif\""}, "U O 10 \"out.dat\"", 6},
        {"ethanol with hydrogens added, a bond deleted, radii, colours and parameters changed",
         {{"ethanol.dat", kEthanol}},
         {"U I \"ethanol.dat\"", "A H", "K B C1 = C2", "C R 0.3 H", "C C 5 H", "M D 0.5"},
         "U O 0 \"out.dat\"",
         7,
         17},  // 8 corners, 3 atoms and 6 hydrogens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_folder();
        for (const auto& [name, text] : c.files) write(name, text);
        std::vector<std::string> lines = c.lines;
        lines.push_back(c.write);
        session(lines);
        const ModelCopy written = copy_of_model(c.parameter_groups);
        ASSERT_GE(written.atoms.size(), c.atoms);
        ASSERT_FALSE(written.bonds.empty());
        const std::string text = text_of("out.dat");
        ASSERT_FALSE(text.empty());
        fresh_folder();
        write("out.dat", text);
        session({"U I \"out.dat\""});
        expect_same_model(written, copy_of_model(c.parameter_groups));
    }
}

// The model really changed before it was written (the deleted bond C1-C2 is gone), K O
// writes the same, and 1yjp keeps its residue groups.
TEST_F(OutputDataSetTest, RoundTripModelsCarryTheirChanges) {
    write("benzene.dat", testing_support::read_text(testing_support::source_tests_folder() / "e2e/fixtures/benzene.dat"));
    session({"U I \"benzene.dat\"", "K B C1 = C2", "C R 0.55 C1", "C C 3 H1", "U O \"out.dat\"", "K O \"k.dat\""});
    const std::vector<std::string> cards = lines_of(text_of("out.dat"));
    EXPECT_EQ(text_of("k.dat"), text_of("out.dat"));  // K O runs U O
    EXPECT_EQ(cards[3], "ATOM   C1       1.3900   0.0000   0.0000   0.550   1026  90067         0");
    EXPECT_EQ(cards[9], "ATOM   H1       2.4800   0.0000   0.0000   1.200   3122  90067         0");
    for (const std::string& card : lines_starting(cards, "CONN")) EXPECT_EQ(card.find("  40002 "), std::string::npos) << card;
    const std::string protein = foreign("pdb/1yjp_P21.pdb");
    write("1yjp.pdb", protein);
    session({"U X 5 \"1yjp.pdb\"", "U O \"out.dat\""});
    EXPECT_GE(lines_starting(lines_of(text_of("out.dat")), "GRUP").size(), 6u);
}

// 4JSV (22,194 atoms) cannot be written in layout 92, whose bond codes pack the atoms with
// 10,000, but in layout 96; a model moved beyond the F9.4 fields is refused and the file of
// that name is kept as it was.
TEST_F(OutputDataSetTest, ModelsThatDoNotFitAreRefused) {
    const std::string big = foreign("pdb/4JSV_22194-atoms.pdb");
    if (big.empty()) {
        if (ct::may_skip_shared()) GTEST_SKIP() << "no shared test data";
        FAIL() << "pdb/4JSV_22194-atoms.pdb missing";
    }
    write("4jsv.pdb", big);
    write("benzene.dat", testing_support::read_text(testing_support::source_tests_folder() / "e2e/fixtures/benzene.dat"));
    write("far.dat", "kept\n");
    session({"U X 5 \"4jsv.pdb\"", "U O 10 \"old.dat\"", "U O \"new.dat\"", "U I \"benzene.dat\"", "T S 20000 0 0",
             "U O \"far.dat\"", "U O 10 \"far.dat\""});
    EXPECT_EQ(answer_to("U O 10 \"old.dat\""), std::vector<std::string>{"Atom numbers above 9999: layout 92 refused !!"});
    EXPECT_FALSE(std::filesystem::exists(path("old.dat")));
    EXPECT_EQ(lines_starting(lines_of(text_of("new.dat")), "ATOM").size(), 22194u + 8u);
    const std::vector<std::string> refused{"Value too large for its card field: nothing written !!"};
    EXPECT_EQ(answer_to("U O \"far.dat\""), refused);
    EXPECT_EQ(answer_to("U O 10 \"far.dat\""), refused);
    EXPECT_EQ(text_of("far.dat"), "kept\n");
}

// U O 1 read back (typing END: the crystal data set has none) and written again gives the
// same fractional positions.
TEST_F(OutputDataSetTest, CrystalDataSetReadsBackToTheSamePositions) {
    write("quartz.cif", foreign("cif/SiO2-Quartz-alpha.cif"));
    session({"U X 6 \"quartz.cif\"", "U O 1 \"first.dat\""});
    const std::string first = text_of("first.dat");
    const std::vector<std::string> atoms = lines_starting(lines_of(first), "ATOM");
    ASSERT_EQ(atoms.size(), 12u);
    fresh_folder();
    write("first.dat", first);
    session({"U I \"first.dat\"", "END", "U O 1 \"second.dat\""});
    EXPECT_EQ(lines_starting(lines_of(text_of("second.dat")), "ATOM"), atoms);
}

// U O 2 and U O 3 with their symmetry cards read back to gemmi's unit cell: quartz 9 sites,
// gypsum 48.
TEST_F(OutputDataSetTest, CrystalDataSetsWithSymmetryGiveGemmisCell) {
    std::vector<std::string> skipped;
    const std::vector<ct::ExpectedCell> expected = ct::expected_cells(skipped);
    const std::map<std::string, std::size_t> sites = {{"SiO2-Quartz-alpha.cif", 9}, {"CaSO4-2H2O-Gypsum.cif", 48}};
    for (const auto& [name, count] : sites) {
        const std::string& file = name;
        const auto e = std::find_if(expected.begin(), expected.end(), [&](const ct::ExpectedCell& c) { return c.file == file; });
        ASSERT_NE(e, expected.end()) << file;
        ASSERT_EQ(e->cell.size(), count);
        for (const char* variant : {"2", "3"}) {
            SCOPED_TRACE(file + " U O " + variant);
            fresh_folder();
            write("in.cif", foreign("cif/" + file));
            session({"U X 6 \"in.cif\"", std::string("U O ") + variant + " \"crystal.dat\""});
            const std::string text = text_of("crystal.dat");
            ASSERT_FALSE(lines_starting(lines_of(text), "SYMM").empty());
            fresh_folder();
            write("crystal.dat", text);
            session({"U I \"crystal.dat\"", "END"});
            const ct::SiteDifference d = ct::best_cell_difference(e->cell, ct::cell_of_cards(lines_of(text)));
            EXPECT_TRUE(d.empty()) << d.size() << " differences, first: " << d.first();
        }
    }
}

}  // namespace
}  // namespace gittron
