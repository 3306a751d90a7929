// Line counts and pole gaps of grid balls: the rounding of the longitude count to
// multiples of 4, 8, ... and the gap table that thins the longitudes near the poles.
#include <gtest/gtest.h>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "render/ball/grid_ball.hpp"

namespace gittron {
namespace {

TEST(GridBallLines, CountsAndPoleGaps) {
    struct Case {
        int32_t n0, m;
        bool longitudes, coloured;
        float grid_factor;
        int32_t count;
        float gaps[6];
    };
    const Case cases[] = {
        // 30 lines round to 28, then to 24; the three odd-numbered gap ranks are widened.
        {30, 1, true, false, 1.0f, 24, {4.5f, 2, 1, 0, 0, 0}},
        // Coloured lines use the lower thresholds.
        {30, 1, true, true, 1.0f, 24, {5.5f, 4, 1.5f, 0, 0, 0}},
        // Latitudes only: no rounding and no gaps.
        {30, 1, false, false, 1.0f, 30, {0, 0, 0, 0, 0, 0}},
        // Multiplier 2 doubles the count before the rounding (15 -> 30 -> 24).
        {15, 2, true, false, 1.0f, 24, {4.5f, 2, 1, 0, 0, 0}},
        // The grid factor scales N0 first (30 x 0.5 = 15 -> 14 -> 12).
        {30, 1, true, false, 0.5f, 12, {2, 1, 0, 0, 0, 0}},
        // At least m lines each way: a ball too small for any still gets a globe of 4.
        {0, 2, true, false, 1.0f, 4, {0, 0, 0, 0, 0, 0}},
        {0, 1, true, false, 1.0f, 2, {0, 0, 0, 0, 0, 0}},
        // Many lines: every rank of the table is filled.
        {400, 1, true, false, 1.0f, 384, {10, 8.5f, 7, 4.5f, 2, 1}},
    };
    for (const Case& c : cases) {
        reset_all_blocks();
        control_block.grid_factor = c.grid_factor;
        const GridLines g = grid_line_count(c.n0, c.m, c.longitudes, c.coloured);
        EXPECT_EQ(g.count, c.count) << "N0 " << c.n0 << " m " << c.m;
        for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(g.gaps[j], c.gaps[j]) << "N0 " << c.n0 << " gap " << j + 1;
    }
}

}  // namespace
}  // namespace gittron
