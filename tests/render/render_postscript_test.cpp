// Pictures into the PostScript file: the grid and the plain scan write the same file,
// and two runs of the same picture write the same bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "postscript_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "devices/plot_file_state.hpp"
#include "platform/runtime_units.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {
namespace {

void random_model(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f), rad(0.5f, 1.5f);
    atom_table.atom_count = n;
    for (int i = 1; i <= n; ++i) {
        atom_table.element_code[i] = 6;
        atom_table.label_code[i] = i;
        // The colours cycle through 2005, 3005, 4005 and 1005, so neighbours in the list differ in
        // colour.
        atom_table.colour_code[i] = 1000 * (1 + i % 4) + 5;
        atom_table.x[i] = pos(rng);
        atom_table.y[i] = pos(rng);
        atom_table.z[i] = pos(rng);
        atom_table.radius[i] = rad(rng);
    }
}

class RenderPostScript : public test::PostScriptPictureTest {
protected:
    // One picture of a fresh random model into a fresh PostScript file; its text.
    std::string picture(int plain_scan, int shading, int model_code, unsigned seed, int atoms) {
        // Everything that shapes the picture is set again on each call: the same seed, a scale of
        // 0 so that it is fitted afresh, and no grids kept from the picture before. Two calls can
        // then differ only through their arguments.
        const std::string path = fresh_postscript_file();
        random_model(atoms, seed);
        scale_factor() = 0.0f;
        parameters.shading_switch = shading;
        parameters.model_code = model_code;
        renderer.use_plain_scan = plain_scan;
        invalidate_picture_grids();
        GRAFEX(0, 1);
        // A non-fatal check is needed here, since the fatal kind cannot be used in a function that
        // returns a value.
        EXPECT_EQ(picture_report.saved_status, 0);
        return finish_postscript_file(path);
    }
};

TEST_F(RenderPostScript, GridAndPlainScanWriteTheSameFile) {
    const struct { int shading, model; } kinds[] = {{0, 0}, {1, 0}, {0, 1}};
    for (const auto& k : kinds) {
        const std::string plain = picture(1, k.shading, k.model, 11, 2000);
        const std::string grid = picture(0, k.shading, k.model, 11, 2000);
        // Two nearly empty files would also be equal, so the size is checked first.
        EXPECT_GT(plain.size(), 1000u);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole PostScript files.
        EXPECT_TRUE(plain == grid) << "shading " << k.shading << " model " << k.model;
    }
}

TEST_F(RenderPostScript, TwoRunsWriteTheSameBytes) {
    const std::string first = picture(0, 1, 0, 5, 200);
    const std::string second = picture(0, 1, 0, 5, 200);
    EXPECT_TRUE(first == second);
    // The operator showpage puts out the page, so its presence shows that the picture was carried
    // through to the end of the page.
    EXPECT_NE(first.find("showpage"), std::string::npos);
}

}  // namespace
}  // namespace gittron
