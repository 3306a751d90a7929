// Closed-form rules of the renderer: sphere cuts, visibility tests, depth cueing, dots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "common/work_lists.hpp"
#include "devices/colour_state.hpp"
#include "devices/pen_plot.hpp"
#include "devices/depth_cue_words.hpp"
#include "render/ball/ball_surface.hpp"
#include "devices/depth_cue.hpp"
#include "render/ball/dot_shading.hpp"
#include "render/hiding/inline_point_tests.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/picture_setup.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/hiding/visibility.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

class RenderGeometry : public ::testing::Test {
protected:
    void SetUp() override { reset_all_blocks(); }
    std::unique_ptr<DrawingContext> owned_ = std::make_unique<DrawingContext>();
    DrawingContext& cx = *owned_;
    static void put_atom(int i, float x, float y, float z, float r) {
        test::put_model_atom(i, 6, 1000, x, y, z, r);
        copy_model_for_picture();  // the drawers read the copy of the pass
    }
};

TEST_F(RenderGeometry, SphereCutCodes) {
    // Coinciding projections: no cut.
    put_atom(1, 0, 0, 0, 1.0f);
    put_atom(2, 0, 0, -1, 1.0f);
    cx.ball.projected_distance = 0.0f;
    cx.ball.centre_distance = 1.0f;
    ELKR(cx, 1, 2);
    EXPECT_EQ(cx.ball.cut_code, 1);

    // Same depth, outline ball: the arc starts at phi - pi/2 at distance rho from the cut centre.
    put_atom(2, 1.0f, 0, 0, 1.0f);
    cx.ball.projected_distance = 1.0f;
    cx.ball.centre_distance = 1.0f;
    cx.ball.cut_outline_switch = 1;
    ELKR(cx, 1, 2);
    EXPECT_EQ(cx.ball.cut_code, 0);
    const float rho = std::sqrt(1.0f - 0.25f);
    EXPECT_NEAR(cx.ball.cut_radius, rho, 1e-5);
    EXPECT_NEAR(cx.ball.cut_centre[1], 0.5f, 1e-5);
    EXPECT_NEAR(cx.ball.cut_start[1], 0.5f, 1e-4);
    EXPECT_NEAR(cx.ball.cut_start[2], -rho, 1e-4);
    EXPECT_NEAR(cx.ball.cut_axis[1], 1.0f, 1e-6);

    // A small ball far behind, its cut circle hidden behind the nearer ball's outline.
    put_atom(2, 0.3f, 0, -1.5f, 0.8f);
    const float d = std::sqrt(0.09f + 2.25f);
    cx.ball.projected_distance = 0.3f;
    cx.ball.centre_distance = d;
    ELKR(cx, 1, 2);
    EXPECT_EQ(cx.ball.cut_code, 1);
}

TEST_F(RenderGeometry, BallTestEdgesAndSpheres) {
    const auto list = std::make_unique<OccluderList>();
    OccluderList& occluders = *list;
    put_atom(1, 0, 0, 0, 1.0f);
    occluders.count[1] = 1;
    occluders.ball_entry_flag = 1;
    occluders.ball_atom[1] = 1;
    occluders.ball_sphere_flag[1] = 0;
    occluders.ball_radius[1] = 1.0f;
    occluders.ball_r2[1] = 1.0f;
    struct Case { float x, y, depth; int flag; int hidden; };
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 0, 0},   // exactly on the outline: visible
        {0.5f, 0.0f, 5.0f, 0, 1},   // flag clear: depth ignored
        {0.5f, 0.0f, 5.0f, 1, 0},   // sphere flag, point in front of the centre
        {0.5f, 0.0f, -5.0f, 1, 1},  // sphere flag, point behind: disc alone hides
        {1.1f, 0.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        occluders.ball_sphere_flag[1] = c.flag;
        plot_layer.x = c.x;
        plot_layer.y = c.y;
        plot_layer.depth = c.depth;
        VERKUS(cx, occluders, plot_layer);
        EXPECT_EQ(plot_layer.hidden, c.hidden) << c.x << " " << c.depth << " " << c.flag;
    }
    // A negative squared radius never hides in VEQKUS.
    occluders.ball_sphere_flag[1] = 1;
    occluders.ball_r2[1] = -1.0f;
    plot_layer.x = 0.1f;
    plot_layer.depth = -1.0f;
    VEQKUS(occluders, plot_layer);
    EXPECT_EQ(plot_layer.hidden, 0);
    VERKUS(cx, occluders, plot_layer);
    EXPECT_EQ(plot_layer.hidden, 1);
}

