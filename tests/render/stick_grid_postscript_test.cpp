// Ball-and-stick pictures into the PostScript file: the atom and bond grids and the plain
// scans of the atom and bond tables write byte-identical files, on random models with
// cell corners and edges, dashed sticks, negative style codes and bond radii, hidden
// bonds and balls thinner than their sticks, in every shading style, with and without
// perspective.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "postscript_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/work_lists.hpp"
#include "platform/runtime_units.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_bond_grid.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

void put_bond(int32_t a, int32_t b, int32_t style, float radius) {
    const int32_t k = ++bond_table.bond_count;
    bond_table.bond_code[k] = make_bond_code(a, b);
    bond_table.style_code[k] = style;
    bond_table.bond_radius[k] = radius;
    bond_table.kind_flag[k] = 1;
}

// A random model: the 8 corners of a cell (shown) joined by its 12 edges, then atoms of
// random radii and colour codes (a few thinner than the sticks that meet them, a few not
// drawn), bonded to every neighbour closer than 2.6 with random radii (dashed ones,
// negative ones) and style codes (negative ones too); a few bonds are not drawn.
void random_stick_model(uint32_t seed, int32_t atoms) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-5.0f, 5.0f), rad(0.2f, 0.7f), unit(0.0f, 1.0f);
    atom_table.atom_count = 0;
    bond_table.bond_count = 0;
    const float c = 5.5f;
    for (int32_t k = 1; k <= 8; ++k) {
        const int32_t b = k - 1;
        test::put_model_atom(k, 1, 8001, (b & 1) != 0 ? c : -c, (b & 2) != 0 ? c : -c, (b & 4) != 0 ? c : -c, 0.02f);
    }
    const int32_t edge_styles[] = {-1011, -2011, -3011, -4011};
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t bit = 1; bit <= 4; bit <<= 1)
            if (((i - 1) & bit) == 0) put_bond(i, i + bit, edge_styles[rng() % 4], 0.005f);
    for (int32_t i = 9; i < 9 + atoms; ++i) {
        const int32_t hue = static_cast<int32_t>(1 + rng() % 8);
        const int32_t shade = static_cast<int32_t>(rng() % 27);
        const int32_t step = static_cast<int32_t>(1 + rng() % 12);
        const int32_t colour = 1000 * hue + 20 * shade + step;
        const float u = unit(rng);
        const float r = u < 0.15f ? 0.06f : rad(rng);  // some balls thinner than their sticks
        const float x = pos(rng), y = pos(rng), z = pos(rng);
        test::put_model_atom(i, 6 + static_cast<int32_t>(rng() % 3), u > 0.97f ? -colour : colour, x, y, z, r);
    }
    const float radii[] = {0.1f, 0.15f, 0.22f, 0.45f, 2.05f, 3.12f, -0.12f, -2.08f, 0.6f};
    const int32_t styles[] = {1000, 1005, 3004, 6004, 2105, -3005, -4011, 5301};
    for (int32_t i = 9; i <= atom_table.atom_count; ++i) {
        for (int32_t j = i + 1; j <= atom_table.atom_count && bond_table.bond_count < kAtomLimit; ++j) {
            const float dx = atom_table.x[i] - atom_table.x[j], dy = atom_table.y[i] - atom_table.y[j],
                        dz = atom_table.z[i] - atom_table.z[j];
            if (dx * dx + dy * dy + dz * dz >= 2.6f * 2.6f) continue;
            const float radius = radii[rng() % 9];
            const int32_t style = styles[rng() % 8];
            put_bond(i, j, style, radius);
            if (unit(rng) < 0.05f) bond_table.bond_code[bond_table.bond_count] *= -1;
        }
    }
    // Two sticks from cell corners into the model, as a corner group outline would have.
    put_bond(1, 9, -8011, 0.005f);
    put_bond(8, 10, 1005, 0.1f);
}

// Bonds that emitted at least one point in the last picture.
std::set<int32_t> drawn_sticks;
void see_stick(int32_t, float, float, int32_t) {
    if (pass_context().ball.drawing_bond > 0) drawn_sticks.insert(pass_context().ball.drawing_bond);
}

// What the drawn sticks cover: all kinds the model offers.
struct Coverage {
    int sticks = 0, edges = 0, dashed = 0, negative_radius = 0, negative_style = 0, thin_end = 0;
};
Coverage coverage() {
    Coverage c;
    for (int32_t b : drawn_sticks) {
        const int32_t code = bond_table.bond_code[b];
        const int32_t a1 = bond_first_atom(code), a2 = bond_second_atom(code);
        const float r = bond_table.bond_radius[b];
        ++c.sticks;
        c.edges += b <= 12 ? 1 : 0;
        c.dashed += std::fabs(r) >= 2.0f ? 1 : 0;
        c.negative_radius += r < 0.0f ? 1 : 0;
        c.negative_style += bond_table.style_code[b] < 0 && b > 12 ? 1 : 0;
        c.thin_end += (atom_table.radius[a1] < 0.1f || atom_table.radius[a2] < 0.1f) && a1 > 8 ? 1 : 0;
    }
    return c;
}

