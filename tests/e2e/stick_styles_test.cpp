// Whole-program pictures of a ball-and-stick crystal in the stick styles: shaded (dot
// shading and its outline pass), hatched and grid. Each PostScript page must render in
// Ghostscript without error, with ink on it, and the shaded sticks must carry colour dots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/external_programs.hpp"
#include "support/png_image.hpp"
#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

fs::path quartz_file() { return fs::path(GITTRON_SHARED_DATA) / "cif" / "SiO2-Quartz-alpha.cif"; }

struct Ink {
    std::size_t inked = 0;     // pixels not near white
    std::size_t coloured = 0;  // pixels clearly neither grey nor white
};

Ink ink_of(const fs::path& ppm) {
    Ink ink;
    test::RgbImage page;
    if (!test::read_ppm(ppm.string(), page)) return ink;
    for (const uint32_t rgb : page.pixels) {
        const int r = static_cast<int>((rgb >> 16) & 255), g = static_cast<int>((rgb >> 8) & 255),
                  b = static_cast<int>(rgb & 255);
        if (r < 200 || g < 200 || b < 200) ++ink.inked;
        const int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
        if (hi - lo > 40) ++ink.coloured;
    }
    return ink;
}

class StickStyles : public ::testing::Test {
protected:
    void SetUp() override {
        GITTRON_NEEDS(fs::exists(quartz_file()), "structure test data are missing");
        GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
        gs_ = find_program("gs");
        GITTRON_NEEDS(!gs_.empty(), "Ghostscript (gs) is missing");
    }
    // Draws the quartz crystal in one style on the PostScript device and renders the page.
    Ink draw(const std::string& style) {
        RunOptions options;
        options.files["q.cif"] = read_text_file(quartz_file());
        const RunResult run = run_gittron(
            {"USE XTALDATAF 6 \"q.cif\"", "Y", "ROT Y 25: ROT X 15", "G D 6 \"pic.ps\"", style, "X", "Q"}, options);
        EXPECT_EQ(run.exit_code, 0) << style << "\n" << run.describe();
        EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("AddressSanitizer"), std::string::npos) << run.stderr_text;
        if (!run.has_file("pic.ps")) {
            ADD_FAILURE() << style << ": no plot file\n" << run.describe();
            return {};
        }
        const fs::path ps = run.user_folder() / "pic.ps";
        const fs::path ppm = run.user_folder() / "pic.ppm";
        const fs::path log = run.user_folder() / "gs.log";
        const int status = run_program({gs_, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r40",
                                      "-sOutputFile=" + ppm.string(), ps.string()},
                                     log);
        const std::string gs_text = read_text_file(log);
        EXPECT_EQ(status, 0) << style << "\n" << gs_text;
        EXPECT_EQ(gs_text.find("Error"), std::string::npos) << style << "\n" << gs_text;
        return ink_of(ppm);
    }
    std::string gs_;
};

TEST_F(StickStyles, ShadedSectionAndGridPicturesRender) {
    const Ink outline = draw("G O");
    const Ink shaded = draw("G S");
    const Ink section = draw("G H");
    const Ink grid = draw("G G");
    EXPECT_GT(outline.inked, 500u);
    // Shaded balls and dot-shaded sticks fill their outlines with colour.
    EXPECT_GT(shaded.inked, 3 * outline.inked);
    EXPECT_GT(shaded.coloured, outline.coloured);
    // The section mode draws only the balls the plane cuts, but every stick; grid sticks
    // are lines along the stick surface.
    EXPECT_GT(section.inked, 200u);
    EXPECT_GT(grid.inked, outline.inked / 2);
}

}  // namespace
}  // namespace gittron::e2e
