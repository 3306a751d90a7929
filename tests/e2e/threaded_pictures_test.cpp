// Shaded ball-and-stick pictures drawn with one worker thread and with four give the same
// PostScript file: the lists gathered ahead on the workers are the lists the drawer would
// gather itself.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

// The plot file without its creation date, the one line that differs between runs.
std::string picture_without_date(const RunResult& run) {
    std::istringstream in(read_text_file(run.folder->path() / "o.ps"));
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("%%CreationDate", 0) != 0) kept += line + "\n";
    return kept;
}

RunResult draw(const std::string& threads, const std::string& name, const std::string& text,
               const std::vector<std::string>& read_lines, const std::vector<std::string>& view) {
    RunOptions options;
    options.files[name] = text;
    options.env["GITTRON_THREADS"] = threads;
    options.timeout_seconds = 600;
    std::vector<std::string> lines = read_lines;
    lines.insert(lines.end(), {"G D 6 \"o.ps\"", "G S"});
    lines.insert(lines.end(), view.begin(), view.end());
    lines.insert(lines.end(), {"X", "Q"});
    return run_gittron(lines, options);
}

TEST(ThreadedPictures, OneThreadAndFourDrawTheSameFile) {
    struct Case {
        std::string label, name, text;
        std::vector<std::string> read_lines, view;
    };
    const std::string salt =
        "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBOX 0 4.5 0 4.5 0 4.5\nEND\n";
    std::vector<Case> cases = {
        {"rock salt block", "nacl.dat", salt, {"USE INPTF \"nacl.dat\""}, {}},
        {"rock salt block turned", "nacl.dat", salt, {"USE INPTF \"nacl.dat\""}, {"ROT Y 25: ROT X 15"}},
        {"rock salt block in perspective", "nacl.dat", salt, {"USE INPTF \"nacl.dat\""},
         {"ROT Y 25: ROT X 15", "MGN Modl 1.5", "SET View 1 60"}},
    };
    const fs::path protein = fs::path(GITTRON_SHARED_DATA) / "pdb" / "4JSV_22194-atoms.pdb";
    if (fs::exists(protein)) {
        cases.push_back({"4JSV protein", "big.pdb", read_text_file(protein), {"USE XTALDATAF 5 \"big.pdb\"", "Y"}, {}});
    } else if (std::getenv("CI") != nullptr) {
        ADD_FAILURE() << "missing " << protein;
    }
    for (const Case& c : cases) {
        const RunResult one = draw("1", c.name, c.text, c.read_lines, c.view);
        const RunResult four = draw("4", c.name, c.text, c.read_lines, c.view);
        ASSERT_EQ(one.exit_code, 0) << c.label << "\n" << one.describe();
        ASSERT_EQ(four.exit_code, 0) << c.label << "\n" << four.describe();
        const std::string a = picture_without_date(one), b = picture_without_date(four);
        EXPECT_GT(a.size(), 20000u) << c.label;
        EXPECT_TRUE(a == b) << c.label << ": the files differ (" << a.size() << " and " << b.size() << " bytes)";
    }
}

}  // namespace
}  // namespace gittron::e2e
