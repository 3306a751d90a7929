// Closed-form rules of the stick geometry between two balls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "render/picture_setup.hpp"
#include "render/stick_geometry.hpp"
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
    static bool all_finite(int first, int last) {
        for (int i = first; i <= last; ++i) {
            const StickPoint& p = stick_geometry.point[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        }
        return true;
    }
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
        BINKR(0, 1, 2);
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
        BINKR(1, 1, 2);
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
        BINKR(0, 1, 2);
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
    BINKR(0, 1, 2);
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
        BINKR(mode, 1, 2);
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
        BINKR(0, 1, 2);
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
    BINKR(-1, 1, 2);
    EXPECT_EQ(stick_geometry.end_code, 0);
    EXPECT_NEAR(stick_geometry.entry_circle, 0.04f, 1e-6);
    // A stick leaving steeply backwards ends below the near centre: no entry circle.
    put_atom(2, 0.2f, 0, -4.0f, 0.5f);
    BINKR(-1, 1, 2);
    EXPECT_EQ(stick_geometry.end_code, 1);
    EXPECT_FLOAT_EQ(stick_geometry.entry_circle, 0.0f);
}

TEST_F(StickGeometryTest, ClipOverrideMovesTheCorners) {
    put_atom(1, 0, 0, 0, 0.5f);
    put_atom(2, 4.0f, 0, 0, 0.5f);
    stick_geometry.clip_override = 1;
    stick_geometry.clip_abscissa = 2.0f;
    BINKR(1, 1, 2);
    EXPECT_NEAR(stick_geometry.point[11].x, 2.0f, 1e-5);
    EXPECT_NEAR(stick_geometry.point[12].x, 2.0f, 1e-5);
    stick_geometry.clip_override = -1;
    stick_geometry.clip_abscissa = 1.0f;
    BINKR(1, 1, 2);
    EXPECT_NEAR(stick_geometry.point[9].x, 1.0f, 1e-5);
    EXPECT_NEAR(stick_geometry.point[10].x, 1.0f, 1e-5);
    EXPECT_GT(stick_geometry.point[11].x, 3.0f);
}

}  // namespace
}  // namespace gittron
