// Reviewed pictures: a small scene drawn into PostScript, rendered by Ghostscript and
// compared with the golden PNGs (GITTRON_UPDATE_GOLDEN rewrites them for review).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "postscript_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "platform/runtime_units.hpp"
#include "support/png_image.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/picture/picture_driver.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;

// The test goes through a table of scenes; for each one, draw() starts the device afresh, fills
// the atom and bond tables through scene(), copies the options into the shared blocks and has
// GRAFEX plot the page. The finished file is turned into a bitmap, which must equal the stored PNG
// in size and in every pixel. The tables and options are global, so they are filled only after the
// fresh start, which resets the blocks.
void put_atom(int i, float x, float y, float z, float r, int32_t colour) { test::put_model_atom(i, 6, colour, x, y, z, r); }

// Five balls (one in front of another, an intersecting pair) and a 60-atom cluster.
void scene() {
    put_atom(1, -7.0f, 1.0f, 0.0f, 1.6f, 1005);
    put_atom(2, -6.0f, 0.2f, 2.0f, 1.0f, 2005);
    put_atom(3, -7.0f, 5.0f, 0.0f, 1.4f, 3005);
    put_atom(4, -5.2f, 5.2f, -0.4f, 1.2f, 4005);
    put_atom(5, -6.0f, -4.0f, 1.0f, 1.1f, 5005);
    // The fixed seed gives the same cluster on every run; another seed, or more draws before the
    // loop, would move the atoms and outdate the golden pictures.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-3.5f, 3.5f), rad(0.5f, 0.9f);
    for (int i = 6; i <= 65; ++i) {
        // Separate declarators are evaluated left to right, which fixes the order of the draws; as
        // arguments of one call their order would be unspecified. The shift of 3 puts x between
        // -0.5 and 6.5, clear of the five balls on the left.
        const float r = rad(rng), z = pos(rng), y = pos(rng), x = pos(rng) + 3.0f;
        put_atom(i, x, y, z, r, 1000 * (1 + i % 5) + 5);
    }
    atom_table.atom_count = 65;
    int b = 0;
    for (int i = 6; i < 65; ++i) {
        for (int j = i + 1; j <= 65; ++j) {
            const float dx = atom_table.x[i] - atom_table.x[j], dy = atom_table.y[i] - atom_table.y[j],
                        dz = atom_table.z[i] - atom_table.z[j];
            // Squared lengths are compared, so no root is needed: centres closer than 2.2 are
            // bonded. At 120 bonds the loops run on without adding more.
            if (dx * dx + dy * dy + dz * dz < 2.2f * 2.2f && b < 120) {
                bond_table.bond_code[++b] = make_bond_code(i, j);
                bond_table.style_code[b] = 1005;
                bond_table.bond_radius[b] = 0.15f;
            }
        }
    }
    bond_table.bond_count = b;
}

// The table below fills the fields by position, so their order matters: {"shaded_dither", 0, 1, 0,
// 3, 0, 0} sets shading_switch to 1 and dot_pattern to 3. The name also forms the golden file's
// name, as in render_shaded_dither.png.
struct Scene {
    const char* name;
    int model_code, shading_switch, shading_mode, dot_pattern, perspective, stereo;
};

class RenderGolden : public test::PostScriptPictureTest {
protected:
    // Draws the scene into a fresh PostScript file; returns its path.
    std::string draw(const Scene& s) {
        const std::string path = fresh_postscript_file();
        scene();
        scale_factor() = 0.0f;
        parameters.model_code = s.model_code;
        parameters.shading_switch = s.shading_switch;
        parameters.shading_mode = s.shading_mode;
        parameters.dot_pattern = s.dot_pattern;
        parameters.perspective_flag = s.perspective;
        parameters.viewing_distance = 30.0f;
        parameters.double_viewing_distance = 60.0f;
        parameters.stereo_code = s.stereo;
        control_block.light_angles[0] = 0.5f;
        control_block.light_angles[1] = 0.8f;
        invalidate_picture_grids();
        GRAFEX(0, 1);
        EXPECT_EQ(picture_report.saved_status, 0) << s.name;
        // The picture is ended before the path is handed back, because the caller reads the file
        // straight away.
        INTEP(PictureControl::end);
        return path;
    }
};

TEST_F(RenderGolden, ScenesMatchTheReviewedPictures) {
    if (!fs::exists("/usr/bin/gs") && !fs::exists("/usr/local/bin/gs")) {
        // FAIL returns from the test, so the skip below is reached only where CI is unset.
        if (std::getenv("CI") != nullptr) FAIL() << "Ghostscript is missing in CI";
        GTEST_SKIP() << "Ghostscript not installed";
    }
    const Scene scenes[] = {
        {"outline", 0, 0, 0, 0, 0, 0},         {"shaded_random", 0, 1, 0, 0, 0, 0},
        {"shaded_dither", 0, 1, 0, 3, 0, 0},   {"shaded_steps", 0, 1, 2, 0, 0, 0},
        {"cups", 1, 0, 0, 0, 0, 0},            {"perspective", 0, 1, 2, 0, 1, 0},
        {"stereo", 0, 0, 0, 0, 0, 1},          {"wire", 40, 0, 0, 0, 0, 0},
    };
    const bool update = std::getenv("GITTRON_UPDATE_GOLDEN") != nullptr;
    for (const Scene& s : scenes) {
        const std::string ps = draw(s);
        const std::string ppm = ps + ".ppm";
        // The copy is made before Ghostscript runs, so it is there to look at even if rendering
        // fails. The variable names an existing folder.
        if (const char* keep = std::getenv("GITTRON_KEEP_PS")) fs::copy_file(ps, std::string(keep) + "/" + s.name + ".ps", fs::copy_options::overwrite_existing);
        // The resolution sets the bitmap's size, so changing it means rewriting all the golden
        // pictures.
        ASSERT_EQ(test::run_tool({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r24", "-sDEVICE=ppmraw", "-sOutputFile=" + ppm, ps}), 0)
            << s.name;
        test::RgbImage now;
        ASSERT_TRUE(test::read_ppm(ppm, now)) << s.name;
        const std::string golden_path = std::string(GITTRON_TEST_DATA) + "/golden/render_" + s.name + ".png";
        if (update || !fs::exists(golden_path)) {
            ASSERT_TRUE(test::write_png(golden_path, now));
            ADD_FAILURE() << "wrote " << golden_path << ": review it and run again";
            // Going on to the next scene lets one run write every picture, though the test still
            // fails.
            continue;
        }
        test::RgbImage golden;
        ASSERT_TRUE(test::read_png(golden_path, golden)) << golden_path;
        // Sizes are asserted first because the loop below indexes both pixel arrays by the new
        // picture's length.
        ASSERT_EQ(golden.width, now.width) << s.name;
        ASSERT_EQ(golden.height, now.height) << s.name;
        int differing = 0;
        for (size_t i = 0; i < now.pixels.size(); ++i) differing += now.pixels[i] != golden.pixels[i];
        EXPECT_EQ(differing, 0) << s.name;
    }
}

}  // namespace
}  // namespace gittron
