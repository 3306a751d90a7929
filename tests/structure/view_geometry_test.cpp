// View geometry: PHIBER, turns (ROTMAT, CHAPOS), moves, mirrors and stereo words,
// compared with a double-precision matrix computation on a loaded cell.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/view_block.hpp"
#include "structure/view_commands.hpp"
#include "structure/view_geometry.hpp"
#include "tests/structure/view_support.hpp"

namespace gittron {
namespace {

using namespace view_testing;

constexpr double kPi = 3.14159265358979323846;

class ViewGeometryTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        load_cell(cubic_cell(5.0));
    }
};

TEST_F(ViewGeometryTest, PhiberAngles) {
    struct Case {
        float x, y;
        double angle;
        float stored_y;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 1e-6, 1e-6f},                     // |y| tiny: y := +1e-6
        {0.0f, 0.0f, kPi / 2 + 1e-6, 1e-6f},           // no direction
        {0.0f, -1.0f, 3 * kPi / 2 + 1e-6, -1.0f},      // straight down
        {0.0f, 2.0f, kPi / 2 + 1e-6, 2.0f},
        {1.0f, 1.0f, kPi / 4, 1.0f},
        {-1.0f, 1.0f, 3 * kPi / 4, 1.0f},
        {-1.0f, -1.0f, 5 * kPi / 4, -1.0f},
        {1.0f, -1.0f, 7 * kPi / 4, -1.0f},
        {-1.0f, -1e-7f, kPi - 1e-6, 1e-6f},            // just below pi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        work_vector.x = c.x;
        work_vector.y = c.y;
        PHIBER();
        EXPECT_NEAR(work_vector.angle, c.angle, 2e-6);
        EXPECT_FLOAT_EQ(work_vector.y, c.stored_y);
    }
    work_vector.x = -1.0f;
    work_vector.y = -1e-7f;
    PHIBER();
    EXPECT_LT(work_vector.angle, 3.1415927f);
}

// Turns about each screen axis, through the command entry, against the oracle; the view
// axis vectors and the reference directions turn with the model.
TEST_F(ViewGeometryTest, TurnsAboutScreenAxesMatchOracle) {
    struct Case {
        int axis;
        double degrees;
    };
    const Case cases[] = {{1, 90}, {2, 90}, {3, 90}, {1, -90}, {2, 180}, {3, 270}, {1, 37.5}, {2, -123.25}, {3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " by " << c.degrees);
        const std::vector<Vec> before = positions();
        const Vec ref1{control_block.reference_direction_1[0], control_block.reference_direction_1[1],
                       control_block.reference_direction_1[2]};
        const Vec axis1{view_block.view_axes[0][1], view_block.view_axes[0][2], view_block.view_axes[0][3]};
        const Mat r = axis_turn(c.axis, c.degrees * kPi / 180.0);
        turn_model(c.axis, static_cast<float>(c.degrees));
        std::vector<Vec> want;
        for (const Vec& p : before) want.push_back(mat_apply(r, p));
        expect_model(want);
        expect_near(Vec{control_block.reference_direction_1[0], control_block.reference_direction_1[1],
                        control_block.reference_direction_1[2]},
                    mat_apply(r, ref1));
        expect_near(Vec{view_block.view_axes[0][1], view_block.view_axes[0][2], view_block.view_axes[0][3]},
                    mat_apply(r, axis1));
        EXPECT_EQ(status_word(), 0);
    }
}

