// Whole-program batch runs through the command reader: what a prompt takes from the input
// and what it leaves to the next command. A wrong file name is named and can be cancelled
// (Esc, the end of input); a foreign read asks nothing about its work file; "no" means no;
// a line longer than 80 columns runs nothing; no pause waits for a line; the Echo file is
// on disk record by record; files that are no plain files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

constexpr char kEsc[] = "\x1b";  // a line holding only Esc: the key that cancels a prompt

std::string quartz() { return read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"); }

std::string small_pdb() {
    return read_text_file(fs::path(GITTRON_TEST_DATA) / "structure" / "fixtures" / "foreign" / "pdb" / "1yjp_P21.pdb");
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class BatchInput : public ::testing::Test {
protected:
    void SetUp() override {
        GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    }
};

TEST_F(BatchInput, AWrongFileNameIsNamedAndEscOrTheEndOfInputCancelsTheCommand) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::size_t not_found;  // "File not found: nosuch.cif" lines
        bool read;              // the quartz model was read afterwards
    };
    const std::vector<Case> cases = {
        // An empty answer does not repeat the wrong name (no name is left to repeat).
        {"right name next", {"U X 6 \"nosuch.cif\"", "", "q.cif", "Q"}, 1, true},
        {"Esc, then the next command", {"U X 6 \"nosuch.cif\"", kEsc, "U X 6 \"q.cif\"", "Q"}, 1, true},
        {"end of input", {"U X 6 \"nosuch.cif\""}, 1, false},
        {"wrong name typed at the prompt", {"U X 6", "nosuch.cif", kEsc, "Q"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.files["q.cif"] = quartz();
        const RunResult run = run_gittron(c.lines, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(count_of(run.stdout_text, "File not found: nosuch.cif"), c.not_found) << run.describe();
        EXPECT_EQ(contains(run.stdout_text, "End of  Data Processing"), c.read) << run.describe();
    }
}

TEST_F(BatchInput, FilesThatAreNoPlainFilesAreRefusedAndEndlessLinesStopTheRead) {
    RunOptions options;
    const RunResult run = run_gittron({"U X 6 \"/dev/zero\"", kEsc, "U C \"/dev/zero\"", kEsc, "Q"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(count_of(run.stdout_text, "Not a regular file: /dev/zero"), 2u) << run.describe();
    ASSERT_FALSE(run.log_lines().empty());
    EXPECT_EQ(run.log_lines().back(), "Q");

    // 80 MB of zero bytes without a line end (sparse): the read stops and says why.
    TempFolder data;
    const fs::path zeros = data.path() / "zeros.cif";
    write_text_file(zeros, "");
    fs::resize_file(zeros, std::uintmax_t{80} << 20);
    const RunResult endless = run_gittron({"U X 6 \"" + zeros.string() + "\"", "Q"});
    EXPECT_EQ(endless.exit_code, 0) << endless.describe();
    EXPECT_TRUE(contains(endless.stdout_text, "Read stopped, lines too long: " + zeros.string())) << endless.describe();
}

TEST_F(BatchInput, ForeignReadsWriteTheirWorkFileWithoutAsking) {
    struct Case {
        const char* file;
        int format;
        std::string text;
    };
    for (const Case& c : {Case{"q.cif", 6, quartz()}, Case{"p.pdb", 5, small_pdb()}}) {
        SCOPED_TRACE(c.file);
        RunOptions options;
        options.files[c.file] = c.text;
        options.files["gtn99.cnv"] = "an old work file\n";
        const std::string read = "U X " + std::to_string(c.format) + " \"" + c.file + "\"";
        const RunResult run = run_gittron({read, "G D 6 \"pic.ps\"", "G S", "X", "Q"}, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_FALSE(contains(run.stdout_text, "overridden")) << run.describe();
        EXPECT_FALSE(contains(run.stdout_text, "InpData File")) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text, "End of  Data Processing")) << run.describe();
        // The next command was not taken as an answer: the picture is there.
        EXPECT_TRUE(contains(run.file("pic.ps"), "showpage")) << run.describe();
        EXPECT_EQ(run.file(c.file), c.text);
        EXPECT_NE(run.file("gtn99.cnv"), "an old work file\n");
    }
}

TEST_F(BatchInput, AnyAnswerBeginningWithNKeepsTheExistingFile) {
    // Recording into an existing Echo file asks first; no asks for another name.
    for (const std::string answer : {"no", "No", "NO", "  n", "nein"}) {
        SCOPED_TRACE(answer);
        RunOptions options;
        options.files["rec.gtm"] = "keep me\n";
        const RunResult run = run_gittron({"U E 0 \"rec.gtm\"", answer, "new.gtm", "G S", "U E 1", "Q"}, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_TRUE(contains(run.stdout_text, "*** Existing file will be overridden !")) << run.describe();
        EXPECT_EQ(run.file("rec.gtm"), "keep me\n");
        EXPECT_TRUE(contains(run.file("new.gtm"), "\nG S\n")) << run.describe();
    }
    RunOptions options;
    options.files["rec.gtm"] = "keep me\n";
    const RunResult run = run_gittron({"U E 0 \"rec.gtm\"", "yes", "G S", "U E 1", "Q"}, options);
    EXPECT_TRUE(contains(run.file("rec.gtm"), "\nG S\n")) << run.describe();
}

TEST_F(BatchInput, ALineLongerThanEightyColumnsRunsNothing) {
    const std::string long_name(90, 'p');
    RunOptions options;
    options.files["q.cif"] = quartz();
    options.files["gittron"] = "a file of the user\n";
    options.files["long.gtm"] = "G D 6 \"" + long_name + ".ps\"\nG S\n";
    const RunResult run = run_gittron(
        {"G D 6 \"" + long_name + ".ps\"", "U X 6 \"" + long_name + ".cif\"", "U C \"long.gtm\"", "U X 6 \"q.cif\"", "Q"},
        options);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(count_of(run.stdout_text, "Line longer than 80 columns: not run !!"), 3u) << run.describe();
    EXPECT_FALSE(contains(run.stdout_text, "New Device")) << run.describe();
    EXPECT_EQ(run.file("gittron"), "a file of the user\n");
    EXPECT_FALSE(run.has_file("gittron.ps"));
    // The lines behind the refused ones ran as commands, not as answers.
    EXPECT_TRUE(contains(run.stdout_text, "End of  Data Processing")) << run.describe();

    // A typed file name beyond column 78 is refused, not cut to another name.
    const RunResult typed = run_gittron({"U E 0", long_name + ".gtm", "U X 6 \"q.cif\"", "Q"}, options);
    EXPECT_EQ(typed.exit_code, 0) << typed.describe();
    EXPECT_TRUE(contains(typed.stdout_text, "Name longer than 78 columns: not taken !!")) << typed.describe();
    EXPECT_FALSE(typed.has_file(long_name.substr(0, 78))) << typed.describe();
    EXPECT_TRUE(contains(typed.stdout_text, "End of  Data Processing")) << typed.describe();
}

TEST_F(BatchInput, APauseForReturnTakesNoLineWithoutADisplay) {
    RunOptions options;
    options.files["q.cif"] = quartz();
    options.files["wait.gtm"] = "Y T -2\n";
    const RunResult run = run_gittron({"U C \"wait.gtm\"", "U X 6 \"q.cif\"", "Q"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_TRUE(contains(run.stdout_text, "Press RETURN to continue")) << run.describe();
    EXPECT_TRUE(contains(run.stdout_text, "End of  Data Processing")) << run.describe();
}

// The rotation forms that run until Esc or wait for keys end after their first run, the
// line drawing as the stepped redraw; the lines after them still run.
TEST_F(BatchInput, RotationsThatRunUntilEscEndWithoutADisplay) {
    RunOptions options;
    options.files["q.cif"] = quartz();
    options.timeout_seconds = 60;
    const RunResult run = run_gittron({"U X 6 \"q.cif\"", "X", "O X", "O", "O M 2", "O", "O Y 5 -1", "ROT Y 30", "Q"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_FALSE(run.timed_out);
    const std::vector<std::string> log = run.log_lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "ROT Y 30"), log.end()) << run.describe();
}

TEST_F(BatchInput, ThousandsOfCloseContactLinesOfAnNmrFileNeverWait) {
    const fs::path nmr = fs::path(GITTRON_SHARED_DATA) / "pdb" / "1d3z_NMR-10-models.pdb";
    GITTRON_NEEDS(fs::exists(nmr), "no shared structure data: " << nmr);
    RunOptions options;
    options.files["nmr.pdb"] = read_text_file(nmr);
    const RunResult run = run_gittron({"U X 5 \"nmr.pdb\"", "Q"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.describe().substr(0, 2000);
    EXPECT_GT(count_of(run.stdout_text, "A apart ***"), 8000u);
    EXPECT_TRUE(contains(run.stdout_text, "End of  Data Processing"));
}

TEST_F(BatchInput, TheEchoFileIsOnDiskRecordByRecord) {
    // While the program still runs, a copy of the recording holds every line so far.
    const RunResult run = run_gittron({"U E 0 \"rec.gtm\"", "G S", "ROT Y 10", "Z D", "cp rec.gtm copy.gtm", "Q"});
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    const std::string copy = run.file("copy.gtm");
    EXPECT_TRUE(contains(copy, "U C \"$reset 1\"\n")) << copy;
    EXPECT_TRUE(contains(copy, "G S\nROT Y 10\n")) << copy;
}

TEST_F(BatchInput, SystemCommandsRunOnlyWhenTypedOrConfirmed) {
    const std::string data_set =
        "TITL marker test\nCELL 5 5 5 90 90 90\nASSM K\nATOM C1 0 0 0\nEND\nZ D\ntouch from-data-set\n";
    const std::string command_file = "Z D\ntouch from-file-refused\nZ D\ntouch from-file-confirmed\n";
    RunOptions options;
    options.files["marked.dat"] = data_set;
    options.files["run.gtm"] = command_file;
    const RunResult run =
        run_gittron({"U I \"marked.dat\"", "U C \"run.gtm\"", "no", "y", "Z D", "touch typed", "Q"}, options);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_FALSE(run.has_file("from-data-set")) << run.describe();
    EXPECT_TRUE(contains(run.stdout_text, "System command not run from a data set !!")) << run.describe();
    EXPECT_TRUE(contains(run.stdout_text, "System command: touch from-file-refused")) << run.describe();
    EXPECT_FALSE(run.has_file("from-file-refused")) << run.describe();
    EXPECT_TRUE(run.has_file("from-file-confirmed")) << run.describe();
    EXPECT_TRUE(run.has_file("typed")) << run.describe();
    // The end of input answers no.
    const RunResult ended = run_gittron({"U C \"run.gtm\""}, options);
    EXPECT_FALSE(ended.has_file("from-file-refused")) << ended.describe();
    EXPECT_FALSE(ended.has_file("from-file-confirmed")) << ended.describe();
}

TEST_F(BatchInput, WithTheControlPanelOnTypedLinesAreStillReadAndLogged) {
    const RunResult run = run_gittron({"Z M 0", "Z A 1 2 3", "Z M 1", "Z A 4 5 6", "Q"});
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    const std::string log = run.log_text;
    // The panel came up: the window line after Z M 0 gives the picture area beside it.
    EXPECT_NE(log.find("Z M 0\nY Window"), std::string::npos) << run.describe();
    EXPECT_NE(log.find("Z A 1 2 3"), std::string::npos) << run.describe();
    EXPECT_NE(log.find("Z A 4 5 6"), std::string::npos) << run.describe();
    EXPECT_NE(run.stdout_text.find("   1.000   2.000   3.000"), std::string::npos) << run.describe();
}

}  // namespace
}  // namespace gittron::e2e
