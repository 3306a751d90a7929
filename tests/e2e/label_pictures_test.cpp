// Atom labels drawn by the program through the command reader into PostScript: element
// symbols with serial numbers beside the balls of a 30-atom molecule, symbols with group
// marks on the balls of its cups model, and depth numbers on quartz. Ghostscript renders
// each page and it is compared with a reviewed picture in tests/golden/; the same lines
// give byte-identical PostScript twice; labels placed with the cursor replay from an Echo
// file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stick_pictures_support.hpp"

namespace gittron::e2e {
namespace {

std::string fixture_text(const std::string& name) {
    return read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / name);
}

struct LabelScene {
    const char* golden;
    const char* file;     // fixture data set, or the quartz sample
    std::vector<std::string> lines;
};

RunResult run_scene(const LabelScene& scene) {
    RunOptions options;
    std::vector<std::string> lines;
    if (std::string(scene.file) == "quartz.cif") {
        options.files["quartz.cif"] = read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif");
        lines = {"USE XTALDATAF 6 \"quartz.cif\"", "Y", "ROT Y 25: ROT X 15"};
    } else {
        options.files[scene.file] = fixture_text(scene.file);
        lines = {std::string("U I \"") + scene.file + "\""};
    }
    lines.push_back("G D 6 \"pic.ps\"");
    lines.insert(lines.end(), scene.lines.begin(), scene.lines.end());
    lines.push_back("Q");
    return run_gittron(lines, options);
}

// The PostScript without its creation date.
std::string undated(const std::string& ps) {
    const std::size_t at = ps.find("%%CreationDate:");
    if (at == std::string::npos) return ps;
    const std::size_t end = ps.find('\n', at);
    return ps.substr(0, at) + (end == std::string::npos ? std::string() : ps.substr(end));
}

const LabelScene kScenes[] = {
    // Symbols and serial numbers beside the balls.
    {"labels_triphenylene_beside", "triphenylene.dat", {"X", "W A"}},
    // Full radii: symbols, numbers and group marks on the balls.
    {"labels_triphenylene_on_balls", "triphenylene.dat", {"G C", "G S", "X", "W B"}},
    // Depth of every atom x 100 beside the balls of one quartz cell.
    {"labels_quartz_depth", "quartz.cif", {"X", "W H"}},
};

class LabelPictures : public PictureRunTest {};

TEST_F(LabelPictures, LabelsMatchTheReviewedPictures) {
    for (const LabelScene& scene : kScenes) {
        const RunResult run = run_scene(scene);
        EXPECT_EQ(run.stdout_text.find("Stopped"), std::string::npos) << scene.golden << run.describe();
        check_picture(run, "pic.ps", scene.golden, 60);
    }
}

TEST_F(LabelPictures, TwoRunsGiveTheSamePostScript) {
    for (const LabelScene& scene : kScenes) {
        const RunResult first = run_scene(scene);
        const RunResult second = run_scene(scene);
        ASSERT_TRUE(first.has_file("pic.ps") && second.has_file("pic.ps")) << scene.golden;
        EXPECT_TRUE(undated(first.file("pic.ps")) == undated(second.file("pic.ps"))) << scene.golden;
    }
}

// Stored positions are redrawn where they were placed: placing and storing only (W A!)
// followed by a redraw of the stored positions (W A 1000) gives the page that placing and
// drawing at once (W A) gives.
TEST_F(LabelPictures, StoredPositionsRedrawTheSameStrokes) {
    const RunResult once = run_scene({"", "triphenylene.dat", {"X", "W A"}});
    const RunResult stored = run_scene({"", "triphenylene.dat", {"X", "W A!", "W A 1000"}});
    ASSERT_TRUE(once.has_file("pic.ps") && stored.has_file("pic.ps")) << stored.describe();
    std::string pages[2];
    int k = 0;
    for (const RunResult* run : {&once, &stored}) {
        const fs::path ppm = run->user_folder() / "page.ppm";
        const fs::path log = run->user_folder() / "gs.log";
        ASSERT_EQ(run_program({gs_, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r60",
                               "-sOutputFile=" + ppm.string(), (run->user_folder() / "pic.ps").string()},
                              log),
                  0)
            << read_text_file(log);
        pages[k++] = read_text_file(ppm);
    }
    EXPECT_FALSE(pages[0].empty());
    EXPECT_TRUE(pages[0] == pages[1]);
}

// Labels placed with the cursor, replayed from a recorded Echo file: the first atom's label
// is pointed at twice (the first placement is taken back) and ended with the right button,
// the second atom's once; the other atoms find no cursor line and get no label. Two fresh
// runs give the same PostScript, and the taken-back placement leaves nothing behind.
TEST_F(LabelPictures, CursorLabelsReplayFromARecordedEchoFile) {
    const std::string head = "Y Window         5492        3841   0.000  24.000   0.000  18.000\nS P -1\nX\nW A\n";
    const std::string tail = "#     0     0 13\n#  2500  1500 12\n#     0     0 13\n";
    auto replay = [&](const std::string& cursor_lines) {
        RunOptions options;
        options.files["triphenylene.dat"] = fixture_text("triphenylene.dat");
        options.files["curs.gtm"] = head + cursor_lines + tail;
        return run_gittron({"U I \"triphenylene.dat\"", "G D 6 \"pic.ps\"", "U C", "curs.gtm", "Q"}, options);
    };
    const RunResult first = replay("#  3000  2000 12\n#  3300  2100 12\n");
    const RunResult again = replay("#  3000  2000 12\n#  3300  2100 12\n");
    const RunResult once = replay("#  3300  2100 12\n");
    RunOptions plain_options;
    plain_options.files["triphenylene.dat"] = fixture_text("triphenylene.dat");
    plain_options.files["curs.gtm"] = head;
    const RunResult none = run_gittron({"U I \"triphenylene.dat\"", "G D 6 \"pic.ps\"", "U C", "curs.gtm", "Q"},
                                       plain_options);
    for (const RunResult* r : {&first, &again, &once, &none}) {
        ASSERT_TRUE(r->has_file("pic.ps")) << r->describe();
        EXPECT_EQ(r->stderr_text.find("Sanitizer"), std::string::npos) << r->stderr_text;
    }
    EXPECT_TRUE(undated(first.file("pic.ps")) == undated(again.file("pic.ps")));
    EXPECT_TRUE(undated(first.file("pic.ps")) == undated(once.file("pic.ps")));
    // The two labels add strokes to the page of balls and sticks.
    EXPECT_GT(first.file("pic.ps").size(), none.file("pic.ps").size() + 200);
}

}  // namespace
}  // namespace gittron::e2e
