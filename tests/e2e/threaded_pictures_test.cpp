// Shaded ball-and-stick pictures drawn with one thread and with four give the same
// PostScript file: the workers draw balls into records that the drawing thread replays in
// table order. A picture drawn after another one with other values is the picture drawn
// afresh: nothing the drawers keep from picture to picture may show in it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

// The plot file without its creation date, the one line that differs between runs; only its
// n-th picture when n > 0 (a second picture of a session goes into the same file), up to the
// next picture or the end of the file.
std::string picture_without_date(const RunResult& run, int n = 0) {
    std::istringstream in(read_text_file(run.folder->path() / "o.ps"));
    std::string line, kept;
    int pictures = 0;
    while (std::getline(in, line)) {
        if (line == "AL") ++pictures;  // a picture begins
        const bool in_picture = n == 0 || pictures == n;
        if (line.rfind("%%CreationDate", 0) != 0 && in_picture) kept += line + "\n";
    }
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

TEST(ThreadedPictures, APictureAfterAnotherWithOtherValuesIsThePictureDrawnAfresh) {
    struct Case {
        std::string label, name;
        fs::path file;
        std::vector<std::string> read_lines, change;
    };
    const fs::path fixtures = fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures";
    const fs::path peptide = fs::path(GITTRON_SHARED_DATA) / "pdb" / "1yjp_P21.pdb";
    std::vector<Case> cases = {
        {"benzene, other taper", "benzene.dat", fixtures / "benzene.dat", {"USE INPTF \"benzene.dat\"", "ROT Y 25: ROT X 15"}, {"S T 0.3"}},
        {"benzene, turned", "benzene.dat", fixtures / "benzene.dat", {"USE INPTF \"benzene.dat\"", "ROT Y 25: ROT X 15"}, {"ROT X 5"}},
    };
    if (fs::exists(peptide)) {
        const std::vector<std::string> read = {"USE XTALDATAF 5 \"y.pdb\"", "Y"};
        cases.push_back({"peptide, other taper", "y.pdb", peptide, read, {"S T 0.3"}});
        cases.push_back({"peptide, turned", "y.pdb", peptide, read, {"ROT Y 3"}});
        cases.push_back({"peptide, in perspective", "y.pdb", peptide, read, {"MGN Modl 1.5", "SET View 1 60"}});
    } else if (std::getenv("CI") != nullptr) {
        ADD_FAILURE() << "missing " << peptide;
    }
    for (const Case& c : cases) {
        const std::string text = read_text_file(c.file);
        std::vector<std::string> after = c.change;
        after.insert(after.begin(), "X");
        after.insert(after.end(), {"G D 6 \"o.ps\"", "G S"});
        std::vector<std::string> changed = c.read_lines;
        changed.insert(changed.end(), c.change.begin(), c.change.end());
        const RunResult fresh = draw("1", c.name, text, changed, {});
        ASSERT_EQ(fresh.exit_code, 0) << c.label << "\n" << fresh.describe();
        const std::string afresh = picture_without_date(fresh, 1);
        EXPECT_GT(afresh.size(), 2000u) << c.label;
        // The workers keep their contexts from picture to picture as the drawing thread does.
        for (const std::string threads : {"1", "4"}) {
            const RunResult both = draw(threads, c.name, text, c.read_lines, after);
            ASSERT_EQ(both.exit_code, 0) << c.label << "\n" << both.describe();
            const std::string first = picture_without_date(both, 1), second = picture_without_date(both, 2);
            EXPECT_NE(first, second.substr(0, first.size())) << c.label << ": the change changes nothing";
            EXPECT_TRUE(second == afresh) << c.label << ", " << threads << " threads: the second picture differs from "
                                          << "the one drawn afresh (" << second.size() << " and " << afresh.size() << " bytes)";
        }
    }
}

}  // namespace
}  // namespace gittron::e2e