struct Style {
    const char* name;
    int32_t shading, hatch, hiding, cue;  // cue: line-width depth-cue mode
};

class StickGridPostScript : public test::PostScriptPictureTest {
protected:
    void TearDown() override {
        renderer.use_plain_scan = 0;
        point_observer = nullptr;
        PostScriptPictureTest::TearDown();
    }
    // One ball-and-stick picture of a fresh random model into a fresh PostScript file; its text.
    std::string picture(int32_t plain_scan, const Style& st, int32_t perspective, uint32_t seed, int32_t atoms) {
        const std::string path = fresh_postscript_file();
        random_stick_model(seed, atoms);
        scale_factor() = 0.0f;
        parameters.model_code = 0;
        parameters.shading_switch = st.shading;
        parameters.hatch_style = st.hatch;
        parameters.stick_hiding_mode = st.hiding;
        parameters.perspective_flag = perspective;
        parameters.viewing_distance = 12.0f;
        parameters.double_viewing_distance = 24.0f;
        parameters.line_width_cue_mode = st.cue;
        parameters.line_width_cue_a = 3.0f;
        parameters.line_width_cue_b = 1.0f;
        renderer.use_plain_scan = plain_scan;
        invalidate_picture_grids();
        invalidate_bond_grid();
        drawn_sticks.clear();
        point_observer = see_stick;
        GRAFEX(0, 1);
        point_observer = nullptr;
        EXPECT_EQ(picture_report.saved_status, 0);
        for (int i = 1; i <= kWorkLists; ++i) EXPECT_EQ(work_lists.needed[i], 0) << "work list " << i;
        return finish_postscript_file(path);
    }
};

// Position and a few lines around the first byte where two files differ.
std::string first_difference(const std::string& a, const std::string& b) {
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    const size_t from = k > 80 ? k - 80 : 0;
    return "first difference at byte " + std::to_string(k) + " of " + std::to_string(a.size()) + "/" +
           std::to_string(b.size()) + ":\ngrid: " + a.substr(from, 160) + "\nplain: " + b.substr(from, 160);
}

TEST_F(StickGridPostScript, GridAndPlainScanWriteTheSameFile) {
    const Style styles[] = {
        {"outline", 0, 0, 0, 0},
        {"outline, sticks not hidden by sticks", 0, 0, 1, 0},
        {"outline, line width by depth", 0, 0, 0, 2},
        {"shaded dots", 1, 0, 0, 0},
        {"shaded, hatch lines", 1, 3, 0, 0},
        {"grid hatching", -1, 0, 0, 0},
        {"marked grid hatching", -11, 0, 2, 0},
    };
    const uint32_t seeds[] = {3u, 17u, 29u};
    int pictures = 0;
    for (const Style& st : styles) {
        for (int32_t perspective = 0; perspective <= 1; ++perspective) {
            // The seeds take turns, so each style meets two different models.
            const uint32_t seed = seeds[(pictures++) % 3];
            const std::string grid = picture(0, st, perspective, seed, 90);
            const Coverage c = coverage();
            const std::string plain = picture(1, st, perspective, seed, 90);
            EXPECT_GT(c.sticks, 100) << st.name;
            EXPECT_TRUE(c.dashed > 0 && c.negative_radius > 0 && c.negative_style > 0 && c.thin_end > 0) << st.name;
            // Cell edges are thinner than a line: grid hatching leaves them out.
            if (st.shading >= 0) {
                EXPECT_GT(c.edges, 0) << st.name;
            }
            EXPECT_GT(grid.size(), 5000u) << st.name;
            EXPECT_NE(grid.find("showpage"), std::string::npos) << st.name;
            EXPECT_TRUE(grid == plain) << st.name << ", perspective " << perspective << ", seed " << seed << "\n"
                                       << first_difference(grid, plain);
        }
    }
}

// A denser model, where every stick has many neighbours in front of it and many behind.
TEST_F(StickGridPostScript, DenseModelWritesTheSameFile) {
    const Style st{"shaded dots", 1, 0, 0, 0};
    const std::string grid = picture(0, st, 0, 41u, 220);
    const Coverage c = coverage();
    EXPECT_GT(bond_table.bond_count, 1000);
    EXPECT_GT(c.sticks, 400);
    const std::string plain = picture(1, st, 0, 41u, 220);
    EXPECT_GT(grid.size(), 5000u);
    EXPECT_TRUE(grid == plain) << first_difference(grid, plain);
}

}  // namespace
}  // namespace gittron
