// Whole-program runs: a typed session checked line by line in the log file.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/support/gittron_run.hpp"

namespace gittron {
namespace {

using e2e::RunOptions;
using e2e::run_gittron;

class LogSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    }
};

TEST_F(LogSessionTest, TypedSessionIsLoggedLineByLine) {
    RunOptions options;
    options.files["sub.gtm"] = "ZZ 1\n# # in sub\nY R\n";
    const auto run = run_gittron({"K X", "JJ 3", "", "U C", "sub.gtm", "U", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    ASSERT_EQ(log.size(), 11u) << run.describe();
    EXPECT_TRUE(std::regex_match(log[0], std::regex(R"(# A GITTRON 99  log file;          created at: \d\d/\d\d/\d\d  \d\d:\d\d:\d\d)")))
        << log[0];
    EXPECT_TRUE(std::regex_match(log[1], std::regex(R"(Y Window [ \d]{12}[ \d]{12}( *-?\d+\.\d{3}){4})"))) << log[1];
    EXPECT_EQ(log[2], "K X");
    EXPECT_EQ(log[3], "JJ 3");
    EXPECT_EQ(log[4], "U C");
    EXPECT_EQ(log[5], "sub.gtm");
    EXPECT_EQ(log[6], "###  Label ERROR !!");
    // A bare U repeats the last file command: the letter is added and the name follows.
    EXPECT_EQ(log[7], "U C");
    EXPECT_EQ(log[8], "  sub.gtm");
    EXPECT_EQ(log[9], "###  Label ERROR !!");
    EXPECT_EQ(log[10], "Q");
    // Standard output shows the messages and the comment of the replayed file.
    EXPECT_NE(run.stdout_text.find(">>> K X\nInappropriate device !!"), std::string::npos) << run.stdout_text;
    EXPECT_NE(run.stdout_text.find(">>> JJ 3\nLabel ERROR !!"), std::string::npos) << run.stdout_text;
    EXPECT_NE(run.stdout_text.find(" in sub"), std::string::npos);
}

TEST_F(LogSessionTest, SeveralStatementsOnOneLine) {
    // ':' runs the next command, a command word followed by a digit drops the rest.
    const auto run = run_gittron({"# # first: JJ", "JJ:# # second", "J2 X:# # never", "Q"});
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string& out = run.stdout_text;
    EXPECT_NE(out.find(" first: JJ"), std::string::npos) << out;
    EXPECT_NE(out.find(" second"), std::string::npos) << out;
    // "never" appears only in the echo of the typed line.
    EXPECT_EQ(out.find("never"), out.rfind("never")) << out;
}

TEST_F(LogSessionTest, SemicolonAndCommaKeepCommandLetters) {
    // ';' keeps the first letter (R J is unknown: 303), ',' keeps both (S C twice, no message;
    // a bare "2" would open the menu), a line starting with a number or holding only a
    // separator opens the menu: page 3 of the manual, then one level up, page 0.
    const auto run = run_gittron({"ROT X 90; J 45", "S C 1,2", "3", "+", "Q"});
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string& out = run.stdout_text;
    const std::string expected = ">>> ROT X 90; J 45\nLabel ERROR !!\n>>> S C 1,2\n>>> 3\n\n ***  Table   3  ";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_NE(out.find(">>> +\n\n ***  Table   0  "), std::string::npos) << out;
}

TEST_F(LogSessionTest, QuitInsideACommandFileNeedsItsSecondWord) {
    RunOptions options;
    options.files["q.gtm"] = "Q\n# # still here\nQ X\n# # gone\n";
    const auto run = run_gittron({"U C", "q.gtm", "# # not reached"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_NE(run.stdout_text.find("still here"), std::string::npos) << run.stdout_text;
    EXPECT_EQ(run.stdout_text.find("gone"), std::string::npos) << run.stdout_text;
    EXPECT_EQ(run.stdout_text.find("not reached"), std::string::npos) << run.stdout_text;
}

}  // namespace
}  // namespace gittron
