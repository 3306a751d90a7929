// Selections typed into the built program on benzene: the count line of each selection with
// the masks' and the saved visibility's marker, the syntax errors, and new contact bonds.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gittron::e2e
