// Command groups in whole batch runs: the pen that Y C saves and S C 1000 puts back around
// a repeated picture, the dot width of S R in a PCL file, listings that run to their end
// without a page pause, PostScript page offsets that Ghostscript reads, a file name typed
// without quotes, and the example of the device choice's help page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

std::string sample(const std::string& name) { return read_text_file(source_data_folder() / "samples" / name); }

class BatchCommands : public ::testing::Test {
protected:
    void SetUp() override { GITTRON_NEEDS(gittron_is_built(), "gittron is not built"); }

    // A structure file read first (U X 6), then the lines, then Q, which must end the run.
    static RunResult on_model(const std::string& cif, const std::vector<std::string>& lines) {
        RunOptions options;
        options.files["m.cif"] = cif;
        options.timeout_seconds = 300;
        std::vector<std::string> all = {"U X 6 \"m.cif\""};
        all.insert(all.end(), lines.begin(), lines.end());
        all.emplace_back("Q");
        RunResult run = run_gittron(all, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_FALSE(run.log_lines().empty());
        if (!run.log_lines().empty()) {
            EXPECT_EQ(run.log_lines().back(), "Q") << "a line was taken as an answer";
        }
        EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
        return run;
    }
    static RunResult on_quartz(const std::vector<std::string>& lines) {
        return on_model(sample("SiO2-Quartz-alpha.cif"), lines);
    }

    // Path of an outside program; a test without it is skipped outside CI and fails in CI.
    static std::string tool(const std::string& name) {
        const std::string path = find_program(name);
        if (path.empty() && std::getenv("CI") != nullptr) ADD_FAILURE() << name << " is missing in CI";
        return path;
    }
};

// The repeat line brackets its one-colour picture with Y C and S C 1000: the colour mode
// and pen chosen before come back, and a later picture is drawn as before the repeat.
TEST_F(BatchCommands, RepeatLinePutsThePenAndColourModeBack) {
    const RunResult listed = on_quartz({"S C 3", "Y C", "S C 5 2", "S C 1000", "L Q"});
    EXPECT_NE(answer_to(listed.stdout_text, "L Q").find("Colours:        3     0"), std::string::npos)
        << answer_to(listed.stdout_text, "L Q");

    for (const std::string picture : {"X", "W A"}) {
        SCOPED_TRACE(picture);
        const RunResult run = on_quartz({"G S", "K S 1", picture, "U S 1 \"before.pcx\"", "K L",
                                         "U S 1 \"repeat.pcx\"", picture, "U S 1 \"after.pcx\""});
        ASSERT_TRUE(run.has_file("before.pcx") && run.has_file("repeat.pcx") && run.has_file("after.pcx"))
            << run.describe();
        EXPECT_NE(run.file("repeat.pcx"), run.file("before.pcx")) << "K L drew nothing";
        EXPECT_EQ(run.file("after.pcx"), run.file("before.pcx")) << "the picture after K L is not the first one";
    }
}

// S R a w sets the dot width of the shaded pictures: a wider dot leaves fewer dots.
TEST_F(BatchCommands, DotWidthOfSRReachesThePclFile) {
    const RunResult narrow = on_quartz({"G S", "G D 4 \"w.pcl\"", "S R 0 1", "X"});
    const RunResult wide = on_quartz({"G S", "G D 4 \"w.pcl\"", "S R 0 8", "X", "L P"});
    ASSERT_FALSE(narrow.file("w.pcl").empty());
    ASSERT_FALSE(wide.file("w.pcl").empty());
    EXPECT_LT(wide.file("w.pcl").size() * 4, narrow.file("w.pcl").size()) << "dot width 8 wrote about as much as 1";
    EXPECT_NE(answer_to(wide.stdout_text, "L P").find("Res/Dots:    .0169  8"), std::string::npos)
        << answer_to(wide.stdout_text, "L P");
}

// Nobody answers in a batch run: a listing longer than a page runs to its end, and the line
// after it is the next command (here L D, and at last Q, which must end the run).
TEST_F(BatchCommands, ListingsRunToTheirEndWithoutAsking) {
    struct Case {
        std::string listing;
        std::string last_line;  // the listing's last line, which a pause would have cut off
    };
    const std::vector<Case> cases = {
        {"L A", "   52 Ca1   ' 5 +-++----  -3.62   1.20   1.43   0.000 0.579 0.750 0.40  1   1"},
        {"L B", "    28    47    49   O5    = H7      8  8    ---   0.927  0.068   6   4  1"},
        {"L N", "  48   49    H6     H7       8   8    1.200  1.200    1.564  0.65  conn"},
        {"L F", "Current Graphics device : the computer screen"},
        {"L P", "Work:           2      2 arrows"},
    };
    const std::string gypsum =
        read_text_file(fs::path(GITTRON_TEST_DATA) / "structure/fixtures/foreign/cif/CaSO4-2H2O-Gypsum.cif");
    ASSERT_FALSE(gypsum.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        const RunResult run = on_model(gypsum, {c.listing, "L D"});
        const std::string shown = answer_to(run.stdout_text, c.listing);
        EXPECT_EQ(shown.find("continue ?"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.last_line), std::string::npos) << shown;
        EXPECT_NE(answer_to(run.stdout_text, "L D").find("Dataset File : m.cif"), std::string::npos) << run.stdout_text;
    }
}

// T O x y 6 moves the PostScript page; every offset it takes gives a file that Ghostscript
// reads, on the plain page and on the turned EPS page.
TEST_F(BatchCommands, EveryPostScriptOffsetGivesAReadableFile) {
    struct Offset {
        const char* x;
        const char* y;
    };
    const std::vector<Offset> offsets = {{"0", "0"},       {"-72.53", "0"},  {"-72.54", "0"}, {"0", "-100"},
                                         {"-100", "-100"}, {"900", "900"},   {"-900", "-900"}, {"5000", "-5000"},
                                         {"12.345", "-0.05"}};
    const std::string gs = tool("gs");
    for (const char* device : {"G D 6 1 10", "G D 6"}) {
        SCOPED_TRACE(device);
        for (const Offset& o : offsets) {
            SCOPED_TRACE(std::string(o.x) + " " + o.y);
            const RunResult run =
                on_quartz({"G O", std::string("T O ") + o.x + " " + o.y + " 6", std::string(device) + " \"p.ps\"", "X"});
            const std::string text = run.file("p.ps");
            ASSERT_NE(text.find(" cm translate"), std::string::npos) << text.substr(0, 600);
            EXPECT_EQ(text.find("cm-"), std::string::npos) << "a number runs into the word before it";
            if (gs.empty()) continue;
            const fs::path log = run.user_folder() / "gs.log";
            const int status =
                run_program({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", (run.user_folder() / "p.ps").string()}, log);
            const std::string said = read_text_file(log);
            EXPECT_EQ(status, 0) << said;
            EXPECT_EQ(said.find("Error"), std::string::npos) << said;
        }
    }
}

// Words behind a file command's numbers are an atom selection: the command does nothing and
// says that the name wants quotes; the next line is a command again.
TEST_F(BatchCommands, FileNameWithoutQuotesIsRefusedAndSaysSo) {
    RunOptions options;
    options.files["q.cif"] = sample("SiO2-Quartz-alpha.cif");
    const RunResult run = run_gittron({"U X 6 q.cif", "L D", "U X 6 \"q.cif\"", "L D", "Q"}, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_NE(answer_to(run.stdout_text, "U X 6 q.cif").find("File name not in quotes: nothing done !!"),
              std::string::npos)
        << run.stdout_text;
    const std::string out = run.stdout_text;
    const std::size_t first = out.find(">>> L D"), second = out.find(">>> L D", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_NE(out.substr(first, second - first).find("Atoms:    0"), std::string::npos) << out;
    EXPECT_NE(out.substr(second).find("Atoms:   12"), std::string::npos) << out;
}

// The example on the help page of G D, typed as it stands, writes the PostScript file and
// sends nothing to a printer.
TEST_F(BatchCommands, HelpPageExampleOfTheDeviceChoiceWritesTheFileAndPrintsNothing) {
    const RunResult help = on_quartz({"H G D", ""});  // the empty line goes on to page 611
    const std::string& page = help.stdout_text;
    const std::size_t at = page.find("Example:");
    ASSERT_NE(at, std::string::npos) << page;
    std::string example = page.substr(at + 8, page.find('\n', at) - at - 8);
    example = example.substr(0, example.find('('));
    example = example.substr(example.find_first_not_of(' '));
    example = example.substr(0, example.find_last_not_of(' ') + 1);
    const RunResult run = on_quartz({example});
    EXPECT_EQ(run.stdout_text.find("Nothing printed"), std::string::npos) << run.stdout_text;
    EXPECT_EQ(run.stdout_text.find("printer port"), std::string::npos) << run.stdout_text;
    EXPECT_NE(run.file("quartz.ps").find("%%EOF"), std::string::npos) << example;
}

}  // namespace
}  // namespace gittron::e2e