TEST_F(RenderGeometry, SideSumOfQuadrilateral) {
    Quadrilateral q;
    // Corners 1..4: (0,0), (2,0), (0,1), (2,1); edges (1,2) bottom, (3,4) top, (1,3) left, (2,4) right.
    const float xs[4] = {0, 2, 0, 2}, ys[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        q.cx[i] = xs[i];
        q.cy[i] = ys[i];
    }
    const int32_t inside = side_sum(q, 1.0f, 0.5f);
    EXPECT_EQ(inside, 1 + 9);  // above the bottom, right of the left edge
    EXPECT_NE(side_sum(q, 1.0f, 1.5f), inside);
    EXPECT_NE(side_sum(q, 3.0f, 0.5f), inside);
    EXPECT_NE(side_sum(q, -1.0f, 0.5f), inside);
}

TEST_F(RenderGeometry, DotTestOfTheRowsListedOccludersMatchesThePlainTest) {
    // Random spheres, stick-list ellipses and ellipse occluders, some switched off and some
    // with NaN parts, and dots (some NaN) around them: listing the entries the row reaches
    // once leaves every dot's answer as the plain test of every entry gives it.
    const auto list = std::make_unique<OccluderList>();
    OccluderList& o = *list;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-2.0f, 2.0f), size(0.1f, 1.5f);
    std::uniform_int_distribution<int> pick(0, 9);
    const float nan = std::nanf("");
    auto value = [&](float v) { return pick(rng) == 0 ? nan : v; };
    int hidden = 0, shown = 0;
    for (int round = 0; round < 300; ++round) {
        o.count[4] = pick(rng) % 6;
        o.count[3] = pick(rng) % 6;
        o.count[6] = pick(rng) % 3;
        for (int k = 1; k <= o.count[4]; ++k) {
            SphereEntry& e = o.spheres[k];
            e.flag = pick(rng) < 3 ? -1 : 1;
            e.cx = value(pos(rng));
            e.cy = pos(rng);
            e.cdepth = pos(rng);
            e.r2 = value(size(rng));
            e.half = size(rng);
        }
        auto ellipse = [&](Ellipse& e) {
            e.flag = pick(rng) < 3 ? -1 : 1;
            e.f1x = value(pos(rng));
            e.f1y = pos(rng);
            e.f2x = pos(rng);
            e.f2y = pos(rng);
            e.cx = (e.f1x + e.f2x) / 2.0f;
            e.cy = (e.f1y + e.f2y) / 2.0f;
            e.focal_sum = value(size(rng) * 3.0f);
            e.half = pick(rng) == 0 ? -1.0f : size(rng) * 2.0f;
        };
        for (int k = 1; k <= o.count[3]; ++k) ellipse(o.stick_list[k]);
        for (int k = 1; k <= o.count[6]; ++k) ellipse(o.ellipses[k]);
        RowOccluders reached;
        list_row_occluders(o, reached);
        for (int dot = 0; dot < 40; ++dot) {
            const float x = value(pos(rng)), y = pos(rng), depth = pos(rng);
            const bool plain = shaded_dot_hidden(o, x, y, depth);
            ASSERT_EQ(shaded_dot_hidden(o, reached, x, y, depth), plain) << round << " " << dot;
            (plain ? hidden : shown) += 1;
        }
    }
    EXPECT_GT(hidden, 500);
    EXPECT_GT(shown, 500);
}

TEST_F(RenderGeometry, RowTestChordsAndSpans) {
    const auto list = std::make_unique<OccluderList>();
    OccluderList& occluders = *list;
    put_atom(1, 0, 0, 0, 1.0f);
    occluders.count[1] = 1;
    occluders.ball_atom[1] = 1;
    occluders.ball_sphere_flag[1] = 1;
    occluders.ball_radius[1] = 1.0f;
    occluders.ball_r2[1] = -1.0f;  // disc-test entry: plain chord
    plot_layer.y = 0.0f;
    cx.ball.row_left = -0.5f;
    cx.ball.row_right = 0.5f;
    VERSTR(cx, occluders, 0, plot_layer);
    EXPECT_EQ(plot_layer.hidden, 1);  // fully covered
    cx.ball.row_left = -3.0f;
    cx.ball.row_right = 3.0f;
    VERSTR(cx, occluders, 0, plot_layer);
    EXPECT_EQ(plot_layer.hidden, 0);
    ASSERT_EQ(occluders.count[7], 1);
    EXPECT_EQ(occluders.span_lo[1], -10000);
    EXPECT_EQ(occluders.span_hi[1], 10000);
    // A chord over the right end narrows the row.
    cx.ball.row_left = -3.0f;
    cx.ball.row_right = 0.5f;
    VERSTR(cx, occluders, 0, plot_layer);
    EXPECT_EQ(plot_layer.hidden, 0);
    EXPECT_FLOAT_EQ(cx.ball.row_right, -1.0f);
}

