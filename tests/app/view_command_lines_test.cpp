// Turns, moves and mirrors typed as command lines into a headless session, on a loaded
// cell, against the double-precision oracle.
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "platform/runtime_units.hpp"
#include "app/commands/command_reader.hpp"
#include "tests/shell/command_reader_fixture.hpp"
#include "tests/app/command_session_fixture.hpp"
#include "tests/structure/view_support.hpp"

namespace gittron {
namespace {

using namespace view_testing;

constexpr double kPi = 3.14159265358979323846;

class ViewCommandLinesTest : public testing_support::CommandSessionFixture {
protected:
};

TEST_F(ViewCommandLinesTest, TypedViewCommandsMatchOracle) {
    load_cell(cubic_cell(5.0));
    std::vector<Vec> want = positions();
    // Changes want in place through the reference capture, so the order of calls is the order of
    // the turns. Axes 1, 2 and 3 stand for X, Y and Z.
    auto turn_all = [&want](int axis, double degrees) {
        for (Vec& p : want) p = mat_apply(axis_turn(axis, degrees * kPi / 180.0), p);
    };
    // The colon puts two commands on one line, and they run left to right. Turns do not commute,
    // so the oracle below has to follow the same order.
    type_session({"ROT X 90", "ROT Y -30:R Z 45", "T X 1.5", "T Y -2", "I Z", "R X 12.5"});
    turn_all(1, 90);
    turn_all(2, -30);
    turn_all(3, 45);
    for (Vec& p : want) {
        p[0] += 1.5;
        p[1] -= 2.0;
        p[2] = -p[2];
    }
    turn_all(1, 12.5);
    // Stops here on a different count, because the loop below reads atoms 1 to want.size() by
    // number.
    ASSERT_EQ(static_cast<int32_t>(want.size()), atom_table.atom_count);
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i + 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(position(static_cast<int32_t>(i + 1))[static_cast<std::size_t>(k)],
                        want[i][static_cast<std::size_t>(k)], 1e-4);
        }
    }
}

}  // namespace
}  // namespace gittron
