// Whole-program reads of structure data sets: "USE INPTF" with a quoted file name, headless.
// Shown lines reach standard output without their control column.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

std::string fixture(const std::string& name) {
    const fs::path p = fs::path(GITTRON_TEST_DATA) / "structure" / "fixtures" / name;
    std::ifstream in(p, std::ios::binary);
    if (!in) ADD_FAILURE() << "no fixture " << p;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ReadDataSet, BenzeneReportsAtomsCornersBondsAndEdges) {
    RunOptions options;
    options.files["benzene.dat"] = fixture("benzene_p1.dat");
    const RunResult run = run_gittron({"USE INPTF \"benzene.dat\"", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(has_line(run, "     12 atoms +   8 corners")) << run.describe();
    EXPECT_TRUE(has_line(run, "     12 bonds +  12  edges")) << run.describe();
    EXPECT_TRUE(has_line(run, "+++ End of  Data Processing +++")) << run.describe();
}

TEST(ReadDataSet, AppendWithPlusAndErrorsAreReported) {
    RunOptions options;
    options.files["benzene.dat"] = fixture("benzene_p1.dat");
    options.files["errors.dat"] = fixture("errors.dat");
    options.files["order.dat"] = fixture("card_order.dat");
    const RunResult run =
        run_gittron({"U I \"benzene.dat\"", "U I+ \"errors.dat\"", "U I \"order.dat\"", "U I \"benzene.dat\"", "Q"},
                    options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(has_line(run, "*** Syntax ERROR on line no.  3 ***")) << run.describe();
    EXPECT_TRUE(has_line(run, "*** 2nd atom on same position: rejected ***")) << run.describe();
    // The appended set adds two atoms to the model and no corners.
    EXPECT_TRUE(has_line(run, "     14 atoms +   8 corners")) << run.describe();
    EXPECT_TRUE(has_line(run, "*** card order ERROR caused by line no.   3 ***")) << run.describe();
    EXPECT_TRUE(has_line(run, "     *** Data Set Rejected ***")) << run.describe();
    // The program reads on after the rejected set.
    const std::string out = run.stdout_text;
    EXPECT_NE(out.rfind("12 atoms +   8 corners"), out.find("12 atoms +   8 corners")) << run.describe();
}

TEST(ReadDataSet, RandomBytesLeaveTheProgramUsable) {
    std::string junk;
    unsigned x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        junk += static_cast<char>((x >> 16) & 0xff);
    }
    RunOptions options;
    options.files["junk.dat"] = junk;
    options.files["benzene.dat"] = fixture("benzene_p1.dat");
    const RunResult run = run_gittron({"U I \"junk.dat\"", "", "", "", "U I \"benzene.dat\"", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(has_line(run, "     12 atoms +   8 corners")) << run.describe();
}

TEST(ReadDataSet, FixedColumnsSymmetryAndTypedCards) {
    RunOptions options;
    options.files["water.dat"] = fixture("water_jvrs96.dat");
    options.files["nacl.dat"] = fixture("nacl.dat");
    options.files["part.dat"] = "TITL typed rest\nCELL 6\nME reading on from the keyboard\nATOM C1 0.1 0.1 0.1\n";
    const RunResult run = run_gittron({"U I \"water.dat\"", "U I \"nacl.dat\"", "U I \"part.dat\"",
                                       "ATOM O1 0.4 0.4 0.4", "", "Q"},
                                      options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(has_line(run, "      3 atoms +   0 corners")) << run.describe();
    EXPECT_TRUE(has_line(run, "      2 bonds +   0  edges")) << run.describe();
    EXPECT_TRUE(has_line(run, "     18 atoms +   8 corners")) << run.describe();
    EXPECT_TRUE(has_line(run, "Message: reading on from the keyboard")) << run.describe();
    EXPECT_TRUE(has_line(run, "+++ End-of-File encountered +++")) << run.describe();
    EXPECT_TRUE(has_line(run, "      2 atoms +   8 corners")) << run.describe();
    // Typed cards are logged with '&' in front; the empty line ends the data set as END.
    const auto log = run.log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "&ATOM O1 0.4 0.4 0.4"), log.end()) << run.describe();
    EXPECT_NE(std::find(log.begin(), log.end(), "&END"), log.end()) << run.describe();
}

// A file without END goes on from the keyboard at its end, also when a pause card in it was
// answered to read on: the typed atom joins the data set and never reaches the command reader.
TEST(ReadDataSet, FileWithoutEndReadsTypedCardsAfterAPauseCardToo) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::string> answers;  // to the pause card's two questions
    };
    const Case cases[] = {
        {"no pause card", "CELL 5\nATOM C1 0.1 0.1 0.1\n", {}},
        {"pause card, read on", "CELL 5\nWAIT\nATOM C1 0.1 0.1 0.1\n", {"", "n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.files["w2.dat"] = c.file;
        std::vector<std::string> lines = {"U I \"w2.dat\""};
        lines.insert(lines.end(), c.answers.begin(), c.answers.end());
        lines.insert(lines.end(), {"ATOM O1 0.2 0.2 0.2", "", "Q"});
        const RunResult run = run_gittron(lines, options);
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_EQ(count_of(run.stdout_text, "+++ End-of-File encountered +++"), 1u) << run.describe();
        EXPECT_NE(run.stdout_text.find("Enter more Data  >>> ATOM O1 0.2 0.2 0.2"), std::string::npos)
            << run.describe();
        EXPECT_TRUE(has_line(run, "      2 atoms +   8 corners")) << run.describe();
        EXPECT_EQ(run.stdout_text.find("Label ERROR !!"), std::string::npos) << run.describe();
    }
}

// The first title card of every data set stands after one empty line; a later title of the
// same data set does not (the three further empty lines are shown only while the text area
// is off).
TEST(ReadDataSet, FirstTitleOfEachDataSetStandsAfterAnEmptyLine) {
    RunOptions options;
    options.files["t.dat"] = "CELL 5\nTITL first title\nATOM C1 0.1 0.1 0.1\nTITL second\nEND\n";
    const RunResult run = run_gittron({"U I \"t.dat\"", "U I+ \"t.dat\"", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    std::vector<std::string> lines = run.stdout_lines();
    for (std::string& l : lines) {
        while (!l.empty() && l.back() == ' ') l.pop_back();
    }
    const std::vector<std::string> expected = {"CELL 5", "", "TITL first title", "atoms ..", "TITL second", "END"};
    int found = 0;
    for (auto at = lines.begin(); (at = std::search(at, lines.end(), expected.begin(), expected.end())) != lines.end();
         ++at) {
        ++found;
    }
    EXPECT_EQ(found, 2) << "fresh and appended data set\n" << run.describe();
}

TEST(ReadDataSet, KeepPositionHandsTheRestOfTheFileToTheCommandReader) {
    RunOptions options;
    options.files["cmds.dat"] = "CELL 5\nATOM C1 0.1 0.1 0.1\nASSM K\nEND\n# # commands after the data set\n";
    const RunResult run = run_gittron({"U I \"cmds.dat\"", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(has_line(run, "      1 atoms +   8 corners")) << run.describe();
    EXPECT_NE(run.stdout_text.find("commands after the data set"), std::string::npos) << run.describe();
}

// The fixtures are found from any working folder, not only from the one ctest starts the
// test program in.
TEST(ReadDataSet, FixturesAreFoundFromAnyWorkingFolder) {
    const TempFolder elsewhere;
    const fs::path saved = fs::current_path();
    fs::current_path(elsewhere.path());
    const std::string text = fixture("benzene_p1.dat");
    fs::current_path(saved);
    EXPECT_EQ(text.rfind("TITL", 0), 0u);
}

}  // namespace
}  // namespace gittron::e2e
