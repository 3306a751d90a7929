// Whole-program pictures: a small data set drawn with the W and X commands on the
// PostScript device; the plot file must exist and Ghostscript must render it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/external_programs.hpp"
#include "support/png_image.hpp"
#include "support/gittron_run.hpp"

namespace gittron::e2e {
namespace {

std::string sample(const std::string& name) { return read_text_file(source_data_folder() / "samples" / name); }

// Pixels of a raw PPM page (Ghostscript's ppmraw device) that are not near white.
std::size_t inked_pixels(const fs::path& ppm) {
    test::RgbImage page;
    if (!test::read_ppm(ppm.string(), page)) return 0;
    std::size_t inked = 0;
    for (const uint32_t rgb : page.pixels) {
        if (((rgb >> 16) & 255) < 200 || ((rgb >> 8) & 255) < 200 || (rgb & 255) < 200) ++inked;
    }
    return inked;
}

class RenderPictures : public ::testing::Test {
protected:
    void SetUp() override {
        GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
        gs_ = find_program("gs");
        GITTRON_NEEDS(!gs_.empty(), "Ghostscript (gs) is missing");
    }
    // Draws the lines on the PostScript device into "pic.ps" and renders the file; returns
    // the inked pixel count of the rendering (0 when anything failed, with a test failure).
    std::size_t draw(const std::vector<std::string>& pictures, const std::string& png_name) {
        RunOptions options;
        options.files["nacl.dat"] = sample("nacl.dat");
        std::vector<std::string> lines = {"U I \"nacl.dat\"", "G D 6 \"pic.ps\""};
        lines.insert(lines.end(), pictures.begin(), pictures.end());
        lines.push_back("Q");
        const RunResult run = run_gittron(lines, options);
        EXPECT_EQ(run.exit_code, 0) << run.describe();
        EXPECT_TRUE(run.has_file("pic.ps")) << run.describe();
        if (!run.has_file("pic.ps")) return 0;
        const std::string ps = run.file("pic.ps");
        EXPECT_EQ(ps.rfind("%!", 0), 0u) << ps.substr(0, 200);
        const fs::path ps_path = run.user_folder() / "pic.ps";
        const fs::path png = run.user_folder() / png_name;
        const fs::path ppm = run.user_folder() / "pic.ppm";
        const fs::path log = run.user_folder() / "gs.log";
        for (const auto& [device, out] : {std::pair{std::string("png16m"), png}, std::pair{std::string("ppmraw"), ppm}}) {
            const int gs_status = run_program({gs_, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device, "-r40",
                                               "-sOutputFile=" + out.string(), ps_path.string()},
                                              log);
            const std::string gs_text = read_text_file(log);
            EXPECT_EQ(gs_status, 0) << gs_text;
            EXPECT_EQ(gs_text.find("Error"), std::string::npos) << gs_text;
            EXPECT_TRUE(fs::exists(out)) << gs_text;
        }
        EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("AddressSanitizer"), std::string::npos) << run.stderr_text;
        return inked_pixels(ppm);
    }
    std::string gs_;
};

TEST_F(RenderPictures, OutlineAndShadedPicturesRender) {
    // Outline balls leave thin circles; shaded balls fill their discs, so the shaded page
    // carries far more ink.
    const std::size_t outline = draw({"G O", "X"}, "outline.png");
    const std::size_t shaded = draw({"G S", "X"}, "shaded.png");
    EXPECT_GT(outline, 100u);
    EXPECT_GT(shaded, 3 * outline);
}

TEST_F(RenderPictures, QuickAndShadingOverrideFormsKeepTheFileReadable) {
    // The dotted-pass forms ("X Q", "X B") between plain pictures: the program goes on and
    // the plot file stays a valid page with the plain pictures on it.
    EXPECT_GT(draw({"G S", "X Q", "X Q 2", "X B 2 1", "X B -1", "X"}, "forms.png"), 100u);
}

}  // namespace
}  // namespace gittron::e2e