TEST_F(RenderGeometry, RowTestSpanOverflowIsCounted) {
    const auto list = std::make_unique<OccluderList>();
    OccluderList& occluders = *list;
    work_lists.limit[7] = 10;  // a small device limit
    const int n = 15;
    for (int i = 1; i <= n; ++i) {
        put_atom(i, static_cast<float>(i) * 0.01f, 0, 0, 0.001f);
        occluders.ball_atom[i] = i;
        occluders.ball_sphere_flag[i] = 1;
        occluders.ball_radius[i] = 0.001f;
        occluders.ball_r2[i] = -0.000001f;
    }
    occluders.count[1] = n;
    plot_layer.y = 0.0f;
    cx.ball.row_left = -1.0f;
    cx.ball.row_right = 1000.0f;
    VERSTR(cx, occluders, 0, plot_layer);
    EXPECT_EQ(occluders.count[7], 10);
    EXPECT_EQ(cx.needed[7], n);
}

TEST_F(RenderGeometry, DepthCueChannels) {
    parameters.colour_cue_a = 1.0f;
    parameters.colour_cue_b = 0.2f;
    depth_cue_block.colour_mode = 2;
    prepare_depth_cue_channel(1, 2, -5.0f, 5.0f, parameters);
    colour_state.input_depth = -5.0f;
    BROADV(colour_state, 1, parameters);
    EXPECT_NEAR(colour_state.colour_cue, 0.2f, 1e-5);
    colour_state.input_depth = 5.0f;
    BROADV(colour_state, 1, parameters);
    EXPECT_NEAR(colour_state.colour_cue, 1.0f, 1e-5);
    // Line width untouched by k != 0, colour cue untouched by k = 0.
    colour_state.line_width = 7.0f;
    BROADV(colour_state, 1, parameters);
    EXPECT_EQ(colour_state.line_width, 7.0f);
    colour_state.colour_cue = 0.5f;
    BROADV(colour_state, 0, parameters);
    EXPECT_EQ(colour_state.colour_cue, 0.5f);
    // Mode 3 clamps beyond the thresholds; mode 2 swings back.
    depth_cue_block.colour_mode = 3;
    prepare_depth_cue_channel(1, 3, -5.0f, 5.0f, parameters);
    colour_state.input_depth = 4.9f;
    BROADV(colour_state, 1, parameters);
    EXPECT_NEAR(colour_state.colour_cue, 1.0f, 1e-5);
    // Equal user limits are widened, never divided by zero.
    prepare_depth_cue_channel(1, 1, 2.0f, 2.0f, parameters);
    EXPECT_TRUE(std::isfinite(parameters.colour_cue_slope));
    // Density: linear map, truncation and odd values.
    struct D { float value; int32_t density; };
    const D ds[] = {{4.95f, 5}, {5.95f, 5}, {0.5f, 0}, {2.0f, 1}};
    depth_cue_block.colour_mode = 0;
    depth_cue_block.density_mode = 1;
    for (const D& d : ds) {
        parameters.density_cue_slope = 0.0f;
        parameters.density_cue_offset = d.value;
        BROADV(colour_state, 1, parameters);
        EXPECT_EQ(colour_state.picture_shading_density, d.density) << d.value;
    }
}

TEST_F(RenderGeometry, RandomSequenceAndDither) {
    colour_state.random_seed = 0;
    const int32_t seeds[] = {1, 13822, 33863, 20524};
    for (int32_t s : seeds) {
        RANDOM(colour_state, plot_layer);
        EXPECT_EQ(colour_state.random_seed, s);
        EXPECT_FLOAT_EQ(plot_layer.random_value, static_cast<float>(s) / 40000.0f);
    }
    renderer.dither_sign = 1;
    renderer.dither_mode = 3;
    for (int x = 0; x < 6; ++x) {
        plot_layer.pen_flag = 0;
        plot_layer.shade_value = 0.0f;
        dot_raster.dot_x = x;
        dot_raster.dot_y = 0;
        DITHER(colour_state, plot_layer, dot_raster);
        EXPECT_EQ(plot_layer.pen_flag, 0);
        plot_layer.shade_value = 1.0f;
        DITHER(colour_state, plot_layer, dot_raster);
        EXPECT_EQ(plot_layer.pen_flag, 1);
    }
}

}  // namespace
}  // namespace gittron
