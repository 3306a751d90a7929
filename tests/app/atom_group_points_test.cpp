// Points of the 2-D additions taken from selected atoms while the control panel is on: they
// stand where the picture draws the atoms (the picture's scale is fixed for them), and the
// offset from the atoms' centroid turns with the label choice's quarter turns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/panel_state.hpp"
#include "render/ball/outline_polygon.hpp"
#include "tests/app/data_set_session.hpp"

namespace gittron {
namespace {

using testing_support::Point;

class AtomGroupPointsTest : public testing_support::DrawingDataSetSession {
protected:
    struct At {
        float x, y;
    };
    // The first point of the list that the line starts (X F with atoms selected).
    At start(const std::string& line) {
        more({line});
        return {outline_polygon.x[1], outline_polygon.y[1]};
    }
};

TEST_F(AtomGroupPointsTest, PointsStandAtTheAtomsAndTheirOffsetTurnsWithTheLabelChoice) {
    // C1 left of C2 by 4 A; the magnification is fitted to the picture (none given).
    run(testing_support::carbon_data_set({Point{-2, 0, 0}, Point{2, 0, 0}, Point{0, 1, 0}}, 12.0), {"Z M 0", "X"});
    ASSERT_NE(panel_state.panel_active, 0);
    const At c1 = start("X F 0 0 C1"), c2 = start("X F 0 0 C2");
    EXPECT_GT(c2.x - c1.x, 10.0f);  // apart as the atoms are, not both at the picture origin
    EXPECT_NEAR(c2.y, c1.y, 0.5f);

    // An offset of 2 cm to the right of C1; with one quarter turn it points up.
    const At right = start("S Q! 0: X F 2 0 C1");
    const At up = start("S Q! 10: X F 2 0 C1");
    ASSERT_EQ(panel_state.label_choice_word, 1);
    const float length = right.x - c1.x;
    EXPECT_GT(length, 10.0f);
    EXPECT_NEAR(right.y, c1.y, 0.5f);
    EXPECT_NEAR(up.x, c1.x, 0.5f);
    EXPECT_NEAR(up.y - c1.y, length, 0.5f);
    const At left = start("S Q! 20: X F 2 0 C1");
    EXPECT_NEAR(c1.x - left.x, length, 0.5f);
}

}  // namespace
}  // namespace gittron