TEST_F(ViewGeometryTest, QuarterTurnAboutZ) {
    view_block.rotation_axis_selector = 3;
    work_vector.angle = static_cast<float>(kPi / 2);
    ROTMAT(0);
    expect_near(Vec{view_block.view_axes[0][1], view_block.view_axes[0][2], view_block.view_axes[0][3]}, Vec{0, 1, 0});
    const Mat r = axis_turn(3, kPi / 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(view_block.rotation_matrix[3 * i + j + 1], r[i][j], 1e-6);
    // x of corner 1 (5, 0, 0) goes to y.
    CHAPOS(1);
    expect_near(position(1), Vec{0, 5, 0});
}

// Accumulated steps: the matrix is the product with the newest step applied last, and
// one CHAPOS moves the atoms once.
TEST_F(ViewGeometryTest, AccumulatedStepsMatchOracleProduct) {
    view_block.rotation_axis_selector = 3;
    work_vector.angle = 0.0f;
    ROTMAT(0);
    work_vector.angle = static_cast<float>(kPi / 2);
    ROTMAT(1);
    ROTMAT(1);
    const Mat half = axis_turn(3, kPi);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(view_block.rotation_matrix[3 * i + j + 1], half[i][j], 1e-6);

    const std::vector<Vec> before = positions();
    view_block.rotation_axis_selector = 1;
    work_vector.angle = 0.3f;
    ROTMAT(0);
    view_block.rotation_axis_selector = 2;
    work_vector.angle = -1.1f;
    ROTMAT(1);
    view_block.rotation_axis_selector = 3;
    work_vector.angle = 2.0f;
    ROTMAT(1);
    CHAPOS(1);
    const Mat m = multiply(axis_turn(3, 2.0), multiply(axis_turn(2, -1.1), axis_turn(1, 0.3)));
    std::vector<Vec> want;
    for (const Vec& p : before) want.push_back(mat_apply(m, p));
    expect_model(want);
}

TEST_F(ViewGeometryTest, FreeAxisTurnMatchesRodrigues) {
    const std::vector<Vec> before = positions();
    const double s = 1.0 / std::sqrt(3.0);
    view_block.rotation_axis_selector = 0;
    view_block.rotation_axis[1] = static_cast<float>(s);
    view_block.rotation_axis[2] = static_cast<float>(s);
    view_block.rotation_axis[3] = static_cast<float>(s);
    view_block.rotation_angle = static_cast<float>(2 * kPi / 3);
    ROTMAT(0);
    CHAPOS(5);  // any mode other than 2 and 3 turns
    std::vector<Vec> want;
    for (const Vec& p : before) want.push_back(rodrigues(Vec{s, s, s}, 2 * kPi / 3, p));
    expect_model(want);
    // A third of a turn about the diagonal carries x to y.
    expect_near(position(1), Vec{0, 5, 0});
}

// A turn about a zero or non-finite axis is refused: nothing moves, nothing turns, and
// the refusal is shown.
TEST_F(ViewGeometryTest, ZeroDirectionTurnIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<std::array<float, 3>, 3> axes{{{0, 0, 0}, {nan, nan, nan}, {0, 1e-9f, 0}}};
    for (const auto& axis : axes) {
        SCOPED_TRACE(axis[0]);
        status_word() = 0;
        const std::vector<Vec> before = positions();
        const float d1 = control_block.reference_direction_1[0];
        view_block.rotation_axis_selector = 0;
        for (int k = 1; k <= 3; ++k) view_block.rotation_axis[k] = axis[static_cast<std::size_t>(k - 1)];
        view_block.rotation_angle = 1.0f;
        ROTMAT(0);
        CHAPOS(1);
        expect_model(before, 0.0);
        EXPECT_EQ(control_block.reference_direction_1[0], d1);
        EXPECT_EQ(status_word(), 1);
        EXPECT_NE(shown().find("Zero direction"), std::string::npos);
    }
    // Accumulating: the refused step leaves the earlier steps in the matrix.
    view_block.rotation_axis_selector = 3;
    work_vector.angle = 0.5f;
    ROTMAT(0);
    const FixedArray<float, 9> kept = view_block.rotation_matrix;
    view_block.rotation_axis_selector = 0;
    for (int k = 1; k <= 3; ++k) view_block.rotation_axis[k] = 0.0f;
    ROTMAT(1);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(view_block.rotation_matrix[k], kept[k]);
    // A non-finite angle about a screen axis is refused as well.
    status_word() = 0;
    const std::vector<Vec> before = positions();
    turn_model(2, std::numeric_limits<float>::infinity());
    expect_model(before, 0.0);
    EXPECT_EQ(status_word(), 1);
}

TEST_F(ViewGeometryTest, MovesAndSelectedMoves) {
    std::vector<Vec> want = positions();
    shift_model_along(2, -1.5f);
    for (Vec& p : want) p[1] -= 1.5;
    expect_model(want, 0.0);
    EXPECT_EQ(view_block.rotation_axis_selector, 2);

    shift_model(0.25f, 0.5f, -3.0f);
    for (Vec& p : want) {
        p[0] += 0.25;
        p[1] += 0.5;
        p[2] -= 3.0;
    }
    expect_model(want, 1e-6);

    // Only atoms the selection marked (element code <= 0) move; corners stay.
    view_block.move_selection_word = 2;
    atom_table.element_code[9] = -kCarbon;
    shift_model(1.0f, 0.0f, 0.0f);
    want[8][0] += 1.0;
    expect_model(want, 1e-6);
    turn_model(3, 90.0f);
    want[8] = mat_apply(axis_turn(3, kPi / 2), want[8]);
    expect_model(want, 2e-5);
}

TEST_F(ViewGeometryTest, Mirrors) {
    struct Case {
        int selector;
        Vec sign;
    };
    const Case cases[] = {{1, {-1, -1, -1}}, {2, {-1, 1, 1}}, {3, {1, -1, 1}}, {4, {1, 1, -1}}, {7, {-1, 1, 1}}, {0, {-1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        std::vector<Vec> want = positions();
        mirror_model(c.selector);
        for (Vec& p : want)
            for (int k = 0; k < 3; ++k) p[k] *= c.sign[k];
        expect_model(want, 0.0);
    }
    // Twice the same mirror gives the model back exactly.
    const std::vector<Vec> before = positions();
    mirror_model(1);
    mirror_model(1);
    expect_model(before, 0.0);
}

// Stereo words against the formula, then the two halves as the picture set-up applies
// them: a turn about the vertical axis and, in perspective, a shift.
TEST_F(ViewGeometryTest, StereoWordsAndHalves) {
    struct Case {
        int32_t code;
        float angle;
        int32_t perspective;
        float distance;
        float scale;
    };
    const Case cases[] = {
        {1, 0.0f, 0, 0.0f, 1.0f},      {-1, 0.1f, 0, 0.0f, 1.0f},   {5, 0.06f, 1, 30.0f, 2.0f},
        {-15, 0.06f, 1, 30.0f, 2.0f},  {25, 0.08f, 1, 40.0f, 1.5f}, {-25, 0.08f, 1, 40.0f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        parameters.stereo_code = c.code;
        parameters.stereo_angle = c.angle;
        parameters.perspective_flag = c.perspective;
        parameters.viewing_distance = c.distance;
        scale_factor() = c.scale;
        STEWIN(parameters);
        const double alpha = c.angle < 0.0001f ? 0.044 : c.angle;
        EXPECT_FLOAT_EQ(parameters.stereo_angle, static_cast<float>(alpha));
        const int k = std::abs(c.code) / 10 + 1;
        const double sign = c.code < 0 ? -1.0 : 1.0;
        double theta = alpha, shift = 0.0;
        if (c.perspective != 0) {
            const double s0 = 1.6 / c.scale;
            shift = s0 * alpha / std::atan(2 * s0 / c.distance);
            if (k == 1) {
                shift = 0;
            } else if (k == 2) {
                theta = 0;
            } else {
                shift /= 2;
                theta = alpha / 2;
            }
        }
        theta *= sign;
        shift *= sign;
        EXPECT_NEAR(view_block.stereo.turn_angle, theta, 1e-6);
        EXPECT_NEAR(view_block.stereo.shift, shift, 1e-5 * std::max(1.0, std::fabs(shift)));
        EXPECT_NEAR(view_block.stereo.sine, std::sin(theta), 1e-6);
        EXPECT_NEAR(view_block.stereo.cosine, std::cos(theta), 1e-6);

        // The half drawn with this sign: turn about y by theta, shift along x.
        const std::vector<Vec> before = positions();
        view_block.rotation_axis_selector = 2;
        work_vector.angle = view_block.stereo.turn_angle;
        ROTMAT(0);
        CHAPOS(1);
        view_block.shift_vector[1] = -view_block.stereo.shift;
        view_block.shift_vector[2] = 0.0f;
        view_block.shift_vector[3] = 0.0f;
        CHAPOS(2);
        std::vector<Vec> want;
        for (const Vec& p : before) {
            Vec q = mat_apply(axis_turn(2, theta), p);
            q[0] -= shift;
            want.push_back(q);
        }
        expect_model(want, 5e-5);
    }
    // Stereo code -25 in perspective: both the angle and the shift halved and negative.
    EXPECT_LT(view_block.stereo.turn_angle, 0.0f);
    EXPECT_LT(view_block.stereo.shift, 0.0f);
    EXPECT_NEAR(view_block.stereo.turn_angle, -0.04f, 1e-7);
}

// Without a scale there is no page distance: the stereo shift stays 0 instead of
// becoming infinite.
TEST_F(ViewGeometryTest, StereoShiftWithoutScaleStaysFinite) {
    parameters.stereo_code = 25;
    parameters.stereo_angle = 0.05f;
    parameters.perspective_flag = 1;
    parameters.viewing_distance = 30.0f;
    scale_factor() = 0.0f;
    STEWIN(parameters);
    EXPECT_EQ(view_block.stereo.shift, 0.0f);
    EXPECT_NEAR(view_block.stereo.turn_angle, 0.025f, 1e-7);
}

}  // namespace
}  // namespace gittron
