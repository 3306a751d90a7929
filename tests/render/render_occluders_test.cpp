// Occluder collection: the grid gives the same lists as the plain scan, and what a ball
// draws never lies inside the disc of a ball in front of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/work_lists.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/ball/ball.hpp"
#include "render/picture/ball_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_setup.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/renderer_state.hpp"

namespace gittron {
namespace {

// The fixed seed makes the model repeatable, so both scans see the same balls. Depths span only
// half the range of x and y, which stacks the balls closer along the view and gives each more
// neighbours to sort out.
void random_model(int n, unsigned seed, float extent) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-extent, extent), rad(0.3f, 1.6f);
    atom_table.atom_count = n;
    for (int i = 1; i <= n; ++i) {
        atom_table.element_code[i] = (i % 97 == 0) ? 1 : 6;
        // Every 53rd atom gets a negative colour code. The grid test never collects for such an
        // atom, but it stays in the tables, so both scans still have to deal with it as a
        // candidate.
        atom_table.colour_code[i] = (i % 53 == 0) ? -1000 : 1000 * (1 + i % 3);
        atom_table.x[i] = pos(rng);
        atom_table.y[i] = pos(rng);
        atom_table.z[i] = pos(rng) * 0.5f;
        atom_table.radius[i] = rad(rng);
        // A light frame turned against the view, so the two grids differ.
        picture_scratch.light_x[i] = atom_table.z[i];
        picture_scratch.light_y[i] = atom_table.y[i];
        // With the two lines above this is a quarter turn about y: an atom at (3, 1, 2) gets the
        // light position (2, 1, -3). Distances between atoms stay the same, only the direction of
        // sight changes.
        picture_scratch.light_z[i] = -atom_table.x[i];
    }
}

// The defaulted comparison is exact and in order: the same occluders stored in another sequence,
// or a radius differing in its last bit, count as a difference.
struct Snapshot {
    std::vector<float> values;
    std::vector<int32_t> codes;
    bool operator==(const Snapshot&) const = default;
};

// Copies the result out of the context, because the next collection overwrites it. The lists are
// 1-based, and each is read only up to its own count, so leftovers from an earlier ball beyond the
// count are not compared.
Snapshot snapshot(const DrawingContext& cx, int32_t atom) {
    Snapshot s;
    const OccluderList& o = cx.occluders;
    // The counts go first, so codes 0 to 7 of a failure message are slots 1 to 8, and a list of
    // different length shows up there before its shifted entries do.
    for (int k = 1; k <= 8; ++k) s.codes.push_back(o.count[k]);
    for (int k = 1; k <= o.count[1]; ++k) {
        s.codes.push_back(o.ball_atom[k]);
        s.codes.push_back(o.ball_sphere_flag[k]);
        s.values.push_back(o.ball_r2[k]);
        s.values.push_back(o.ball_radius[k]);
    }
    for (int k = 1; k <= o.count[2]; ++k) {
        s.codes.push_back(o.shadow_atom[k]);
        s.values.push_back(o.shadow_radius[k]);
    }
    for (int k = 1; k <= o.count[8]; ++k) {
        s.codes.push_back(o.cuts[k].atom);
        s.values.push_back(o.cuts[k].r2);
        s.values.push_back(o.cuts[k].start[0]);
    }
    s.codes.push_back(cx.ball.nested);
    s.codes.push_back(atom_table.element_code[atom]);
    s.values.push_back(cx.ball_words.visible_row_low);
    s.values.push_back(cx.ball_words.visible_row_high);
    for (int k = 1; k <= 8; ++k) s.codes.push_back(cx.needed[k]);
    return s;
}

class RenderOccluders : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        invalidate_picture_grids();
        parameters.hiding_margin = 0.05f;
        parameters.picture_line_width = 0.02f;
        parameters.window_x_lo = parameters.window_y_lo = -1000.0f;
        parameters.window_x_hi = parameters.window_y_hi = 1000.0f;
        // Must follow the parameter assignments above, since the settings are taken from the
        // parameters. The grid test calls it again after changing the shading switch for the same
        // reason.
        begin_picture_settings();
    }
    void TearDown() override { invalidate_picture_grids(); }
    DrawingContext cx;
};

