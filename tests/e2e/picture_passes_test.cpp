// The passes of a picture through the command language: a plain outline picture on a pen
// device draws in one pass (no pen groups), whatever the quick picture's argument, read back
// by hp2xx; a picture that its set-up refuses turns no graphics off that it did not turn on;
// a label pass with the cursor ends when a cursor wait is finished without a point; and a
// label pass that only stores its labels stores them beyond the drawing limits too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "support/external_programs.hpp"
#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

std::string quartz() { return read_text_file(source_data_folder() / "samples" / "SiO2-Quartz-alpha.cif"); }

RunResult run_on_quartz(std::vector<std::string> lines) {
    RunOptions options;
    options.files["q.cif"] = quartz();
    lines.insert(lines.begin(), "U X 6 \"q.cif\"");
    lines.push_back("Q");
    return run_gittron(lines, options);
}

// Set pixels of a raw PBM page (P4), as hp2xx writes it; -1 when it is not one.
long pbm_ink(const std::string& pbm) {
    std::size_t at = 0;
    auto number = [&]() -> long {
        while (at < pbm.size() && (std::isspace(static_cast<unsigned char>(pbm[at])) || pbm[at] == '#')) {
            if (pbm[at] == '#') at = pbm.find('\n', at);
            if (at == std::string::npos) return -1;
            ++at;
        }
        long n = 0;
        const std::size_t begin = at;
        while (at < pbm.size() && std::isdigit(static_cast<unsigned char>(pbm[at]))) n = n * 10 + (pbm[at++] - '0');
        return at == begin ? -1 : n;
    };
    if (pbm.rfind("P4", 0) != 0) return -1;
    at = 2;
    const long width = number(), height = number();
    if (width <= 0 || height <= 0) return -1;
    ++at;  // the one white space before the bits
    const std::size_t row_bytes = static_cast<std::size_t>((width + 7) / 8);
    if (pbm.size() < at + row_bytes * static_cast<std::size_t>(height)) return -1;
    long ink = 0;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const auto byte = static_cast<unsigned char>(pbm[at + static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x / 8)]);
            ink += (byte >> (7 - x % 8)) & 1;
        }
    }
    return ink;
}

// Quartz in outline on the HP-GL plotter and the PCL 5 printer (colour mode -1, shading
// switch 0): the quick picture draws its radial shading in one pass with any argument, not
// only with 1.
TEST(PicturePasses, APlainOutlinePictureOnAPenDeviceDrawsInOnePassWhateverItsArgument) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const std::string hp2xx = find_program("hp2xx");
    GITTRON_NEEDS(!hp2xx.empty(), "hp2xx is missing");
    for (const char* quick : {"X Q 1", "X Q 2", "X Q 4"}) {
        SCOPED_TRACE(quick);
        const RunResult plotter = run_on_quartz({"G D 3 \"h.hgl\"", "G O", quick});
        ASSERT_EQ(plotter.exit_code, 0) << plotter.describe();
        const std::string text = plotter.file("h.hgl");
        EXPECT_GT(count_of(text, "PD"), 1000u) << text.substr(0, 300);
        const fs::path page = plotter.user_folder() / "h.pbm", log = plotter.user_folder() / "hp2xx.log";
        EXPECT_EQ(run_program({hp2xx, "-m", "pbm", "-f", page.string(), (plotter.user_folder() / "h.hgl").string()}, log),
                  0)
            << read_text_file(log);
        EXPECT_GT(pbm_ink(read_text_file(page)), 2000) << read_text_file(log).substr(0, 2000);
        // The printer draws the dots as PCL raster rows.
        const RunResult printer = run_on_quartz({"G D 4 \"h.pcl\"", "G O", quick});
        ASSERT_EQ(printer.exit_code, 0) << printer.describe();
        EXPECT_GT(count_of(printer.file("h.pcl"), "\x1b*b"), 1000u);
    }
}

