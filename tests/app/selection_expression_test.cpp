// Selection expressions typed through the command reader on benzene and on gypsum: names,
// groups, ranges, atom numbers, the whole model, pairs of sets with distance windows,
// inversion, the keyword aliases, and the syntax errors. Each case checks the atoms and bonds
// that the command saw marked, the selection state and the count line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/selection_lists.hpp"
#include "tests/app/selection_fixture.hpp"

namespace gittron {
namespace {

using testing_support::Marks;
using testing_support::SelectionSession;
using testing_support::read_text;
using testing_support::source_tests_folder;

class SelectionExpressionTest : public SelectionSession {
protected:
    // One session: the data set, then the line; the marks the command saw (none when the
    // selection stopped it) and the lines shown after it.
    struct Result {
        bool ran = false;
        Marks marks;
        std::vector<std::string> shown;
    };
    // The same in a fresh session (every block reset) with the data set files written first.
    Result fresh_run(const std::vector<std::pair<std::string, std::string>>& files,
                     const std::vector<std::string>& before, const std::string& line) {
        TearDown();
        SetUp();
        for (const auto& [name, text] : files) write(name, text);
        return run_on(before, line);
    }
    Result on_benzene(const std::string& line) {
        return fresh_run({{"benzene.dat", read_text(source_tests_folder() / "e2e/fixtures/benzene.dat")}},
                         {"USE INPTF \"benzene.dat\""}, line);
    }
    Result run_on(const std::vector<std::string>& before, const std::string& line) {
        std::vector<std::string> lines = before;
        lines.push_back(line);
        session(lines);
        Result r;
        r.shown = answer_to(line);
        for (const Marks& m : marks_) {
            if (m.line != line) continue;
            r.ran = true;
            r.marks = m;
        }
        return r;
    }
};

struct BenzeneCase {
    const char* line;
    const char* count_line;  // the 202 line as shown ("" when none)
    int32_t state;           // -1: the command does not run
    const char* atoms;
    const char* bonds;
};

TEST_F(SelectionExpressionTest, BenzeneExpressions) {
    const std::vector<BenzeneCase> cases = {
        // names, lists and groups
        {"C C 5 C", "        6A", 1, "C1 C2 C3 C4 C5 C6", ""},
        {"C C 5 C1 H4", "        2A", 1, "C1 H4", ""},
        {"C C 5 C'1", "        6A", 1, "C1 C2 C3 C4 C5 C6", ""},
        {"C C 5 C'2", "        0A     0B", -1, "", ""},
        {"C C 5 XY", "        0A     0B", -1, "", ""},
        {"C C 5 C (C1)", "        5A", 1, "C2 C3 C4 C5 C6", ""},
        // ranges; a range whose end never occurs runs to the end of the list (corners excepted)
        {"C C 5 C2-C4", "        3A", 1, "C2 C3 C4", ""},
        {"C C 5 C2-C4 C6", "        4A", 1, "C2 C3 C4 C6", ""},
        {"C C 5 C5-C9", "        8A", 1, "C5 C6 H1 H2 H3 H4 H5 H6", ""},
        // atom numbers, groups by number, and the whole model
        {"C C 5 #3", "        1A", 1, "C3", ""},
        {"C C 5 #2-#4", "        3A", 1, "C2 C3 C4", ""},
        {"C C 5 #11-#30", "        2A", 1, "H5 H6", ""},
        {"C C 5 #", "       12A", 1, "C1 C2 C3 C4 C5 C6 H1 H2 H3 H4 H5 H6", ""},
        {"C C 5 #'1", "       12A", 1, "C1 C2 C3 C4 C5 C6 H1 H2 H3 H4 H5 H6", ""},
        {"C C 5 GROUP1", "       12A", 1, "C1 C2 C3 C4 C5 C6 H1 H2 H3 H4 H5 H6", ""},
        {"C C 5 NR2", "        0A     0B", -1, "", ""},
        {"C C 5 =", "        0A     0B", 3, "", ""},
        {"C C 5 C =", "        0A     0B", 3, "", ""},
        {"C C 5 H1 =", "        0A     0B", -1, "", ""},  // a set A that no pair follows
        // pairs of sets and distance windows
        {"C C 5 C = H", "        6B", 2, "", "C1-H1 C2-H2 C3-H3 C4-H4 C5-H5 C6-H6"},
        {"C C 5 C = C", "        6B", 2, "", "C1-C2 C1-C6 C2-C3 C3-C4 C4-C5 C5-C6"},
        {"C C 5 C1 = #", "        3B", 2, "", "C1-C2 C1-C6 C1-H1"},
        {"C C 5 C = # < 1.2", "        6B", 2, "", "C1-H1 C2-H2 C3-H3 C4-H4 C5-H5 C6-H6"},
        {"C C 5 C = # LT 1.2", "        6B", 2, "", "C1-H1 C2-H2 C3-H3 C4-H4 C5-H5 C6-H6"},
        {"C C 5 C = # > 1.2", "        6B", 2, "", "C1-C2 C1-C6 C2-C3 C3-C4 C4-C5 C5-C6"},
        {"C C 5 C = H GT 1.2", "        0A     0B", -1, "", ""},
        {"C C 5 C1 C2 = C1-C3", "        1A     2B", 3, "C1", "C1-C2 C2-C3"},
        // set keywords
        {"C C 5 WHOLE", "       12A    12B", 3, "C1 C2 C3 C4 C5 C6 H1 H2 H3 H4 H5 H6",
         "C1-C2 C1-C6 C1-H1 C2-C3 C2-H2 C3-C4 C3-H3 C4-C5 C4-H4 C5-C6 C5-H5 C6-H6"},
        {"C C 5 EDGES", "        8A    12B", 3, "A1 A2 A3 A4 A5 A6 A7 A8",
         "A1-A4 A1-A6 A1-A7 A2-A4 A2-A5 A2-A7 A3-A4 A3-A5 A3-A6 A5-A8 A6-A8 A7-A8"},
        // inversion: cell corners and the edges that start at them stay unselected
        {"-C C 5 C", "        6A", 1, "H1 H2 H3 H4 H5 H6", ""},
        {"-C C 5 C = C", "        6B", 2, "", "C1-H1 C2-H2 C3-H3 C4-H4 C5-H5 C6-H6"},
        {"-C C 5 EDGES", "       12A    12B", 3, "C1 C2 C3 C4 C5 C6 H1 H2 H3 H4 H5 H6",
         "C1-C2 C1-C6 C1-H1 C2-C3 C2-H2 C3-C4 C3-H3 C4-C5 C4-H4 C5-C6 C5-H5 C6-H6"},
        {"-C C 5 WHOLE", "        0A     0B", -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Result r = on_benzene(c.line);
        ASSERT_FALSE(r.shown.empty());
        EXPECT_EQ(r.shown.front(), c.count_line);
        EXPECT_EQ(r.ran, c.state >= 0);
        if (!r.ran) continue;
        EXPECT_EQ(r.marks.state, c.state);
        EXPECT_EQ(names(r.marks.atoms), c.atoms);
        EXPECT_EQ(bond_names(r.marks.bonds), c.bonds);
    }
}

TEST_F(SelectionExpressionTest, KeptAtomsGoToTheFoundAtomList) {
    const Result r = on_benzene("C C 5 C3 C1 KEEP C1");
    EXPECT_EQ(names(r.marks.atoms), "C1 C3");
    // An atom matched twice is listed twice.
    ASSERT_EQ(found_atoms.count, 3);
    EXPECT_EQ(found_atoms.atoms[1], 3);
    EXPECT_EQ(found_atoms.atoms[2], 1);
    EXPECT_EQ(found_atoms.atoms[3], 1);
}

TEST_F(SelectionExpressionTest, SyntaxErrorsStopTheCommandAndTheReplay) {
    std::string too_long = "C C 5";
    for (int i = 0; i < 20; ++i) too_long += " WH";  // 23 items grow to 63
    struct Case {
        std::string line;
        const char* message;
    };
    for (const Case& c : {Case{"C C 5 -C6", "Range end without a range start !!"},
                          Case{too_long, "Selection too long: more than 60 items !!"}}) {
        SCOPED_TRACE(c.line);
        const Result r = on_benzene(c.line);
        EXPECT_FALSE(r.ran);
        EXPECT_EQ(r.shown, std::vector<std::string>{c.message});
        // The failure of a replayed line becomes the replay error state.
        EXPECT_EQ(command_reader.replay_error_state, 1);
        for (int32_t i = 1; i <= atom_table.atom_count; ++i) {
            EXPECT_GT(atom_table.element_code[i], 0);
            EXPECT_GE(atom_table.label_code[i], 0);
        }
    }
}

// Gypsum read from its CIF: the expected marks come from the model itself.
TEST_F(SelectionExpressionTest, GypsumExpressions) {
    const auto element = [](const char* symbol) { return element_code_of_symbol(symbol); };
    const auto ends = [](int32_t b, int32_t& a1, int32_t& a2) {
        a1 = bond_first_atom(bond_table.bond_code[b]);
        a2 = bond_second_atom(bond_table.bond_code[b]);
    };
    const auto length = [](int32_t a1, int32_t a2) {
        return std::hypot(atom_table.x[a2] - atom_table.x[a1], atom_table.y[a2] - atom_table.y[a1],
                          atom_table.z[a2] - atom_table.z[a1]);
    };
    struct Case {
        const char* line;
        std::function<bool(int32_t)> atom;  // null: no atoms
        std::function<bool(int32_t)> bond;  // null: no bonds
    };
    const std::vector<Case> cases = {
        {"C C 5 CA", [&](int32_t i) { return element_of(i) == element("Ca"); }, nullptr},
        {"-C C 5 CA", [&](int32_t i) { return element_of(i) != element("Ca") && element_of(i) != 1; }, nullptr},
        {"C C 5 #10-#20", [&](int32_t i) { return i >= 10 && i <= 20 && element_of(i) != 1; }, nullptr},
        {"C C 5 S = O", nullptr,
         [&](int32_t b) {
             int32_t a1, a2;
             ends(b, a1, a2);
             const int32_t e1 = element_of(a1), e2 = element_of(a2);
             return (e1 == element("S") && e2 == element("O")) || (e1 == element("O") && e2 == element("S"));
         }},
        {"C C 5 O = H < 1.0", nullptr,
         [&](int32_t b) {
             int32_t a1, a2;
             ends(b, a1, a2);
             const bool pair = (element_of(a1) == element("O") && element_of(a2) == element("H")) ||
                               (element_of(a1) == element("H") && element_of(a2) == element("O"));
             return pair && length(a1, a2) <= 1.0;
         }},
        {"C C 5 WHOLE", [&](int32_t i) { return element_of(i) != 1; },
         [&](int32_t b) {
             int32_t a1, a2;
             ends(b, a1, a2);
             return element_of(a1) != 1 && element_of(a2) != 1;
         }},
    };
    const std::string cif = read_text(source_tests_folder() / "structure/fixtures/foreign/cif/CaSO4-2H2O-Gypsum.cif");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Result r = fresh_run({{"gypsum.cif", cif}}, {"USE XTALDATAF 6 \"gypsum.cif\"", "Y"}, c.line);
        ASSERT_GT(atom_table.atom_count, 40);
        std::set<int32_t> atoms, bonds;
        for (int32_t i = 1; c.atom && i <= atom_table.atom_count; ++i) {
            if (c.atom(i)) atoms.insert(i);
        }
        for (int32_t b = 1; c.bond && b <= bond_table.bond_count; ++b) {
            if (c.bond(b)) bonds.insert(b);
        }
        ASSERT_FALSE(atoms.empty() && bonds.empty());
        const int32_t state = (atoms.empty() ? 0 : 1) + (bonds.empty() ? 0 : 2);
        char count_line[64];
        if (state == 1) std::snprintf(count_line, sizeof count_line, "   %6zuA", atoms.size());
        if (state == 2) std::snprintf(count_line, sizeof count_line, "   %6zuB", bonds.size());
        if (state == 3) std::snprintf(count_line, sizeof count_line, "   %6zuA%6zuB", atoms.size(), bonds.size());
        ASSERT_TRUE(r.ran);
        ASSERT_FALSE(r.shown.empty());
        EXPECT_EQ(r.shown.front(), count_line);
        EXPECT_EQ(r.marks.state, state);
        EXPECT_EQ(r.marks.atoms, atoms);
        EXPECT_EQ(r.marks.bonds, bonds);
    }
}

TEST_F(SelectionExpressionTest, ContactCopiesOnAFullAtomTable) {
    // O and an H of another group 2 A apart; the contact search of variant 3 copies each into
    // the other's group. With no room left for a copy the contact joins O and H themselves;
    // the dashed bond to the missing copy of O is dropped and reported.
    struct Case {
        int32_t free_slots;
        int32_t contact_end;  // the atom the new contact joins to O: H's copy, or H
        const char* message;
    };
    const Case cases[] = {
        {2, kAtomLimit - 1, nullptr},
        {1, kAtomLimit, "Too many bonds !! (only    1 taken from       2)"},
        {0, 2, "Too many bonds !! (only    1 taken from       2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free_slots);
        TearDown();
        SetUp();
        const int32_t o = atom("O", 0, 0, 0), h = atom("H", 2.0f, 0, 0);
        atom_table.label_code[h] = 2000000 + h;
        while (atom_table.atom_count < kAtomLimit - c.free_slots) {
            atom("N", 100.0f + static_cast<float>(atom_table.atom_count % 100), 0, 0);
        }
        const Result r = run_on({}, "A B O = H < 2.5 3");
        EXPECT_EQ(atom_table.atom_count, kAtomLimit);
        int32_t contact = 0;
        for (int32_t b = 1; b <= bond_table.bond_count; ++b) {
            const int32_t code = std::abs(bond_table.bond_code[b]);
            if (bond_first_atom(code) == o) contact = bond_second_atom(code);
        }
        EXPECT_EQ(contact, c.contact_end);
        const bool reported = std::find(r.shown.begin(), r.shown.end(), c.message ? c.message : "") != r.shown.end();
        EXPECT_EQ(reported, c.message != nullptr) << testing::PrintToString(r.shown);
    }
}

}  // namespace
}  // namespace gittron
