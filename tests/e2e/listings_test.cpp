// The listings through the real command reader on packed gypsum (52 atoms, 8 cell corners),
// each compared with its reviewed text in tests/golden/listing_*.txt (GITTRON_UPDATE_GOLDEN=1
// rewrites them). A batch run has nobody to answer a page pause: every listing runs to its
// end. The session lists calcium with main colour 100 (shown as 99).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "e2e/support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

// The session's output after each command line, by command.
std::map<std::string, std::string> sections(const std::string& out) {
    std::map<std::string, std::string> result;
    std::string* current = nullptr;
    for (const std::string& line : split_lines(out)) {
        if (line.rfind(">>> ", 0) == 0) {
            current = &result[line.substr(4)];
            continue;
        }
        if (current != nullptr) *current += line + "\n";
    }
    return result;
}

std::string golden_name(const std::string& command) {
    std::string name = "listing_";
    for (char c : command) name += c == ' ' ? '_' : c == '-' ? 'm' : c;
    return name + ".txt";
}

TEST(Listings, PackedGypsumMatchesTheReviewedListings) {
    if (!gittron_is_built()) GTEST_SKIP() << "gittron is not built";
    RunOptions options;
    const fs::path cif = fs::path(GITTRON_TEST_DATA) / "structure/fixtures/foreign/cif/CaSO4-2H2O-Gypsum.cif";
    options.files["gypsum.cif"] = read_text_file(cif);
    const std::vector<std::string> listings = {"L A", "L B", "L D", "L T", "L F", "L R", "L V", "L C 0",
                                               "L C 3", "L P", "L Q", "L N", "L M", "L S 1", "L S -1"};
    const std::vector<std::string> lines = {
        "USE XTALDATAF 6 \"gypsum.cif\"", "Y", "C C 100 Ca",
        "L A",                // more atoms than a page: no pause
        "L B",
        "L D", "L T",
        "L F",
        "L R", "L V", "L C 0", "L C 3",
        "L P",
        "L Q",
        "L L -1",             // no pauses in the window either from here on
        "L N", "L M", "L S 1", "L S -1",
        "Q"};
    const RunResult run = run_gittron(lines, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const auto got = sections(run.stdout_text);
    for (const std::string& command : listings) {
        SCOPED_TRACE(command);
        ASSERT_EQ(got.count(command), 1u);
        const fs::path golden = fs::path(GITTRON_TEST_DATA) / "golden" / golden_name(command);
        if (std::getenv("GITTRON_UPDATE_GOLDEN") != nullptr) write_text_file(golden, got.at(command));
        EXPECT_EQ(got.at(command), read_text_file(golden)) << "differs from " << golden;
    }
    // The points the listings must show, whatever else changes in them.
    const std::string& atoms = got.at("L A");
    EXPECT_NE(atoms.find("0.40 99   1"), std::string::npos) << "main colour 100 lists as 99";
    EXPECT_EQ(run.stdout_text.find("continue ?"), std::string::npos) << "no listing pauses in a batch run";
    EXPECT_NE(atoms.find("\n   52 Ca1 "), std::string::npos) << "the atom table runs to its last atom";
    EXPECT_NE(got.at("L P").find("39999"), std::string::npos);
    EXPECT_NE(got.at("L N").find("BOND"), std::string::npos);
    EXPECT_EQ(got.at("L M").find("BOND"), std::string::npos) << "the second form lists no bonded pairs";
    EXPECT_NE(got.at("L S -1").find("Xint  Yint  Zint"), std::string::npos);
}

}  // namespace
}  // namespace gittron::e2e
