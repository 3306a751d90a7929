// The atom and bond tables are only read while a picture is drawn: every drawer works on
// the projected copy that the picture set-up fills. Checked from the point observer (the
// hook every drawn point passes) for pictures of every kind that change the copy: stereo
// turns, perspective with an atom too close to the eye, the line-width depth cue, pen
// groups, a selection shown inverted, the drawing limits and the wire models.
// GITTRON_KEEP_PS=<folder> keeps the PostScript of every picture there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "postscript_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/picture/setup_services.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

namespace fs = std::filesystem;
using test::put_atom;
using test::put_bond;

// Eight cell corners with their edges, five single balls and a 60-atom cluster with sticks;
// the last single ball sits near the viewer (beyond the eye cut of the close perspective).
void build_model() {
    int n = 0;
    for (int c = 0; c < 8; ++c) {
        put_atom(++n, (c & 1) ? 4.0f : -4.0f, (c & 2) ? 4.0f : -4.0f, (c & 4) ? 3.0f : -3.0f, 0.02f, 1);
        atom_table.colour_code[n] = 8001;
    }
    for (int i = 1; i <= 8; ++i)
        for (int bit = 1; bit <= 4; bit <<= 1)
            if (((i - 1) & bit) == 0) put_bond(i, i + bit, 0.01f, -8011);
    put_atom(++n, -6.0f, 0.0f, 0.0f, 1.5f);
    put_atom(++n, -5.2f, 0.6f, 2.0f, 1.0f);
    put_atom(++n, -1.0f, 3.0f, 0.0f, 1.4f, 8);
    put_atom(++n, 0.6f, 3.2f, -0.4f, 1.2f, 8);
    put_atom(++n, 4.0f, -4.0f, 2.95f, 0.9f, 7);
    const int first = n + 1;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-2.5f, 2.5f), rad(0.4f, 0.8f);
    for (int k = 0; k < 60; ++k) {
        ++n;
        const float r = rad(rng), z = pos(rng), y = pos(rng), x = pos(rng) + 2.0f;
        put_atom(n, x, y, z, r, 6 + k % 3);
    }
    for (int i = first; i < n; ++i)
        for (int j = i + 1; j <= n && bond_table.bond_count < 150; ++j) {
            const float dx = atom_table.x[i] - atom_table.x[j], dy = atom_table.y[i] - atom_table.y[j],
                        dz = atom_table.z[i] - atom_table.z[j];
            if (dx * dx + dy * dy + dz * dz > 1.9f * 1.9f) continue;
            const int32_t b = bond_table.bond_count + 1;
            put_bond(i, j, b % 7 == 0 ? 3.12f : 0.12f, 1000 * (1 + b % 5) + 5);
        }
}

std::unique_ptr<AtomTable> atoms_before;
std::unique_ptr<BondTable> bonds_before;
int32_t checks = 0, differing = 0;
int32_t last_atom = -1, last_bond = -1;

bool tables_unchanged() {
    return std::memcmp(atoms_before.get(), &atom_table, sizeof(AtomTable)) == 0 &&
           std::memcmp(bonds_before.get(), &bond_table, sizeof(BondTable)) == 0;
}

// Compares the tables with the copies taken before the picture whenever the drawer moves
// on to another ball or stick.
void observe(int32_t atom, float, float, int32_t) {
    if (atom == last_atom && pass_context().ball.drawing_bond == last_bond) return;
    last_atom = atom;
    last_bond = pass_context().ball.drawing_bond;
    ++checks;
    if (!tables_unchanged()) ++differing;
}

struct Scene {
    const char* name;
    int32_t model_code, shading, perspective, stereo, line_cue, colour_cue, pen_groups, selection, limits, depth_shading;
};

