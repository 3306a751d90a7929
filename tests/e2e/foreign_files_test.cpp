// Whole-program reads of SHELX-type, CSD-style, ICSD-style and STN files with
// "Use Xtaldataf" 0 to 4, headless: the model counts the program reports, and the one
// message of a file without atoms, after which the loaded model stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

// A foreign test file: the project's copy, else the shared test data ("" when neither).
std::string foreign_text(const std::string& name) {
    // The project's own copy wins when both folders hold the name, so the shared folder is
    // consulted only for files the project doesn't carry.
    const fs::path own = fs::path(GITTRON_TEST_DATA) / "structure" / "fixtures" / "foreign" / name;
    if (fs::exists(own)) return read_text_file(own);
    const fs::path shared = fs::path(GITTRON_SHARED_DATA) / name;
    if (fs::exists(shared)) return read_text_file(shared);
    // Empty text stands for a missing file, so an existing file that is empty is treated as
    // missing by the callers as well.
    return {};
}

// A missing file may be passed over only when the whole shared folder is absent and the CI
// variable is unset. With CI set, or with the folder present but lacking one file, the callers
// report a failure instead.
bool may_skip_shared() { return !fs::exists(GITTRON_SHARED_DATA) && std::getenv("CI") == nullptr; }

// The command lines of one foreign read (the conversion work file is written without a
// question).
std::vector<std::string> foreign_read(int format, const std::string& file) {
    // Format 6 with NaCl-Halite.cif gives the single line U X 6 "NaCl-Halite.cif". Callers loop
    // over the result, so a read could grow to several typed lines without changing them.
    return {"U X " + std::to_string(format) + " \"" + file + "\""};
}

// The model reports ("N atoms + M corners") in the order shown.
std::vector<std::string> atom_reports(const RunResult& run) {
    std::vector<std::string> out;
    for (std::string line : run.stdout_lines()) {
        if (line.find(" atoms +") == std::string::npos) continue;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // The line is known to contain " atoms +", so a non-blank character exists and the start
        // position is valid.
        out.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return out;
}

// The spacing is part of the expected text, since reports are compared as whole strings: 27 gives
// "27 atoms +   8 corners". The corner count is fixed at 8.
std::string report(int atoms) { return std::to_string(atoms) + " atoms +   8 corners"; }

// Counts lines equal to the text once outer blanks and trailing carriage returns are removed; a
// line that merely contains the text doesn't count.
int count_lines(const RunResult& run, const std::string& text) {
    const auto lines = run.stdout_lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](std::string l) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
        // The blank-line test must come first, because substr with npos as its start would throw.
        return l.find_first_not_of(' ') != std::string::npos && l.substr(l.find_first_not_of(' ')) == text;
    }));
}

TEST(ForeignFiles, ShelxFilesWithAndWithoutTheirSymmetry) {
    struct Case {
        const char* file;
        // Count expected from the format 0 read; packed is the one for format 1.
        int asymmetric;
        int packed;
    };
    const std::vector<Case> cases = {
        {"cctbx_02srv053_part_sof_P21n.ins", 10, 40}, {"cctbx_97srv101_disordered_P-1.ins", 15, 30},
        {"cctbx_aspirin_P21c.ins", 21, 84},           {"cctbx_cr4_special_P63.ins", 5, 20},
        {"drawxtl-ags4.res", 8, 32},                  {"drawxtl_i4zmmm.ins", 3, 27},
        {"drawxtl_molecule_Pna21.ins", 114, 456},     {"drawxtl_xp24m.ins", 31, 124},
        {"sucrose_p1.res", 90, 90},                   {"thpp.ins", 17, 68},
    };
    RunOptions options;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        const std::string text = foreign_text(std::string("shelx/") + c.file);
        if (text.empty()) {
            if (may_skip_shared()) continue;
            ADD_FAILURE() << "missing " << c.file;
            continue;
        }
        // Stored under the bare name, without "shelx/", because that is the name the typed command
        // uses.
        options.files[c.file] = text;
        for (int format : {0, 1}) {
            for (const std::string& l : foreign_read(format, c.file)) lines.push_back(l);
            // Expectations are queued in typing order, so thpp.ins adds 17 and then 68.
            expected.push_back(report(format == 0 ? c.asymmetric : c.packed));
        }
    }
    // Reached with nothing queued only if each file was passed over.
    if (expected.empty()) GTEST_SKIP() << "no test files";
    lines.push_back("Q");
    const RunResult run = run_gittron(lines, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    // Comparing whole lists checks number, order and values together, so one failed read shows up
    // as a missing entry.
    EXPECT_EQ(atom_reports(run), expected) << run.describe();
}

