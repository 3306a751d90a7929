// Whole-program runs: Echo files recorded and replayed, conditions and nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/control_block.hpp"
#include "tests/e2e/support/gittron_run.hpp"

namespace gittron {
namespace {

using e2e::count_of;
using e2e::RunOptions;
using e2e::run_gittron;

class EchoReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    }
};

TEST_F(EchoReplayTest, RecordedFileReplaysInAFreshRun) {
    const auto first = run_gittron({"U E", "rec.gtm", "# # hello", "JJ", "U E 1", "Q"});
    ASSERT_EQ(first.exit_code, 0) << first.describe();
    const auto echo = e2e::split_lines(first.file("rec.gtm"));
    ASSERT_EQ(echo.size(), 6u) << first.file("rec.gtm");
    EXPECT_EQ(echo[0].substr(0, 37), "# A GITTRON 99 echo file;          cr");
    EXPECT_EQ(echo[1].substr(0, 9), "Y Window ");
    EXPECT_EQ(echo[2], "U C \"$reset 1\"");
    EXPECT_EQ(echo[3], "# # hello");
    EXPECT_EQ(echo[4], "JJ");
    EXPECT_EQ(echo[5], "Y R");  // the stop command's own line gives way to the return line

    RunOptions options;
    options.files["rec.gtm"] = first.file("rec.gtm");
    const auto second = run_gittron({"U C", "rec.gtm", "Q"}, options);
    ASSERT_EQ(second.exit_code, 0) << second.describe();
    const auto log = second.log_lines();
    ASSERT_GE(log.size(), 6u) << second.describe();
    EXPECT_EQ(log[2], "U C");
    EXPECT_EQ(log[3], "rec.gtm");
    EXPECT_EQ(log[4], "###  Label ERROR !!");  // JJ
    EXPECT_EQ(log[5], "Q");
    EXPECT_NE(second.stdout_text.find(" hello\nLabel ERROR !!"), std::string::npos) << second.stdout_text;
}

// However the recording ends (stopped, the program quit, the input ended), the file ends with
// the return line after the last typed line and replays without an error; a file without
// the return line (an older recording) still ends with "READ or File ERROR".
TEST_F(EchoReplayTest, EveryRecordingEndsWithTheReturnLineAndReplaysWithoutAnError) {
    const std::vector<std::vector<std::string>> endings = {{"U E 1", "Q"}, {"Q"}, {}};
    for (const auto& ending : endings) {
        std::vector<std::string> typed = {"U E", "rec.gtm", "# # last real line"};
        typed.insert(typed.end(), ending.begin(), ending.end());
        const auto first = run_gittron(typed);
        ASSERT_EQ(first.exit_code, 0) << first.describe();
        const std::string recorded = first.file("rec.gtm");
        const auto echo = e2e::split_lines(recorded);
        ASSERT_EQ(echo.size(), 5u) << recorded;
        EXPECT_EQ(echo[3], "# # last real line") << recorded;
        EXPECT_EQ(echo[4], "Y R") << recorded;

        const std::string old_form = recorded.substr(0, recorded.rfind("Y R"));
        for (const bool with_return : {true, false}) {
            RunOptions options;
            options.files["rec.gtm"] = with_return ? recorded : old_form;
            const auto replay = run_gittron({"U C", "rec.gtm", "Q"}, options);
            ASSERT_EQ(replay.exit_code, 0) << replay.describe();
            EXPECT_EQ(count_of(replay.stdout_text, "last real line"), 1u) << replay.stdout_text;
            EXPECT_EQ(replay.log_text.find("READ or File ERROR") == std::string::npos, with_return) << replay.log_text;
        }
    }
}

