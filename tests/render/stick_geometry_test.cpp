// Closed-form rules of the stick geometry between two balls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_setup.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_geometry.hpp"
#include "render/stick/stick_hypot.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

class StickGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        stick_geometry.stick_radius = 0.2f;
    }
    static void put_atom(int i, float x, float y, float z, float r) {
        test::put_model_atom(i, 6, 1000, x, y, z, r);
        copy_model_for_picture();  // the drawers read the copy of the pass
    }
    static float distance(const StickPoint& a, const StickPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
    bool all_finite(int first, int last) const {
        for (int i = first; i <= last; ++i) {
            const StickPoint& p = stick_geometry.point[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        }
        return true;
    }
    DrawingContext cx;  // new for each test
    StickGeometry& stick_geometry = cx.stick_geometry;
};

TEST_F(StickGeometryTest, HiddenWhenBallsTouchAlongTheAxis) {
    struct Case {
        float qx, qz, rp, rq, correction;
        int hidden;
    };
    const Case cases[] = {
        {2.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1},    // touching
        {1.5f, 0.0f, 1.0f, 1.0f, 0.0f, 1},    // overlapping
        {2.0f, 0.0f, 1.0f, 1.2f, 0.3f, 0},    // the correction opens a gap
        {3.0f, -4.0f, 2.0f, 3.1f, 0.0f, 1},   // along the slanted axis
        {3.0f, -4.0f, 2.0f, 2.0f, 0.0f, 2},   // tapered, visible part inside the near disc
        {3.0f, -4.0f, 0.5f, 0.5f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        put_atom(1, 0, 0, 0, c.rp);
        put_atom(2, c.qx, 0, c.qz, c.rq);
        stick_geometry.radius_correction = c.correction;
        BINKR(cx, 0, 1, 2);
        EXPECT_EQ(stick_geometry.hidden_code, c.hidden) << c.qx << " " << c.rq;
    }
}

TEST_F(StickGeometryTest, FarRadiusRule) {
    // far = max(0.001, (t * cz * v / (L - r1) + 1) * rs), cz = dz / L, v = L - r1 - r2.
    struct Case {
        float qz, taper, ratio, expect;
    };
    const float L = 5.0f, r = 0.5f, rs = 0.2f;
    const float cz = -0.8f, v = L - 2 * r;
    const Case cases[] = {
        {-4.0f, 1.0f, 1.0f, (cz * v / (L - r) + 1) * rs},
        {-4.0f, 0.0f, 1.0f, rs},                           // no taper
        {-4.0f, -1.0f, 1.0f, (cz * v / (L - r) + 1) * rs}, // the sign only picks the visible-part rule
        {-4.0f, 0.5f, 1.5f, (0.5f * cz * v / (L - r) + 1) * rs * 1.5f},
        {-4.0f, 3.0f, 1.0f, 0.001f},                       // raised to the floor
    };
    for (const Case& c : cases) {
        put_atom(1, 0, 0, 0, r);
        put_atom(2, 3.0f, 0, c.qz, r);
        stick_geometry.taper_parameter = c.taper;
        stick_geometry.taper_ratio = c.ratio;
        BINKR(cx, 1, 1, 2);
        EXPECT_NEAR(stick_geometry.far_radius, c.expect, 1e-5) << c.taper;
        EXPECT_NEAR(stick_geometry.far_half_axis, -cz * c.expect, 1e-5);
        EXPECT_NEAR(stick_geometry.projected_length, 3.0f, 1e-6);
        EXPECT_NEAR(stick_geometry.length, L, 1e-6);
    }
}

TEST_F(StickGeometryTest, StickInThePictureIsABandOfConstantWidth) {
    // Any angle in the picture plane: far radius = stick radius, points 3-4 and 7-8 2R apart.
    for (float angle : {0.0f, 0.7f, 1.5707963f, 2.5f, 4.0f, 5.9f}) {
        put_atom(1, 1.0f, -2.0f, 0, 0.5f);
        put_atom(2, 1.0f + 3.0f * std::cos(angle), -2.0f + 3.0f * std::sin(angle), 0, 0.5f);
        BINKR(cx, 0, 1, 2);
        const StickGeometry& g = stick_geometry;
        ASSERT_EQ(g.hidden_code, 0);
        EXPECT_FLOAT_EQ(g.far_radius, 0.2f);
        EXPECT_NEAR(distance(g.point[3], g.point[4]), 0.4f, 1e-4) << angle;
        EXPECT_NEAR(distance(g.point[7], g.point[8]), 0.4f, 1e-4) << angle;
        // Point 1 on the axis at e1 = sqrt(r1^2 - R^2) from the near centre, point 2 likewise.
        const float e = std::sqrt(0.25f - 0.04f);
        EXPECT_NEAR(g.point[1].x, 1.0f + e * std::cos(angle), 1e-4) << angle;
        EXPECT_NEAR(g.point[1].y, -2.0f + e * std::sin(angle), 1e-4) << angle;
        EXPECT_NEAR(g.point[2].x, 1.0f + (3.0f - e) * std::cos(angle), 1e-4) << angle;
        EXPECT_NEAR(g.point[2].y, -2.0f + (3.0f - e) * std::sin(angle), 1e-4) << angle;
        // The centre of the stick lies inside its outline, a point beside it does not.
        const float mx = 1.0f + 1.5f * std::cos(angle), my = -2.0f + 1.5f * std::sin(angle);
        EXPECT_EQ(stick_side_code(g, mx, my), g.side_code);
        EXPECT_NE(stick_side_code(g, mx - 0.5f * std::sin(angle), my + 0.5f * std::cos(angle)), g.side_code);
    }
}

TEST_F(StickGeometryTest, TaperedStickNarrowsTowardsTheBack) {
    put_atom(1, 0, 0, 0, 0.5f);
    put_atom(2, 3.0f, 0, -4.0f, 0.5f);
    BINKR(cx, 0, 1, 2);
    const StickGeometry& g = stick_geometry;
    ASSERT_LE(g.hidden_code, 0);
    EXPECT_LT(g.far_radius, g.near_radius);
    EXPECT_GT(distance(g.point[3], g.point[4]), distance(g.point[5], g.point[6]));
    EXPECT_TRUE(all_finite(1, 12));
    EXPECT_GT(g.near_cap_angle, 0.0f);
    EXPECT_LT(g.near_cap_angle, 3.1416f);
}

TEST_F(StickGeometryTest, EndOnStickPointsAlongX) {
    put_atom(1, 2.0f, 3.0f, 0, 0.5f);
    put_atom(2, 2.0f, 3.0f, -4.0f, 0.5f);
    for (int mode : {0, 1, -1}) {
        BINKR(cx, mode, 1, 2);
        EXPECT_FLOAT_EQ(stick_geometry.dx, 1.0E-4f);
        EXPECT_FLOAT_EQ(stick_geometry.dy, 0.0f);
        EXPECT_TRUE(all_finite(1, 1));
        EXPECT_TRUE(std::isfinite(stick_geometry.near_cap_angle));
    }
}

TEST_F(StickGeometryTest, ThinEndsAndEndCodes) {
    struct Case {
        float rp, rq;
        int thin;
    };
    const Case cases[] = {{0.5f, 0.5f, 0}, {0.5f, 0.01f, -1}, {0.01f, 0.5f, 1}, {0.01f, 0.01f, 2}};
    for (const Case& c : cases) {
        put_atom(1, 0, 0, 0, c.rp);
        put_atom(2, 3.0f, 0, -1.0f, c.rq);
        BINKR(cx, 0, 1, 2);
        const StickGeometry& g = stick_geometry;
        EXPECT_EQ(g.thin_end_code, c.thin) << c.rp << " " << c.rq;
        if (c.thin >= 1) {
            EXPECT_TRUE(g.end_code == 2 || g.end_code == 4 || g.end_code == 6 || g.end_code == 8);
            EXPECT_FLOAT_EQ(g.point[15].x, g.point[1].x);
        } else {
            EXPECT_TRUE(g.end_code == 0 || g.end_code == 1);
        }
        if (c.thin < 0 || c.thin == 2) {
            EXPECT_FLOAT_EQ(g.point[16].x, g.point[2].x);
            EXPECT_FLOAT_EQ(g.point[16].y, g.point[2].y);
        }
    }
}

TEST_F(StickGeometryTest, EntryCircleOfAStickEnteringTheBall) {
    put_atom(1, 0, 0, 0, 0.5f);
    put_atom(2, 3.0f, 0, -0.5f, 0.5f);
    stick_geometry.taper_parameter = 0.0f;
    BINKR(cx, -1, 1, 2);
    EXPECT_EQ(stick_geometry.end_code, 0);
    EXPECT_NEAR(stick_geometry.entry_circle, 0.04f, 1e-6);
    // A stick leaving steeply backwards ends below the near centre: no entry circle.
    put_atom(2, 0.2f, 0, -4.0f, 0.5f);
    BINKR(cx, -1, 1, 2);
    EXPECT_EQ(stick_geometry.end_code, 1);
    EXPECT_FLOAT_EQ(stick_geometry.entry_circle, 0.0f);
}

TEST_F(StickGeometryTest, ClipOverrideMovesTheCorners) {
    put_atom(1, 0, 0, 0, 0.5f);
    put_atom(2, 4.0f, 0, 0, 0.5f);
    stick_geometry.clip_override = 1;
    stick_geometry.clip_abscissa = 2.0f;
    BINKR(cx, 1, 1, 2);
    EXPECT_NEAR(stick_geometry.point[11].x, 2.0f, 1e-5);
    EXPECT_NEAR(stick_geometry.point[12].x, 2.0f, 1e-5);
    stick_geometry.clip_override = -1;
    stick_geometry.clip_abscissa = 1.0f;
    BINKR(cx, 1, 1, 2);
    EXPECT_NEAR(stick_geometry.point[9].x, 1.0f, 1e-5);
    EXPECT_NEAR(stick_geometry.point[10].x, 1.0f, 1e-5);
    EXPECT_GT(stick_geometry.point[11].x, 3.0f);
}

// A long run of outlines between a few atoms, each call made on a block full of leftovers
// of other sticks, often the same call again, with one of the values an outline is made from
// changed now and then: BINKR, which takes repeated outlines from its table, must leave the
// block bit for bit as making the outline afresh does, the words it does not write included.
TEST_F(StickGeometryTest, RepeatedOutlinesEqualOutlinesMadeAfresh) {
    std::mt19937 random(11);
    auto pick = [&random](std::initializer_list<float> values) {
        return *(values.begin() + std::uniform_int_distribution<int>(0, int(values.size()) - 1)(random));
    };
    auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f), leftover(-50.0f, 50.0f);
    constexpr int kAtoms = 4;
    ProjectedModel& m = projected_model;
    PictureScratch& light = picture_scratch;
    auto radius = [&] { return pick({0.5f, 0.35f, 0.01f, 2.5f}); };  // thin ends and balls that meet
    m.atom_count = kAtoms;
    for (int i = 1; i <= kAtoms; ++i) {
        m.x[i] = coordinate(random), m.y[i] = coordinate(random), m.z[i] = coordinate(random);
        m.radius[i] = m.plain_radius[i] = radius();
        light.light_x[i] = coordinate(random), light.light_y[i] = coordinate(random), light.light_z[i] = coordinate(random);
    }
    StickGeometry& g = stick_geometry;
    g.plain_stick_radius = 0.2f;
    ParameterBlock& words = begin_picture_settings().words;  // the picture's words the outlines read
    words.picture_line_width = 0.02f;
    words.half_line_width = 0.01f;
    // Each value an outline of some mode reads, and a change of it.
    const std::vector<std::function<void(int)>> changes = {
        [&](int i) { m.x[i] = coordinate(random); },
        [&](int i) { m.y[i] = coordinate(random); },
        [&](int i) { m.z[i] = coordinate(random); },
        [&](int i) { m.radius[i] = radius(); },
        [&](int i) { m.plain_radius[i] = radius(); },
        [&](int i) { light.light_x[i] = coordinate(random); },
        [&](int i) { light.light_y[i] = coordinate(random); },
        [&](int i) { light.light_z[i] = coordinate(random); },
        [&](int) { g.stick_radius = pick({0.2f, 0.15f}); },
        [&](int) { g.taper_parameter = pick({1.0f, -1.0f, 0.5f, 0.0f}); },
        [&](int) { g.taper_ratio = pick({1.0f, 1.2f}); },
        [&](int) { g.radius_correction = pick({0.0f, 0.05f}); },
        [&](int) { g.plain_stick_radius = pick({0.2f, 0.1f}); },
        [&](int) { g.hiding_mode = static_cast<int32_t>(pick({0.0f, 2.0f})); },
        [&](int) { g.hiding_margin = pick({0.0f, 0.03f, 0.1f}); },
        [&](int) { g.clip_override = static_cast<int32_t>(pick({-1.0f, 0.0f, 0.0f, 1.0f})); },
        [&](int) { g.clip_abscissa = pick({0.5f, 1.0f, 2.0f}); },
        [&](int) { words.picture_line_width = pick({0.01f, 0.02f}); },
        [&](int) { words.half_line_width = pick({0.005f, 0.01f}); },
        [&](int i) { cx.ball.tilted_light_matrix(1 + i % 3, 1 + i / 2 % 3) = pick({0.0f, 0.6f, 0.8f, 1.0f}); },
    };
    auto leftovers = [&](StickGeometry& b) {
        b.dx = leftover(random), b.dy = leftover(random), b.dz = leftover(random);
        b.projected_length = leftover(random), b.length = leftover(random);
        b.far_radius = leftover(random), b.far_half_axis = leftover(random);
        b.near_radius = leftover(random), b.near_half_axis = leftover(random), b.half_angle = leftover(random);
        b.hidden_code = static_cast<int32_t>(leftover(random));
        b.thin_end_code = static_cast<int32_t>(leftover(random));
        b.end_code = static_cast<int32_t>(leftover(random));
        b.near_cap_angle = leftover(random), b.entry_circle = leftover(random);
        b.side_code = static_cast<int32_t>(leftover(random));
        for (StickPoint& pt : b.point) pt = {leftover(random), leftover(random), leftover(random)};
    };
    int mode = 1, p = 1, q = 3;
    for (int step = 0; step < 20000; ++step) {
        if (chance(40)) {  // else the same call again
            mode = static_cast<int>(pick({1.0f, 1.0f, -2.0f, -2.0f, 0.0f, -1.0f, -3.0f}));
            p = std::uniform_int_distribution<int>(1, 2)(random);
            q = std::uniform_int_distribution<int>(3, kAtoms)(random);
        }
        if (chance(15)) {
            const auto& change = changes[std::uniform_int_distribution<std::size_t>(0, changes.size() - 1)(random)];
            change(std::uniform_int_distribution<int>(1, kAtoms)(random));
        }
        StickGeometry before = g;
        leftovers(before);
        before.light_tilt = cx.ball.tilted_light_matrix;  // the light frame BINKR takes from the ball
        g = before;
        BINKR(g, mode, p, q);
        const StickGeometry afresh = g;
        g = before;
        BINKR(cx, mode, p, q);
        ASSERT_EQ(0, std::memcmp(&g, &afresh, sizeof g)) << "step " << step << " mode " << mode << " atoms " << p << " " << q;
    }
}

// The inline length the stick drawers use must give the library's hypotf bit for bit: over
// lengths of every scale, subnormal and huge (overflowing) parts, signed zeros, infinities
// and NaNs.
TEST(StickHypot, SameBitsAsTheLibrary) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_real_distribution<float> unit(-4096.0f, 4096.0f);
    auto same = [](float x, float y) {
        const float a = stick_hypot(x, y), b = std::hypot(x, y);
        if (std::isnan(a) && std::isnan(b)) return true;
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    const float edges[] = {0.0f, -0.0f, 1.0e-45f, 1.0e-38f, 1.0f, 3.0e38f, FLT_MAX, -FLT_MAX,
                           INFINITY, -INFINITY, NAN};
    for (const float x : edges)
        for (const float y : edges) EXPECT_TRUE(same(x, y)) << x << " " << y;
    int differing = 0;
    for (int i = 0; i < 2000000; ++i) {
        float x, y;
        if (i % 2 == 0) {
            x = unit(rng), y = unit(rng);
        } else {
            const uint32_t bx = bits(rng), by = bits(rng);
            std::memcpy(&x, &bx, sizeof x);
            std::memcpy(&y, &by, sizeof y);
        }
        if (!same(x, y)) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace gittron
