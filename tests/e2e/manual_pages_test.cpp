// The on-line manual through the real command reader: the menu lines, the help command
// and the page walk, on the small fixture manual (tests/manual/fixtures), compared with a
// reviewed transcript (tests/golden/manual_pages.txt; GITTRON_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

// Runs the typed lines with the fixture manual as the system folder's manual.
RunResult run_with_fixture_manual(const std::vector<std::string>& lines) {
    RunOptions options;
    options.folder = std::make_shared<TempFolder>();
    const fs::path system = options.folder->path() / "system";
    const fs::path fixtures = fs::path(GITTRON_TEST_DATA) / "manual/fixtures";
    fs::create_directories(system);
    fs::copy_file(fixtures / "gtn97.mn1", system / "gtn99.mn1");
    fs::copy_file(fixtures / "gtn97.mn2", system / "gtn99.mn2");
    options.args = {"-s" + system.string() + "/"};
    return run_gittron(lines, options);
}

// What the session showed from its first typed line on.
std::string transcript(const RunResult& run) {
    const std::size_t first = run.stdout_text.find(">>> ");
    return first == std::string::npos ? run.stdout_text : run.stdout_text.substr(first);
}

TEST(ManualPages, MenuAndHelpWalkTheFixtureManual) {
    if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    const std::vector<std::string> lines = {
        "H",      // the front page, numbered 0
        "0",      // the contents
        "1",      // one digit: chapter 1
        "-",      // its information side
        "+",      // one level up from -1: the contents
        "3",      // chapter 3
        "4",      // section 34
        "<",      // back: chapter 3
        ">",      // forward: section 34 again
        "11",     // a 40-line page: a full screen asks to go on
        "n",      //   and stops
        "-34",    // a page with a second sub-page
        "",       //   the pause at its end goes on into sub-page 2
        "345.2",  // sub-page 2 of page 345, with its sub-page heading
        "345.3",  // a sub-page that does not exist
        "77",     // a page that does not exist
        "H C",    // the pages of the C commands: parent 34, then 341 and 345
        "",
        "",
        "",       //   345 has a second sub-page
        "H C R",  // the pages of C R: parent 34, then 341 and sub-page 2 of 345
        "",
        "",
        "H J",    // a command that is not in the index
        "Q",
    };
    const RunResult run = run_with_fixture_manual(lines);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string got = transcript(run);
    const fs::path golden = fs::path(GITTRON_TEST_DATA) / "golden/manual_pages.txt";
    if (std::getenv("GITTRON_UPDATE_GOLDEN") != nullptr) write_text_file(golden, got);
    EXPECT_EQ(got, read_text_file(golden)) << "the transcript differs from " << golden;

    // The points the transcript must show, whatever else changes in it.
    EXPECT_NE(got.find("++++  Info   0  Front page of the small manual"), std::string::npos);
    EXPECT_NE(got.find("***  Table  34  Rotation: ten lines"), std::string::npos);
    EXPECT_NE(got.find("-- Command 345.2  Rotation about the axes"), std::string::npos) << "the sub-page heading";
    EXPECT_NE(got.find("No information available"), std::string::npos);
    EXPECT_EQ(got.find("Line 30 of the long item"), std::string::npos) << "the answer n stops the page";
}

}  // namespace
}  // namespace gittron::e2e
