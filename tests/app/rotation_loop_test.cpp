// The on-screen rotation through the command reader: explicit runs, stepped runs, rotation
// keys, the view lines left in the log and their replay in a fresh session.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/parameter_block.hpp"
#include "panel/rotation_words.hpp"
#include "platform/window.hpp"
#include "tests/app/rotation_session_fixture.hpp"

namespace gittron {
namespace {

using testing_support::Position;
using testing_support::RotationSession;
using testing_support::turned;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

void expect_positions(const std::vector<Position>& got, const std::vector<Position>& want, double tolerance = 1e-4) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i + 1);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][static_cast<std::size_t>(k)], want[i][static_cast<std::size_t>(k)], tolerance);
    }
}

// The accumulated view transform written as ORN Rot lines, applied to points.
std::vector<Position> apply_orn_lines(const std::vector<std::string>& lines, const std::vector<Position>& start) {
    double d[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (const std::string& l : lines) {
        if (l.rfind("ORN Rot ", 0) != 0) continue;
        int row = 0;
        double a, b, c, t;
        if (std::sscanf(l.c_str() + 8, "%d %lf %lf %lf %lf", &row, &a, &b, &c, &t) != 5 || row < 1 || row > 3) continue;
        d[row - 1][0] = a;
        d[row - 1][1] = b;
        d[row - 1][2] = c;
        d[row - 1][3] = t;
    }
    std::vector<Position> out;
    for (const Position& p : start) {
        Position q{};
        for (int i = 0; i < 3; ++i) q[static_cast<std::size_t>(i)] = d[i][0] * p[0] + d[i][1] * p[1] + d[i][2] * p[2] + d[i][3];
        out.push_back(q);
    }
    return out;
}

TEST_F(RotationSession, ExplicitRunTurnsItsStepsAndLeavesOnlyTheViewLines) {
    session({"U I \"nacl.dat\"", "X"});
    const std::vector<Position> start = positions();
    const int32_t drawn = rotation_words.steps_drawn;
    session({"O Y 3 20"});
    EXPECT_EQ(rotation_words.steps_drawn - drawn, 20);
    std::vector<Position> want;
    for (const Position& p : start) want.push_back(turned(p, 2, 60.0 * kDegree));
    expect_positions(positions(), want);
    const std::vector<std::string> after = last_session_lines();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], "ORN Rot 1  0.50000  0.00000  0.86603     0.0000");
    EXPECT_EQ(after[1], "ORN Rot 2  0.00000  1.00000  0.00000     0.0000");
    EXPECT_EQ(after[2], "ORN Rot 3 -0.86603  0.00000  0.50000     0.0000");
    for (const std::string& l : after) EXPECT_NE(l.rfind("O ", 0), 0u) << l;
}

// A turn of half a degree is written too (the lines hold five decimals), so the log keeps it.
TEST_F(RotationSession, ASmallTurnIsWrittenAndReplays) {
    session({"U I \"nacl.dat\"", "X"});
    const std::vector<Position> start = positions();
    session({"O Y 0.5 1"});
    const std::vector<std::string> lines = last_session_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ORN Rot 1  0.99996  0.00000  0.00873     0.0000");
    std::vector<Position> want;
    for (const Position& p : start) want.push_back(turned(p, 2, 0.5 * kDegree));
    expect_positions(apply_orn_lines(lines, start), want);
}

TEST_F(RotationSession, StepModeTwoTurnsTheGivenCountAndNotWithoutOne) {
    session({"U I \"nacl.dat\"", "X"});
    const std::vector<Position> start = positions();
    session({"O M 2", "O X 5 10"});
    std::vector<Position> want;
    for (const Position& p : start) want.push_back(turned(p, 1, 50.0 * kDegree));
    expect_positions(positions(), want);
    session({"O X 5"});
    expect_positions(positions(), want);
    EXPECT_EQ(rotation_mode_state(), 0);
}

TEST_F(RotationSession, KeysTurnDoubleAndStopAndTheLogReplaysTheView) {
    session({"U I \"nacl.dat\"", "X"});
    const std::vector<Position> start = positions();
    // Up turns about x; again doubles; down stops; left turns about y; keypad 6 about z;
    // Esc leaves.
    session({"O", {key_up}, {key_up}, {key_down}, {key_left}, {key_keypad_6}, {key_keypad_8}, {27}});
    const std::vector<Position> reached = positions();
    const std::vector<std::string> lines = last_session_lines();
    ASSERT_EQ(lines.size(), 3u);
    // The written transform applied to the start gives the view reached.
    expect_positions(apply_orn_lines(lines, start), reached);
    const ParameterBlock reached_parameters = parameters;

    // A fresh session typing the logged lines reaches the same view and parameters.
    TearDown();
    SetUp();
    std::vector<testing_support::Typed> replay = {"U I \"nacl.dat\"", "X"};
    for (const std::string& l : lines) replay.emplace_back(l);
    session(replay);
    expect_positions(positions(), reached);
    // The model extent is measured afresh for each picture: it is not a setting.
    ParameterBlock replayed = parameters;
    replayed.model_extent_xy = reached_parameters.model_extent_xy;
    EXPECT_EQ(std::memcmp(&replayed, &reached_parameters, sizeof(ParameterBlock)), 0);
}

}  // namespace
}  // namespace gittron