TEST_F(EchoReplayTest, DeviceAndParameterBlocksRunOnlyTheMatchingBranch) {
    RunOptions options;
    options.files["cond.gtm"] =
        "Y D 61\n# # postscript branch\nY D -1\n# # screen branch\nY D\n"
        "Y P \"abc\"\n# # parameter abc\nY P \"-1\"\n# # parameter other\nY P\n"
        "-Y P \"abc\"\n# # not abc\nY P\n# # after the blocks\nY R\n";
    const auto run = run_gittron({"U C", "cond.gtm abc", "U C", "cond.gtm xyz", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string& out = run.stdout_text;
    EXPECT_EQ(out.find("postscript branch"), std::string::npos) << out;
    EXPECT_EQ(count_of(out, "screen branch"), 2u) << out;
    EXPECT_EQ(count_of(out, "parameter abc"), 1u) << out;
    EXPECT_EQ(count_of(out, "parameter other"), 1u) << out;
    EXPECT_EQ(count_of(out, "not abc"), 1u) << out;
    EXPECT_EQ(count_of(out, "after the blocks"), 2u) << out;
    EXPECT_LT(out.find("parameter abc"), out.find("parameter other")) << out;
}

TEST_F(EchoReplayTest, NestedReplayReturnsToItsCaller) {
    RunOptions options;
    options.files["outer.gtm"] = "# # outer start\nU C \"inner.gtm\"\n# # outer end\nY R\n";
    options.files["inner.gtm"] = "# # inner\nY R\n# # after return\n";
    const auto run = run_gittron({"U C", "outer.gtm", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string& out = run.stdout_text;
    const auto a = out.find("outer start"), b = out.find(" inner"), c = out.find("outer end");
    ASSERT_NE(a, std::string::npos) << out;
    ASSERT_NE(b, std::string::npos) << out;
    ASSERT_NE(c, std::string::npos) << out;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(out.find("after return"), std::string::npos) << out;
    EXPECT_EQ(run.log_text.find("READ or File"), std::string::npos) << run.log_text;
}

TEST_F(EchoReplayTest, SelfCallingFileStopsAtTheDeepestLevel) {
    RunOptions options;
    options.files["self.gtm"] = "# # level\nU C \"self.gtm\"\nY R\n";
    const auto run = run_gittron({"U C", "self.gtm", "# # back at the keyboard", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(count_of(run.stdout_text, " level\n"), static_cast<std::size_t>(kMaxReplayDepth)) << run.stdout_text;
    const std::string refused = "Echo files nested more than " + std::to_string(kMaxReplayDepth) + " deep !!";
    EXPECT_NE(run.log_text.find("###  " + refused), std::string::npos) << run.log_text;
    EXPECT_NE(run.stdout_text.find("back at the keyboard"), std::string::npos);
}

// A chain of twelve command files, each calling the next: the deepest one runs, and each
// caller then ends at the end of its file (it has no return line).
TEST_F(EchoReplayTest, ChainOfTwelveFilesRunsToTheDeepest) {
    RunOptions options;
    for (int i = 1; i <= 11; ++i) {
        options.files["n" + std::to_string(i) + ".gtm"] = "U C \"n" + std::to_string(i + 1) + ".gtm\"\n";
    }
    options.files["n12.gtm"] = "S C 3\n# # deepest file\nY R\n";
    const auto run = run_gittron({"U C \"n1.gtm\"", "# # back at the keyboard", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(run.stdout_text.find("nested more than"), std::string::npos) << run.stdout_text;
    EXPECT_NE(run.stdout_text.find("deepest file"), std::string::npos) << run.stdout_text;
    EXPECT_EQ(count_of(run.stdout_text, "READ or File ERROR !!"), 11u) << run.stdout_text;
    EXPECT_LT(run.stdout_text.find("deepest file"), run.stdout_text.find("back at the keyboard"));
}

// Fifteen nested files, each inside a parameter block when it calls the next: when the
// called file returns, the caller has its own parameter words and branch words again (its
// "-1" block is skipped, its own parameter is found), at every depth.
TEST_F(EchoReplayTest, EveryLevelKeepsItsWordsWhileItsCalledFileRuns) {
    constexpr int kLevels = 15;
    RunOptions options;
    for (int i = 1; i <= kLevels; ++i) {
        const std::string me = "q" + std::to_string(i);
        std::string text = "Y P \"" + me + "\"\n";
        if (i < kLevels) text += "U C \"n" + std::to_string(i + 1) + ".gtm q" + std::to_string(i + 1) + "\"\n";
        text += "# # after return " + me + "\nY P \"-1\"\n# # wrong branch " + me + "\nY P\n";
        text += "Y P \"" + me + "\"\n# # own parameter " + me + "\nY P\nY R\n";
        options.files["n" + std::to_string(i) + ".gtm"] = text;
    }
    const auto run = run_gittron({"U C \"n1.gtm q1\"", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string& out = run.stdout_text;
    EXPECT_EQ(out.find("nested more than"), std::string::npos) << out;
    EXPECT_EQ(out.find("wrong branch"), std::string::npos) << out;
    for (int i = 1; i <= kLevels; ++i) {
        const std::string me = "q" + std::to_string(i);
        EXPECT_EQ(count_of(out, "after return " + me + "\n"), 1u) << me << "\n" << out;
        EXPECT_EQ(count_of(out, "own parameter " + me + "\n"), 1u) << me << "\n" << out;
    }
    // The deepest file ends first, the outermost last.
    EXPECT_LT(out.find("after return q" + std::to_string(kLevels) + "\n"), out.find("after return q1\n"));
}

TEST_F(EchoReplayTest, RecordingOnlyFromTheKeyboard) {
    RunOptions options;
    options.files["rec2.gtm"] = "U E 1\nY R\n";
    const auto run = run_gittron({"U E 1", "U C", "rec2.gtm", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_NE(run.stdout_text.find("Echo file not closed, as no one was open !!"), std::string::npos) << run.stdout_text;
    EXPECT_NE(run.log_text.find("###  Action not possible right now !!"), std::string::npos) << run.log_text;
}

// A file prompt answered with n while recording: a U command is taken back from the Echo file
// with what followed it, while an E command (which keeps its own line out of the file) takes
// nothing back, whether n is typed or its file dialog is cancelled.
TEST_F(EchoReplayTest, NoFileTakesBackTheUCommandButNothingForTheEGroup) {
    struct Case {
        const char* what;
        std::vector<std::string> typed;  // between the start and the stop of the recording
        std::vector<std::string> kept;   // the recorded lines between "$reset" and the return line
    };
    const std::vector<Case> cases = {
        {"U C answered n", {"G S", "K S 1", "U C", "n", "G B"}, {"G S", "K S 1", "G B"}},
        {"E C answered n", {"G S", "K S 1", "G B", "E C", "n"}, {"G S", "K S 1", "G B"}},
        {"E C, its file dialog cancelled", {"G S", "K S 1", "G B", "E C", "*"}, {"G S", "K S 1", "G B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = {"U E \"rec\""};
        lines.insert(lines.end(), c.typed.begin(), c.typed.end());
        lines.insert(lines.end(), {"U E 1", "Q"});
        const auto run = run_gittron(lines);
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        const auto echo = e2e::split_lines(run.file("rec"));
        if (echo.size() < 4u) {
            ADD_FAILURE() << "recorded lines lost:\n" << run.file("rec");
            continue;
        }
        EXPECT_EQ(echo[2], "U C \"$reset 1\"");
        const std::vector<std::string> kept(echo.begin() + 3, echo.end() - 1);
        EXPECT_EQ(kept, c.kept) << run.file("rec");
        EXPECT_EQ(echo.back(), "Y R");
    }
}

}  // namespace
}  // namespace gittron