// Each structure is read in five layouts, giving 15 reads, and its atom count must be the same in
// all five.
TEST(ForeignFiles, LayoutFilesOfRockSaltQuartzAndGypsum) {
    struct Case {
        const char* name;
        int atoms;
    };
    const std::vector<Case> cases = {{"nacl", 27}, {"quartz", 12}, {"gypsum", 52}};
    struct Layout {
        const char* suffix;
        int format;
    };
    const std::vector<Layout> layouts = {{".csd", 2},          {"_symbol.icsd", 3}, {"_operators.icsd", 3},
                                         {"_symbol.stn", 4},   {"_operators.stn", 4}};
    RunOptions options;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        for (const Layout& l : layouts) {
            const std::string name = std::string(c.name) + l.suffix;
            options.files[name] = foreign_text("layouts/" + name);
            // Here a missing file always fails the test, with no skip for absent shared data.
            ASSERT_FALSE(options.files[name].empty()) << name;
            for (const std::string& line : foreign_read(l.format, name)) lines.push_back(line);
            expected.push_back(report(c.atoms));
        }
    }
    lines.push_back("Q");
    const RunResult run = run_gittron(lines, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(atom_reports(run), expected) << run.describe();
    EXPECT_EQ(run.stdout_text.find("ERROR"), std::string::npos) << run.describe();
}

// Files without atoms in the layout read: one message naming the file (and the reader's
// failure line); the rock salt read before stays, as an appended atom shows.
TEST(ForeignFiles, FilesWithoutAtomsLeaveTheModel) {
    RunOptions options;
    for (const char* name : {"cif/NaCl-Halite.cif", "shelx/cctbx-patterson.ins", "fdat/drawxtl_cryptate.fdat",
                             "fdat/drawxtl_porph_tst.fdat"}) {
        const std::string text = foreign_text(name);
        if (text.empty()) {
            // One absent file skips the whole test, unlike the SHELX test, because the fixed
            // counts below need all the files.
            if (may_skip_shared()) GTEST_SKIP() << "no shared test data";
            FAIL() << "missing " << name;
        }
        // Only the last path component is kept, so "shelx/cctbx-patterson.ins" matches the name
        // typed below.
        options.files[fs::path(name).filename().string()] = text;
    }
    options.files["one.dat"] = "CELL 5.64056\nATOM H1 0.25 0.25 0.25\nEND\n";
    std::vector<std::string> lines = foreign_read(6, "NaCl-Halite.cif");
    // The patterson file is read with formats 0 and 1, which is why its message is expected twice.
    for (const auto& [format, file] : std::vector<std::pair<int, std::string>>{
             {0, "cctbx-patterson.ins"}, {1, "cctbx-patterson.ins"}, {2, "drawxtl_cryptate.fdat"}, {2, "drawxtl_porph_tst.fdat"}}) {
        for (const std::string& l : foreign_read(format, file)) lines.push_back(l);
    }
    lines.push_back("U I+ \"one.dat\"");
    lines.push_back("Q");
    const RunResult run = run_gittron(lines, options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(count_lines(run, "*** SHELX: no atoms in cctbx-patterson.ins ***"), 2) << run.describe();
    EXPECT_EQ(count_lines(run, "*** CSD: no atoms in drawxtl_cryptate.fdat ***"), 1) << run.describe();
    EXPECT_EQ(count_lines(run, "*** CSD: no atoms in drawxtl_porph_tst.fdat ***"), 1) << run.describe();
    // One failure line for each of the four reads without atoms: two SHELX and two CSD.
    EXPECT_EQ(count_lines(run, "READ or File ERROR !!"), 4) << run.describe();
    EXPECT_EQ(run.stdout_text.find("card order ERROR"), std::string::npos) << run.describe();
    // The four failed reads must add no report. The appended atom turns 27 into 28, which it could
    // not do if one of them had emptied the model.
    EXPECT_EQ(atom_reports(run), (std::vector<std::string>{report(27), report(28)})) << run.describe();
}

}  // namespace
}  // namespace gittron::e2e
