// Selections typed into the built program on benzene: the count line of each selection with
// the masks' and the saved visibility's marker, the syntax errors, and new contact bonds; on
// NaCl: the region search in perspective and a kept selection of more than 499 atoms.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

// The lines shown after one typed line (up to the next prompt).

TEST(SelectionRun, TypedSelectionsAndTheirCounts) {
    if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    RunOptions options;
    options.files["benzene.dat"] = read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / "benzene.dat");
    struct Case {
        const char* line;
        const char* answer;
    };
    const std::vector<Case> cases = {
        {"C C 5 C2-C4", "        3A\n"},
        {"C C 5 C = H", "        6B\n"},
        {"C C 5 =", "        0A     0B\n"},
        {"-C C 5 C", "        6A\n"},
        {"F A 1 2", ""},
        {"C C 5 C", "F:      2A\n"},
        {"D V C1-C3", "F:      3A\n"},  // the visibility is saved past the masks
        {"F", ""},
        {"C C 5 #", "T:      3A\n"},
        {"D V", ""},
        {"C C 5 -C6", "Range end without a range start !!\n"},
        {"A B C = H 0", "       12B\n"},
        {"A B C = H 0", "        0A     0B\n"},
    };
    std::vector<std::string> lines = {"USE INPTF \"benzene.dat\""};
    for (const auto& c : cases) lines.push_back(c.line);
    lines.push_back("Q");
    const auto run = run_gittron(lines, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    std::string out = run.stdout_text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string answer = answer_to(out, c.line);
        EXPECT_EQ(answer, c.answer);
        // The next case with the same line is answered after this one.
        out = out.substr(out.find(">>> " + std::string(c.line) + "\n") + 4);
    }
}

// The atom numbers of an atom listing (L A), every page.
std::set<int> listed_atoms(const std::string& listing) {
    std::set<int> atoms;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        // An atom line: number, label, an apostrophe before the group.
        if (line.find('\'') == std::string::npos) continue;
        std::istringstream fields(line);
        int n = 0;
        if (fields >> n) atoms.insert(n);
    }
    return atoms;
}

TEST(SelectionRun, RegionSearchSeesThePictureInPerspectiveOfEitherSign) {
    if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    // A region over most of the page; in perspective the back right atoms (11 at x = 2.82,
    // z = -2.82) come inside it, as the picture shows them, with a negative distance too.
    const std::vector<std::string> region = {"U I \"nacl.dat\"", "Z M 0", "X", "X F 0.5 0.5",
                                             "X G 20 0.5", "X G 20 18", "X R 0.5 18"};
    std::set<int> at_plus;
    for (const char* distance : {"S V 8", "S V -8"}) {
        SCOPED_TRACE(distance);
        RunOptions options;
        options.files["nacl.dat"] = read_text_file(source_data_folder() / "samples" / "nacl.dat");
        std::vector<std::string> lines = region;
        lines.insert(lines.end(), {distance, "X", "L A ZONE", "Q"});
        const auto run = run_gittron(lines, options);
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        const std::set<int> atoms = listed_atoms(answer_to(run.stdout_text, "L A ZONE"));
        EXPECT_EQ(atoms.count(11), 1u) << testing::PrintToString(atoms);
        if (at_plus.empty()) {
            at_plus = atoms;
        } else {
            EXPECT_EQ(atoms, at_plus);
        }
    }
}

TEST(SelectionRun, AKeptSelectionPastTheFoundAtomListIsCountedWithoutAWarning) {
    if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    // NaCl packed in a box of 7 cells a side: 1688 sodium atoms, more than the 499 the
    // found-atom list keeps. Every one is selected, and the atom table is far from full.
    RunOptions options;
    std::string nacl = read_text_file(source_data_folder() / "samples" / "nacl.dat");
    nacl.insert(nacl.rfind("END"), "BOX 3\n");
    options.files["nacl.dat"] = nacl;
    const auto run = run_gittron({"U I \"nacl.dat\"", "D S NA !", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(answer_to(run.stdout_text, "D S NA !"), "     1688A\n");
}

}  // namespace
}  // namespace gittron::e2e
