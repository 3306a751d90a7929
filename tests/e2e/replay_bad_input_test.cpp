// Whole-program runs: command files the program did not write (binary data, very many
// very long lines) give messages and no crash; the session goes on.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/e2e/support/gittron_run.hpp"

namespace gittron {
namespace {

using e2e::count_of;
using e2e::RunOptions;
using e2e::run_gittron;

class ReplayBadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    }
};

TEST_F(ReplayBadInputTest, BinaryFile) {
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(random() & 255));
    RunOptions options;
    options.files["bin.gtm"] = bytes;
    const auto run = run_gittron({"U C", "bin.gtm", "# # still alive", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe().substr(0, 4000);
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_NE(run.stdout_text.find("still alive"), std::string::npos);
    EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text.substr(0, 2000);
    const auto log = run.log_lines();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log.back(), "Q");
}

TEST_F(ReplayBadInputTest, TenThousandLongLines) {
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        std::string line = "JJ" + std::to_string(i) + " ";
        while (line.size() < 300) line += "A1,B2;\"q\"" + std::to_string(i % 97);
        text += line + "\n";
    }
    RunOptions options;
    options.files["long.gtm"] = text;
    options.timeout_seconds = 600;
    const auto run = run_gittron({"U C", "long.gtm", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe().substr(0, 4000);
    EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text.substr(0, 2000);
    // Every line was read and refused: longer than 80 columns, nothing of it runs.
    EXPECT_EQ(count_of(run.log_text, "###  Line longer than 80 columns: not run !!\n"), 10000u);
    EXPECT_EQ(count_of(run.log_text, "###  Label ERROR !!\n"), 0u);
    EXPECT_EQ(run.log_lines().back(), "Q");
}

}  // namespace
}  // namespace gittron
