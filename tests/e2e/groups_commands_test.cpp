// Whole-program runs of the command groups: typed lines reach their commands, unknown
// letters give "Label ERROR", commands of subsystems not built yet "Action not possible",
// and no command faults on missing, huge, negative or non-numeric arguments.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/main_program.hpp"
#include "shell/command_table.hpp"
#include "tests/e2e/support/gittron_run.hpp"

namespace gittron {
namespace {

using e2e::RunOptions;
using e2e::run_gittron;

class GroupsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    }
};

TEST_F(GroupsCommandsTest, TypedCommandsAndTheirAnswers) {
    struct Case {
        const char* line;
        const char* answer;
    };
    const std::vector<Case> cases = {
        {"ROT X 90; J 45", "Label ERROR !!\n"},
        {"S C 1,2", ""},
        {"MGN Modl 1.5", ""},
        {"L O 0", ""},
        {"L L 30", ""},
        {"T O 1 2 10", "Shift slot not from 1 to 9: not taken !!\n"},
        {"F A 1 3", ""},
        {"X C", ""},
        {"J 1", "Label ERROR !!\n"},
        {"C Q", "Label ERROR !!\n"},
        {"Z A 1 2 3", "A   1.000   2.000   3.000\n"},
        {"K X", "Inappropriate device !!\n"},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.line);
    lines.push_back("Q");
    const auto run = run_gittron(lines);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(e2e::answer_to(run.stdout_text, c.line), c.answer);
    }
    EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
}

