// Command lines that the program writes itself run through the command reader as the
// commands they name: the line a surface data set queues, the repeat and redraw lines, the
// plot file's line, the stepping lines, the view lines of the rotation, the control words of
// the panel and the blocks of the system command files. None answers "Label ERROR" or
// "Action not possible right now", and none runs for ever.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

class WrittenLines : public ::testing::Test {
protected:
    void SetUp() override { GITTRON_NEEDS(gittron_is_built(), "gittron is not built"); }
    static std::string quartz() {
        return read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif");
    }
};

// A surface data set with a slab cut queues "G U:A F 0 0 1:F-F:K A #:F": the second
// alignment, then the hidden atoms beyond the slab are deleted.
TEST_F(WrittenLines, ASurfaceCutAlignsAndDeletesTheAtomsOutsideTheSlab) {
    RunOptions options;
    options.files["cut.dat"] = "TITL surface cut\nCELL 5\nAT Na1 0 0 0\nAT Cl1 0.5 0.5 0.5\nDU 6\nFA 0 0 1\n"
                               "BOX 0 2 0 2 0 1 0.5\nEND\n";
    options.timeout_seconds = 60;
    const RunResult run = run_gittron({"U I \"cut.dat\"", "L D", "Q"}, options);
    ASSERT_FALSE(run.timed_out) << run.describe();
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(count_of(run.stdout_text, "Label ERROR"), 0u) << run.describe();
    EXPECT_NE(run.stdout_text.find("     28 atoms +  12 corners"), std::string::npos) << run.describe();
    EXPECT_NE(run.stdout_text.find("Atoms:   26 (+    0 Pseudos +  12 Corners)"), std::string::npos) << run.describe();
}

TEST_F(WrittenLines, LinesOfThePicturesTheRotationAndThePanelAreCommands) {
    const std::vector<std::string> written = {
        "G U:",                                    // after a data set with a space group
        "A F 0 0 1",                               // the second alignment of a surface data set
        "X",
        "Y C:S C 0 -1:X R  :S C 1000",             // the redraw sequence
        "y C:S C 1 -1:X",                          // the repeat line of a picture
        "S C    1   2: X R ! : S C -1",            // the plot file's line
        "L O 2:X Q:        L O",                   // the stepping lines
        "L O 2:G O:X:        L O",
        "L O 2:G S:X B 4:X:        L O",
        "ALN Dir !  0  0  1",                      // the view lines of the rotation
        "ORN Rot 1  1.00000  0.00000  0.00000     0.0000",
        "ORN Rot 2  0.00000  1.00000  0.00000     0.0000",
        "ORN Rot 3  0.00000  0.00000  1.00000     0.0000",
        "MGN Modl   0.00",
        "SET View     0.00",
        "MDF Dark 1.00  1.00",
        "GEN Cups",
        "GEN Ball",
        "GEN Unit 1",
        "GEN View 0",
        "KILL Last",                               // the control words of the panel
        "KILL Scrn",
        "PUSH",
        "KILL Regn",
        "KILL Scrn 3",
        "KILL Scrn-1",
        "PUSH Pell",
        "PUSH Pell",
        "G D 6 \"w.ps\"",                          // a plot file: its own control word
        "X",
        "KILL Xqt 1",
    };
    RunOptions options;
    options.files["q.cif"] = quartz();
    options.timeout_seconds = 60;
    std::vector<std::string> lines = {"U X 6 \"q.cif\""};
    lines.insert(lines.end(), written.begin(), written.end());
    lines.push_back("Q");
    const RunResult run = run_gittron(lines, options);
    ASSERT_FALSE(run.timed_out) << run.describe();
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    for (const std::string& line : written) {
        const std::string answer = answer_to(run.stdout_text, line);
        EXPECT_EQ(answer.find("Label ERROR"), std::string::npos) << line << ": " << answer;
        EXPECT_EQ(answer.find("Action not possible"), std::string::npos) << line << ": " << answer;
        EXPECT_EQ(answer.find("Inappropriate device"), std::string::npos) << line << ": " << answer;
    }
}

// Every block of every system command file, called with its parameter word.
TEST_F(WrittenLines, BlocksOfTheSystemCommandFilesAreCommands) {
    std::vector<std::string> lines;
    const std::regex block("^Y P \"([^\"]+)\"");
    for (const char* name : {"$reset", "$devini", "$fonts", "$patt"}) {
        std::ifstream in(source_data_folder() / name);
        ASSERT_TRUE(in.good()) << name;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            // Pattern 999 places a text with the cursor: it waits for clicks.
            if (std::regex_search(line, m, block) && m[1] != "999") {
                lines.push_back("U C \"" + std::string(name) + " " + m[1].str() + "\"");
            }
        }
    }
    ASSERT_GE(lines.size(), 6u);
    lines.push_back("Q");
    const RunResult run = run_gittron(lines);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(count_of(run.stdout_text, "Label ERROR"), 0u) << run.describe();
    EXPECT_EQ(count_of(run.stdout_text, "Action not possible"), 0u) << run.describe();
}

}  // namespace
}  // namespace gittron::e2e