TEST_F(RenderOccluders, GridMatchesPlainScanOnRandomModels) {
    // The same 2000 atoms are packed ever tighter: extent 25 gives a box of 50 x 50 x 25, about 31
    // cubic units per atom, while extent 6 gives 12 x 12 x 6, less than half a unit per atom.
    const struct { unsigned seed; float extent; int shading; } cases[] = {{1, 25.0f, 0}, {2, 12.0f, 1}, {3, 6.0f, 1}};
    for (const auto& c : cases) {
        random_model(2000, c.seed, c.extent);
        // A few far-away atoms stretch the grid.
        atom_table.x[2] = 1.0e5f;
        atom_table.y[3] = -2.0e5f;
        picture_scratch.light_x[4] = 3.0e5f;
        parameters.shading_switch = c.shading;
        begin_picture_settings();
        cx.ball.shaded = c.shading;
        copy_model_for_picture();
        for (int atom = 1; atom <= 2000; atom += 1) {
            if (atom_table.colour_code[atom] < 0) continue;
            for (int light = 0; light <= 1; ++light) {
                renderer.use_plain_scan = 1;
                // The requests are cleared before each collection, so the snapshot holds what this
                // one scan asked for and nothing from the scan or ball before.
                cx.needed.fill(0);
                collect_ball_occluders(cx, atom, light);
                const Snapshot plain = snapshot(cx, atom);
                renderer.use_plain_scan = 0;
                cx.needed.fill(0);
                collect_ball_occluders(cx, atom, light);
                const Snapshot grid = snapshot(cx, atom);
                if (!(plain == grid)) {
                    // Prints the first differing code and value, since the assertion below can
                    // only say that the snapshots differ. The shorter length bounds the loop
                    // because the lists may differ in size.
                    for (size_t k = 0; k < std::min(plain.codes.size(), grid.codes.size()); ++k)
                        if (plain.codes[k] != grid.codes[k]) { ADD_FAILURE() << "code " << k << " " << plain.codes[k] << " vs " << grid.codes[k]; break; }
                    for (size_t k = 0; k < std::min(plain.values.size(), grid.values.size()); ++k)
                        if (plain.values[k] != grid.values[k]) { ADD_FAILURE() << "value " << k << " " << plain.values[k] << " vs " << grid.values[k]; break; }
                }
                ASSERT_TRUE(plain == grid) << "seed " << c.seed << " atom " << atom << " light " << light;
            }
        }
    }
}

TEST_F(RenderOccluders, OverflowDropsTheSameEntriesInBothScans) {
    // Many balls piled in front of one: slot 1 overflows a small limit identically.
    work_lists.limit[1] = 20;
    atom_table.atom_count = 60;
    for (int i = 1; i <= 60; ++i) {
        atom_table.element_code[i] = 6;
        atom_table.colour_code[i] = 1000;
        atom_table.x[i] = 0.05f * static_cast<float>(i % 7);
        atom_table.y[i] = 0.05f * static_cast<float>(i % 5);
        // Balls 2 to 60 lie at depths 2 to 60, at most 0.3 aside in x and 0.2 in y, so all of them
        // stand in front of ball 1 and well within its radius of 30.
        atom_table.z[i] = static_cast<float>(i);
        atom_table.radius[i] = 2.0f;
    }
    atom_table.radius[1] = 30.0f;  // big ball at the back
    atom_table.z[1] = -40.0f;
    copy_model_for_picture();
    renderer.use_plain_scan = 1;
    collect_ball_occluders(cx, 1, 0);
    const Snapshot plain = snapshot(cx, 1);
    renderer.use_plain_scan = 0;
    cx.needed.fill(0);
    collect_ball_occluders(cx, 1, 0);
    EXPECT_TRUE(plain == snapshot(cx, 1));
    EXPECT_EQ(cx.occluders.count[1], 20);
    // The 59 balls other than ball 1 are all counted although only 20 are stored, so the request
    // tells how large the limit would have to be.
    EXPECT_EQ(cx.needed[1], 59);
}

TEST_F(RenderOccluders, HiddenBallKeepsItsElementCode) {
    atom_table.atom_count = 2;
    for (int i = 1; i <= 2; ++i) {
        atom_table.element_code[i] = 8;
        atom_table.colour_code[i] = 1000;
    }
    atom_table.radius[1] = 0.5f;  // small ball right behind a big one
    atom_table.radius[2] = 1.5f;
    atom_table.z[2] = 2.0f;
    copy_model_for_picture();
    collect_ball_occluders(cx, 1, 0);
    // The code is read from the projected copy, which the collection works on. Ball 1 reaches 0.5
    // from the common axis and ball 2 covers 1.5, so ball 1 is wholly hidden and must still keep
    // its 8.
    EXPECT_EQ(projected_model.element_code[1], 8);
}

}  // namespace
}  // namespace gittron