TEST_F(GroupsCommandsTest, LineEchoShowsReplayedLines) {
    RunOptions options;
    options.files["echo.gtm"] = "L E 0\nS C 1\nL E 1\nS C 2\nY R\n";
    const auto run = run_gittron({"U C", "echo.gtm", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_NE(run.stdout_text.find("\nS C 1\n"), std::string::npos) << run.stdout_text;
    EXPECT_EQ(run.stdout_text.find("\nS C 2\n"), std::string::npos) << run.stdout_text;
}

TEST_F(GroupsCommandsTest, TitleTextFromACommandFile) {
    RunOptions options;
    options.files["title.gtm"] = "U T \"first part\"\nU T+ \" and more\"\nY R\n";
    const auto run = run_gittron({"U C", "title.gtm", "W T 2 3", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    // The title set by the command file is drawn: no message.
    EXPECT_EQ(e2e::answer_to(run.stdout_text, "W T 2 3"), "");
}

// A picture with labels reports how many label positions it optimized and how many it read
// back from the stored positions (W A! stores them).
TEST_F(GroupsCommandsTest, PicturesWithLabelsReportTheirLabelPositions) {
    RunOptions options;
    options.files["nacl.dat"] = e2e::read_text_file(e2e::source_data_folder() / "samples" / "nacl.dat");
    const auto run = run_gittron({"U I \"nacl.dat\"", "X", "W A", "W A!", "W B", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(e2e::answer_to(run.stdout_text, "X").find("Label Position"), std::string::npos);
    EXPECT_EQ(e2e::answer_to(run.stdout_text, "W A").rfind("Label Positions:    27 optimized,     0 read from LPS\n", 0), 0u)
        << run.describe();
    EXPECT_EQ(e2e::answer_to(run.stdout_text, "W B").rfind("Label Positions:     0 optimized,    27 read from LPS\n", 0),
              0u)
        << run.describe();
}

// Numbers far beyond what a command can use, on the quartz crystal: each is refused with
// its message or bounded, and the picture after it is drawn. A line that once hung or
// reached undefined behaviour would run into the harness's timeout or leave a sanitizer
// report on standard error.
TEST_F(GroupsCommandsTest, AbsurdNumbersAreRefusedOrBounded) {
    const std::string above_float_range = "1" + std::string(39, '0');
    struct Case {
        std::vector<std::string> lines;
        std::string answer;  // to the first line
    };
    const std::vector<Case> cases = {
        {{"B S 2147483648", "X"}, "Line-width factor above 1000: not taken !!\n"},
        {{"B W 2147483648", "X"}, "Line-width factor above 1000: not taken !!\n"},
        {{"B W 2 -2147483649", "X"}, "Line-width factor above 1000: not taken !!\n"},
        {{"C R " + above_float_range, "X"}, ""},
        {{"C A " + above_float_range, "G S", "X"}, ""},
        {{"M M 2147483648", "X"}, ""},
        {{"U T \"abc\"", "W T " + above_float_range + " 1"}, ""},
        {{"G P -2147483649 -2147483649 -2147483649"}, "Inappropriate device !!\n"},
        {{"U X 2147483648 \"q.cif\""}, "Format number not from 0 to 6: nothing read !!\n"},
        {{"U I 2147483648 \"q.cif\""}, "Read code above 999: nothing read !!\n"},
        {{"E X 2147483648 \"q.cif\""}, "q.cif\n"},
        {{"E X -2147483649 \"q.cif\""}, "q.cif\n"},
    };
    RunOptions options;
    options.files["q.cif"] = e2e::read_text_file(e2e::source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif");
    options.timeout_seconds = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        std::vector<std::string> lines = {"U X 6 \"q.cif\""};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("Q");
        const auto run = run_gittron(lines, options);
        EXPECT_FALSE(run.timed_out);
        if (run.timed_out) continue;
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_EQ(e2e::answer_to(run.stdout_text, c.lines.front()), c.answer);
        if (c.lines.back() == "X") {
            EXPECT_EQ(e2e::answer_to(run.stdout_text, "X").rfind("Complete", 0), 0u);
        }
        EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("AddressSanitizer"), std::string::npos) << run.stderr_text;
    }
}

// Every command of the table with bad arguments, in one session; the program must end
// normally (the sanitizer build stops on any memory or arithmetic fault).
TEST_F(GroupsCommandsTest, BadArgumentsNeverFault) {
    std::vector<std::string> lines;
    for (const CommandEntry& e : command_table()) {
        if (e.group == 'Q' || e.letter == '*') continue;
        if (e.group == 'Z' && e.letter == 'D') continue;  // runs its answer as a program
        std::string cmd(1, e.group);
        if (e.letter != '\0') cmd += std::string(" ") + e.letter;
        for (const char* args : {"", " -1", " abc", " -3 -4 -5", " 99999999 99999999 99999999", " 0.0001 / 0 *"}) {
            lines.push_back(cmd + args);
        }
    }
    lines.push_back("Q");
    RunOptions options;
    options.timeout_seconds = 300;
    const auto run = run_gittron(lines, options);
    EXPECT_FALSE(run.timed_out);
    // Files the bad arguments made unwritable (a data set moved beyond its card fields) are
    // named on standard error, and the run then ends with status 2.
    const bool refused = run.stderr_text.find("could not write") != std::string::npos;
    EXPECT_EQ(run.exit_code, refused ? kExitFilesNotWritten : kExitOk) << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("AddressSanitizer"), std::string::npos) << run.stderr_text;
}

// Every command of the table with numbers beyond the int and float ranges (one session per
// command group, on the quartz crystal): none faults or hangs.
TEST_F(GroupsCommandsTest, NumbersBeyondTheirRangesNeverFault) {
    const std::string huge = " 2147483648 -2147483649 99999999999999999999 1" + std::string(39, '0');
    std::map<char, std::vector<std::string>> groups;
    for (const CommandEntry& e : command_table()) {
        if (e.group == 'Q' || e.letter == '*') continue;
        if (e.group == 'Z' && e.letter == 'D') continue;  // runs its answer as a program
        std::string cmd(1, e.group);
        if (e.letter != '\0') cmd += std::string(" ") + e.letter;
        groups[e.group].push_back(cmd + huge);
    }
    RunOptions options;
    options.files["q.cif"] = e2e::read_text_file(e2e::source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif");
    options.timeout_seconds = 120;
    for (const auto& [group, commands] : groups) {
        SCOPED_TRACE(std::string(1, group));
        std::vector<std::string> lines = {"U X 6 \"q.cif\""};
        lines.insert(lines.end(), commands.begin(), commands.end());
        lines.push_back("Q");
        const auto run = run_gittron(lines, options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("AddressSanitizer"), std::string::npos) << run.stderr_text;
    }
}

}  // namespace
}  // namespace gittron
