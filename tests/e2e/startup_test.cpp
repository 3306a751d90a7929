// Whole-program start-up and shut-down, headless: the batch job, the log's first lines,
// the standard files, switches and settings that do not fit, and start-up failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

// Runs the built program as a child process with a list of command lines and judges it from
// outside, by exit code, output text, log and user folder. Each test fills a RunOptions where the
// defaults do not do, calls run_gittron once and reads the RunResult. SetUp comes first and keeps
// a test body from running when there is no binary.
class StartupRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gittron_is_built()) {
            // A missing binary fails under CI, where a skip could pass unnoticed; elsewhere it
            // only skips.
            if (std::getenv("CI") != nullptr) FAIL() << "gittron is not built: " << gittron_binary();
            GTEST_SKIP() << "gittron is not built";
        }
    }
};

TEST_F(StartupRun, BatchJobRunsToQuitAndLogsEveryLine) {
    const RunResult run = run_gittron({"# a comment", "R X 30", "Q"});
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    // Two header lines plus the three commands make five, which also keeps the size() - 3 index
    // below in range.
    ASSERT_GE(log.size(), 5u) << run.describe();
    // The 47 characters end just before the creation time, which differs from run to run.
    EXPECT_EQ(log[0].substr(0, 47), "# A GITTRON 99  log file;          created at: ");
    EXPECT_EQ(log[1].substr(0, 9), "Y Window ");
    // Counted from the end, so the number of lines between the header and the commands does not
    // matter.
    EXPECT_EQ(log[log.size() - 3], "# a comment");
    EXPECT_EQ(log[log.size() - 2], "R X 30");
    EXPECT_EQ(log.back(), "Q");
    // The standard files of the user folder.
    EXPECT_TRUE(run.has_file("gtn99.sct"));
    EXPECT_TRUE(run.has_file("gtn99.sto"));
    // A batch run shows its prompt and messages on standard output.
    EXPECT_NE(run.stdout_text.find(">>> "), std::string::npos) << run.describe();
}

TEST_F(StartupRun, WindowLineHasTheHeadlessWindowSize) {
    const RunResult run = run_gittron({"Q"});
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    ASSERT_GE(log.size(), 2u);
    // Headless screen 1280 x 1024, window mode 3: region 1276 x 988, limits 1275 and 987.
    EXPECT_EQ(log[1].substr(0, 33), "Y Window         1275         987") << log[1];
}

TEST_F(StartupRun, EndOfInputClosesTheWindowAndEndsNormally) {
    // No Q here: the input simply ends, and the last log line shows that none is added.
    const RunResult run = run_gittron({"R X 30"});
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "R X 30");
}

TEST_F(StartupRun, MissingStartUpFileIsShownAndFails) {
    RunOptions options;
    options.copy_startup_file = false;
    const RunResult run = run_gittron({"Q"}, options);
    EXPECT_NE(run.exit_code, 0) << run.describe();
    // Signal 0 tells an orderly refusal from a crash, which the exit code check alone might not.
    EXPECT_EQ(run.term_signal, 0) << run.describe();
    EXPECT_NE(run.stderr_text.find("Missing system file gtn99.ini !!"), std::string::npos) << run.describe();
}

TEST_F(StartupRun, UserFolderThatDoesNotFitIsRefused) {
    RunOptions options;
    options.user_switch = false;
    // The folder is 77 characters long: 75 letters and two slashes.
    options.args = {"-u/" + std::string(75, 'u') + "/"};
    const RunResult run = run_gittron({"Q"}, options);
    EXPECT_NE(run.exit_code, 0) << run.describe();
    EXPECT_NE(run.stderr_text.find("User folder does not fit"), std::string::npos) << run.describe();
}

TEST_F(StartupRun, BadSizeSwitchIsIgnoredWithAMessage) {
    RunOptions options;
    // One value has text after its digits, the other is too large for a 64-bit integer.
    options.args = {"-w12x4", "-h99999999999999999999"};
    const RunResult run = run_gittron({"Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_NE(run.stderr_text.find("-w12x4 ignored"), std::string::npos) << run.describe();
}

TEST_F(StartupRun, GarbageWindowSettingsFileGivesNoCrash) {
    std::string garbage = "# settings\n";
    // 131 is odd, so the bytes run through all 256 values, NUL and newline included, before
    // repeating: 7, 138, 13 and so on, the same in every run.
    for (int i = 0; i < 20000; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
    RunOptions options;
    options.files["gtn99win.ini"] = garbage;
    const RunResult run = run_gittron({"Q"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(run.log_lines().back(), "Q");
}

TEST_F(StartupRun, WindowSettingsFileSetsTheStartSize) {
    RunOptions options;
    options.files["gtn99win.ini"] =
        "# start size\n"
        "width        800\n"
        "height       600\n";
    const RunResult run = run_gittron({"Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const auto log = run.log_lines();
    // The limits are one less than the region: 800 - 4 = 796 gives 795, and 600 - 32 = 568 gives
    // 567.
    ASSERT_GE(log.size(), 2u);
    // Window mode 3: 4 pixels narrower and 32 lower than asked.
    EXPECT_EQ(log[1].substr(0, 33), "Y Window          795         567") << log[1];
}

}  // namespace
}  // namespace gittron::e2e