class RenderModelUntouched : public test::PostScriptPictureTest {
protected:
    void TearDown() override {
        point_observer = nullptr;
        PostScriptPictureTest::TearDown();
    }
    void draw(const Scene& s) {
        const std::string path = fresh_postscript_file();
        build_model();
        ParameterBlock& p = parameters;
        p.model_code = s.model_code;
        p.shading_switch = s.shading;
        p.perspective_flag = s.perspective;
        p.viewing_distance = s.perspective == 2 ? 3.1f : 30.0f;  // 2: atom 5 lies beyond the eye cut
        p.double_viewing_distance = 2.0f * p.viewing_distance;
        p.stereo_code = s.stereo;
        p.line_width_cue_mode = s.line_cue;
        p.line_width_cue_a = 3.0f;
        p.line_width_cue_b = 1.0f;
        p.colour_cue_mode = s.colour_cue;
        p.pen_group_mode = s.pen_groups;
        p.depth_intensity_switch = s.depth_shading;
        control_block.light_angles[0] = 0.5f;
        control_block.light_angles[1] = 0.8f;
        scale_factor() = 0.0f;
        if (s.limits != 0) {
            // A fixed scale, and with limits 2 drawing limits that cut through the model in
            // x, y and depth.
            scale_factor() = 0.9f;
            picture_origin_x() = 13.0f;
            picture_origin_y() = 9.5f;
        }
        if (s.limits == 2) {
            p.window_x_lo = 11.0f;
            p.window_x_hi = 16.5f;
            p.window_y_lo = 7.0f;
            p.window_y_hi = 12.0f;
            p.window_z_lo = -2.0f;
            p.window_z_hi = 2.0f;
        }
        if (s.selection != 0) {
            // Marks of a selection: the marked atoms and bonds are the ones shown.
            for (int i = 14; i <= 40; ++i) atom_table.element_code[i] = -atom_table.element_code[i];
            for (int b = 13; b <= 40; ++b) bond_table.bond_code[b] = -bond_table.bond_code[b];
        }
        picture_command.selection_active = s.selection;
        invalidate_picture_grids();
        atoms_before = std::make_unique<AtomTable>(atom_table);
        bonds_before = std::make_unique<BondTable>(bond_table);
        checks = differing = 0;
        last_atom = last_bond = -1;
        point_observer = observe;
        GRAFEX(0, 1);
        point_observer = nullptr;
        EXPECT_EQ(picture_report.saved_status, 0) << s.name;
        EXPECT_GT(checks, 5) << s.name << ": too few objects drawn";
        EXPECT_EQ(differing, 0) << s.name << ": the tables changed while the picture was drawn";
        EXPECT_TRUE(tables_unchanged()) << s.name << ": the tables changed by the picture";
        finish_postscript_file(path);
        if (const char* keep = std::getenv("GITTRON_KEEP_PS"))
            fs::copy_file(path, fs::path(keep) / (std::string("untouched_") + s.name + ".ps"),
                          fs::copy_options::overwrite_existing);
    }
};

TEST_F(RenderModelUntouched, AtomAndBondTablesStayBitIdenticalWhileDrawing) {
    const Scene scenes[] = {
        // name               model shade persp stereo lcue ccue pens sel limits depth
        {"outline",             0,   0,    0,    0,     0,   0,   0,   0,  0,     0},
        {"shaded",              0,   1,    0,    0,     0,   0,   0,   0,  0,     0},
        {"grid",                0,  -1,    0,    0,     0,   0,   0,   0,  0,     0},
        {"cups",                1,   0,    0,    0,     0,   0,   0,   0,  0,     0},
        {"shaded_cups",         1,   1,    0,    0,     0,   0,   0,   0,  0,     0},
        {"perspective",         0,   1,    1,    0,     0,   0,   0,   0,  0,     0},
        {"eye_cut",             0,   0,    2,    0,     0,   0,   0,   0,  1,     0},
        {"stereo",              0,   0,    0,    1,     0,   0,   0,   0,  0,     0},
        {"stereo_perspective",  0,   1,    1,   21,     0,   0,   0,   0,  0,     0},
        {"depth_cues",          0,   0,    0,    0,     2,   1,   0,   0,  0,     0},
        {"shaded_cues_stereo",  0,   1,    0,    1,     1,   2,   0,   0,  0,     0},
        {"pen_groups",          0,   1,    0,    0,     0,   0,   3,   0,  0,     0},
        {"pen_groups_stereo",   0,   0,    0,    1,     0,   0,   3,   0,  0,     0},
        {"selection",           0,   1,    0,    0,     0,   0,   0,   1,  0,     0},
        {"limits",              0,   0,    0,    0,     0,   0,   0,   0,  2,     0},
        {"shaded_limits",       0,   1,    0,    0,     0,   0,   0,   0,  2,     0},
        {"depth_shading",       0,   1,    0,    0,     0,   0,   0,   0,  0,     1},
        {"wire",               20,   0,    0,    0,     0,   0,   0,   0,  0,     0},
        {"wire_depth_order",   40,   0,    1,    0,     1,   0,   0,   0,  0,     0},
        {"wire_pen_groups",    50,   0,    0,    0,     0,   0,   3,   1,  0,     0},
    };
    for (const Scene& s : scenes) draw(s);
}

}  // namespace
}  // namespace gittron