// A viewing distance that the fitted scale refuses stops the picture before its set-up turns
// the graphics on: nothing turns them off, and the next picture draws. So on the screen, and
// on the plotter where the pens are grouped (shaded).
TEST(PicturePasses, APictureRefusedAtSetUpTurnsNoGraphicsOff) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const std::vector<std::vector<std::string>> devices = {{}, {"G D 3 \"h.hgl\"", "G S"}};
    for (const auto& device : devices) {
        std::vector<std::string> lines = device;
        lines.insert(lines.end(), {"S V 1 2", "X", "S V 0", "X"});
        const RunResult run = run_on_quartz(lines);
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        const std::string refused = answer_to(run.stdout_text, "X");
        EXPECT_NE(refused.find("Increase view dist."), std::string::npos) << refused;
        EXPECT_EQ(run.stdout_text.find("GRAFTM"), std::string::npos) << run.stdout_text;
        const std::size_t next = run.stdout_text.find(">>> S V 0");
        ASSERT_NE(next, std::string::npos) << run.stdout_text;
        const std::string after = run.stdout_text.substr(next);
        EXPECT_EQ(after.find("Stopped"), std::string::npos) << after;
        EXPECT_EQ(after.find("Increase view dist."), std::string::npos) << after;
    }
}

// Labels placed with the cursor on benzene: a wait that ends without a point (the cursor
// state 1, as the headless keyboard gives it) ends the label pass, so no further atom asks.
// Typed, the first atom asks once; replayed, the first atom's label is placed and left with
// the right button, the second atom's wait is finished from the file, and none asks more.
TEST(PicturePasses, ALabelPassEndsAtTheFirstCursorWaitFinishedWithoutAPoint) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    const std::string echo = "Y Window         5492        3841   0.000  24.000   0.000  18.000\nS P -1\nW A\n"
                             "#  3000  2000 12\n#     0     0 13\n#     0     0  1\n";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* after;   // the log line after which the cursor lines are counted
        int cursor_lines;    // cursor lines the log holds after it
    };
    const Case cases[] = {
        {"typed", {"S P -1", "W A"}, "W A", 1},
        {"replayed", {"U C", "curs.gtm"}, "curs.gtm", 0},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.files["benzene.dat"] = read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / "benzene.dat");
        options.files["curs.gtm"] = echo;
        std::vector<std::string> lines = {"U I \"benzene.dat\"", "G D 6 \"p.ps\""};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("Q");
        const RunResult run = run_gittron(lines, options);
        ASSERT_EQ(run.exit_code, 0) << c.name << "\n" << run.describe();
        const std::vector<std::string> log = run.log_lines();
        const auto from = std::find(log.begin(), log.end(), c.after);
        ASSERT_NE(from, log.end()) << c.name << "\n" << run.log_text;
        const auto cursor = std::count_if(from, log.end(), [](const std::string& l) { return l.rfind("# ", 0) == 0; });
        EXPECT_EQ(cursor, c.cursor_lines) << c.name << "\n" << run.log_text;
    }
}

// Benzene at a fixed scale, centred, its drawing limits cut to the left half: labels placed
// and stored only ("W A!") are stored for every atom, also those beyond the limits, so that
// with the limits opened again the stored labels of all twelve atoms are drawn. Placed and
// drawn ("W A"), only the atoms within the limits get a label.
TEST(PicturePasses, LabelsPlacedAndStoredOnlyAreStoredForAtomsBeyondTheLimits) {
    GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
    struct Case {
        const char* labels;
        const char* stored;  // the label report of the redraw of the stored labels
    };
    const Case cases[] = {
        {"W A!", "    0 optimized,    12 read from LPS"},
        {"W A", "    0 optimized,     6 read from LPS"},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.files["benzene.dat"] = read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / "benzene.dat");
        const RunResult run = run_gittron({"U I \"benzene.dat\"", "G D 6 \"p.ps\"", "MGN Modl 1", "S O 0.5 0.5", "S X 0 12",
                                           "X", c.labels, "S X 0 24", "W A 1000", "Q"},
                                          options);
        ASSERT_EQ(run.exit_code, 0) << run.describe();
        const std::string redraw = answer_to(run.stdout_text, "W A 1000");
        EXPECT_NE(redraw.find(std::string("Label Positions: ") + c.stored), std::string::npos)
            << c.labels << "\n" << redraw;
    }
}

}  // namespace
}  // namespace gittron::e2e
