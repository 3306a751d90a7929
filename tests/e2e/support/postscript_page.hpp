// A picture of the built program as Ghostscript shows it: the lines run headless with the
// files given, the PostScript plot file they write is rendered into an RGB page.
//
//   const PostScriptPage page = draw_postscript_page(gs, {"U I \"nacl.dat\"", "G D 6 \"p.ps\"", "X"},
//                                                    {{"nacl.dat", text}}, "p.ps");
//   EXPECT_GT(inked_pixels(page.image), 100u);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "external_programs.hpp"
#include "gittron_run.hpp"
#include "support/png_image.hpp"

namespace gittron::e2e {

struct PostScriptPage {
    RunResult run;
    std::string postscript;  // the plot file as written
    test::RgbImage image;    // the page; empty when anything failed (with a test failure)
};

// Runs the lines (a "Q" is added) and renders the plot file at the resolution given.
inline PostScriptPage draw_postscript_page(const std::string& gs, std::vector<std::string> lines,
                                           const std::map<std::string, std::string>& files,
                                           const std::string& plot_file, int dpi = 40) {
    PostScriptPage page;
    RunOptions options;
    options.files = files;
    lines.push_back("Q");
    page.run = run_gittron(lines, options);
    const RunResult& run = page.run;
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("Sanitizer"), std::string::npos) << run.stderr_text;
    if (!run.has_file(plot_file)) {
        ADD_FAILURE() << "no plot file " << plot_file << "\n" << run.describe();
        return page;
    }
    page.postscript = run.file(plot_file);
    const fs::path ppm = run.user_folder() / (plot_file + ".ppm");
    const fs::path log = run.user_folder() / (plot_file + ".gs.log");
    const int status = run_program({gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r" + std::to_string(dpi),
                                    "-sOutputFile=" + ppm.string(), (run.user_folder() / plot_file).string()},
                                   log);
    const std::string gs_text = read_text_file(log);
    EXPECT_EQ(status, 0) << gs_text;
    EXPECT_EQ(gs_text.find("Error"), std::string::npos) << gs_text;
    if (!test::read_ppm(ppm.string(), page.image)) ADD_FAILURE() << "no page from Ghostscript: " << gs_text;
    return page;
}

// Tests of such pictures: they need the built program and Ghostscript.
class PostScriptPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        GITTRON_NEEDS(gittron_is_built(), "gittron is not built");
        gs_ = find_program("gs");
        GITTRON_NEEDS(!gs_.empty(), "Ghostscript (gs) is missing");
    }
    PostScriptPage draw(const std::vector<std::string>& lines, const std::map<std::string, std::string>& files,
                        const std::string& plot_file, int dpi = 40) const {
        return draw_postscript_page(gs_, lines, files, plot_file, dpi);
    }
    // A data set of tests/e2e/fixtures, as a file of the user folder.
    static std::map<std::string, std::string> fixture_file(const std::string& name) {
        return {{name, read_text_file(fs::path(GITTRON_TEST_DATA) / "e2e" / "fixtures" / name)}};
    }
    std::string gs_;
};

inline bool is_inked(std::uint32_t rgb) {
    return ((rgb >> 16) & 255) < 200 || ((rgb >> 8) & 255) < 200 || (rgb & 255) < 200;
}

// Pixels that are not near white.
inline std::size_t inked_pixels(const test::RgbImage& page) {
    std::size_t n = 0;
    for (const std::uint32_t rgb : page.pixels) n += is_inked(rgb) ? 1 : 0;
    return n;
}

// Pixels of the same place that differ in being inked.
inline std::size_t differently_inked_pixels(const test::RgbImage& a, const test::RgbImage& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        n += is_inked(a.pixels[i]) != is_inked(b.pixels[i]) ? 1 : 0;
    return n;
}

// The box of the inked pixels of a page (pixel columns x0..x1, rows y0..y1).
struct InkBox {
    bool found = false;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

inline InkBox ink_box(const test::RgbImage& page) {
    InkBox box;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (!is_inked(page.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) +
                                      static_cast<std::size_t>(x)]))
                continue;
            if (!box.found) box = {true, x, y, x, y};
            box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

}  // namespace gittron::e2e
