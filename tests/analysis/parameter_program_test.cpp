// The parameter commands typed into the whole program (headless): every command of the
// parameter groups with missing, huge, negative and non-numeric arguments runs to the
// end of the session without a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/command_table.hpp"
#include "tests/e2e/support/gittron_run.hpp"

namespace gittron {
namespace {

class ParameterProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::gittron_is_built()) {
            if (std::getenv("CI") != nullptr) FAIL() << "gittron is not built";
            GTEST_SKIP() << "gittron is not built";
        }
    }
};

const std::vector<std::string> kTails = {"",     "999999999", "-999999999", "abc", "*0", "/0",
                                         "-1 -1 -1", "0 0 0", "+5 +5", "1 2 3 4 5 6"};

TEST_F(ParameterProgramTest, EveryParameterCommandWithBadArguments) {
    std::vector<std::string> lines;
    for (const CommandEntry& e : command_table()) {
        if (e.position == 0 && e.group != 'K') continue;
        if (e.group != 'B' && e.group != 'C' && e.group != 'G' && e.group != 'M' && e.group != 'S' && e.group != 'K') {
            continue;
        }
        // Commands that leave the parameters (screen switch, redraw, repeat, plot page,
        // tile, output data set) are tried by their own groups' tests.
        if (e.group == 'K' && e.letter != 'B' && e.letter != 'D') continue;
        if (e.group == 'C' && e.letter == 'N') continue;  // asks for an atom name
        for (const std::string& tail : kTails) {
            std::string line = std::string(1, e.group) + " " + std::string(1, e.letter);
            if (!tail.empty()) line += " " + tail;
            lines.push_back(line);
        }
    }
    // The device back to the screen before the end, so that no plot file stays half written.
    lines.push_back("G D 1");
    lines.push_back("Q");
    const auto run = e2e::run_gittron(lines);
    ASSERT_FALSE(run.timed_out) << run.describe();
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("AddressSanitizer"), std::string::npos) << run.stderr_text;
    // Every typed line reached the log.
    const std::string log = run.log_text;
    EXPECT_NE(log.find("S M -999999999"), std::string::npos);
    EXPECT_NE(log.find("\nQ"), std::string::npos) << log;
}

}  // namespace
}  // namespace gittron
