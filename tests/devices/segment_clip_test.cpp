// Segment clipping against the clip rectangle, checked against an independent
// Liang-Barsky clipper on a table of segments and on random ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "common/blocks.hpp"
#include "common/panel_state.hpp"
#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {
namespace {

// Checks CLIPSL, which clips a segment held in the global plot_layer against the global
// clip_rectangle. The clip helper loads a segment into plot_layer, runs CLIPSL and copies the
// outcome back, while liang_barsky computes the expected answer by itself in double precision. The
// fixture compares the two for a fixed table and for random segments. Two further tests call clip
// alone, for a margin the oracle does not have, for mode 0 and for a negative panel flag.
struct Segment {
    float x1, y1, x2, y2;
};

// Liang-Barsky: false when the segment misses the rectangle, else the clipped segment.
bool liang_barsky(Segment& s, const ClipRectangle& c) {
    const double dx = static_cast<double>(s.x2) - s.x1, dy = static_cast<double>(s.y2) - s.y1;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    // Signed distances from the start point to the four sides; a negative one means the start lies
    // outside that side.
    const double q[4] = {s.x1 - static_cast<double>(c.low_x), c.high_x - static_cast<double>(s.x1),
                         s.y1 - static_cast<double>(c.low_y), c.high_y - static_cast<double>(s.y1)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            // A segment parallel to this side can never cross it, so starting outside means a
            // miss; lying exactly on the side passes.
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means the segment runs inward across this side, which raises the entry t0;
        // otherwise it lowers the exit t1. From (-3, 4) to (5, 6), the left side gives -4 / -8 =
        // 0.5, so the clipped start is (1, 5).
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    // Equal values still count as a hit with a single point: (9, 10) to (13, 6) gives 0.5 twice,
    // the corner (11, 8).
    if (t0 > t1) return false;
    // Both ends are computed from the original start, which the next assignments overwrite.
    const Segment in = s;
    s.x1 = static_cast<float>(in.x1 + t0 * dx);
    s.y1 = static_cast<float>(in.y1 + t0 * dy);
    s.x2 = static_cast<float>(in.x1 + t1 * dx);
    s.y2 = static_cast<float>(in.y1 + t1 * dy);
    return true;
}

int32_t clip(Segment& s, int mode = 1) {
    plot_layer.previous_x = s.x1;
    plot_layer.previous_y = s.y1;
    plot_layer.x = s.x2;
    plot_layer.y = s.y2;
    // 99 is none of the results the tests expect, so a call that leaves it unset fails.
    int32_t result = 99;
    CLIPSL(mode, result);
    s = {plot_layer.previous_x, plot_layer.previous_y, plot_layer.x, plot_layer.y};
    return result;
}

class SegmentClip : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        // Spans x from 1 to 11 and y from 2 to 8.
        clip_rectangle = {1.0f, 2.0f, 11.0f, 8.0f};
    }
    // The clipper and the oracle agree on the segment: inside unchanged, outside, or the
    // same clipped segment in the same direction.
    static void expect_as_oracle(const Segment& segment, const std::string& what) {
        Segment ours = segment, theirs = segment;
        const int32_t result = clip(ours);
        const bool seen = liang_barsky(theirs, clip_rectangle);
        // Strict comparisons: a segment lying on a side, such as x = 1, must report -1 even though
        // its ends do not move.
        const bool strictly_inside = std::fmin(segment.x1, segment.x2) > clip_rectangle.low_x &&
                                     std::fmax(segment.x1, segment.x2) < clip_rectangle.high_x &&
                                     std::fmin(segment.y1, segment.y2) > clip_rectangle.low_y &&
                                     std::fmax(segment.y1, segment.y2) < clip_rectangle.high_y;
        // After a miss only the result code is compared, not the coordinates.
        if (!seen) {
            EXPECT_EQ(result, 1) << what;
            return;
        }
        EXPECT_EQ(result, strictly_inside ? 0 : -1) << what;
        const float tolerance = 1.0e-3f;
        EXPECT_NEAR(ours.x1, theirs.x1, tolerance) << what;
        EXPECT_NEAR(ours.y1, theirs.y1, tolerance) << what;
        EXPECT_NEAR(ours.x2, theirs.x2, tolerance) << what;
        EXPECT_NEAR(ours.y2, theirs.y2, tolerance) << what;
    }
};

TEST_F(SegmentClip, TableOfSegmentsAsTheOracleClipsThem) {
    struct Case {
        const char* what;
        Segment s;
    };
    const Case cases[] = {
        {"inside", {2, 3, 10, 7}},
        {"left of it", {-5, 3, 0.5f, 7}},
        {"above it", {2, 9, 10, 12}},
        {"crossing the left side", {-3, 4, 5, 6}},
        {"crossing the left side backwards", {5, 6, -3, 4}},
        {"through two opposite sides", {-4, 5, 15, 5.5f}},
        {"diagonal through two corners' sides", {0, 0, 12, 10}},
        {"diagonal from outside to outside", {12, 10, -1, 1}},
        {"box overlaps a corner, the line misses", {9, 10, 13, 6}},
        {"box overlaps, line below the corner", {-1, 3, 2, -1}},
        {"vertical through top and bottom", {5, -1, 5, 20}},
        {"vertical downwards", {5, 20, 5, 4}},
        {"horizontal through both sides", {-5, 4, 20, 4}},
        {"horizontal leaving on the right", {6, 7, 30, 7}},
        {"steep line", {6, -10, 6.5f, 30}},
        {"flat line", {-10, 4, 30, 4.2f}},
        {"on the left side", {1, 3, 1, 7}},
    };
    for (const Case& c : cases) expect_as_oracle(c.s, c.what);
}

TEST_F(SegmentClip, RandomSegmentsAsTheOracleClipsThem) {
    // The fixed seed repeats the same sequence, so the index in a failure message identifies the
    // segment.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(-6.0f, 18.0f), y(-4.0f, 14.0f);
    for (int i = 0; i < 5000; ++i) {
        const Segment s{x(random), y(random), x(random), y(random)};
        // Nearly axis-parallel segments are clipped as exactly parallel ones.
        if (std::fabs(s.x2 - s.x1) < 0.01f || std::fabs(s.y2 - s.y1) < 0.01f) continue;
        expect_as_oracle(s, "random segment " + std::to_string(i));
        if (HasFailure()) return;
    }
}

TEST_F(SegmentClip, TouchingFromOutsideWithinTheMarginCountsAsClipped) {
    // The literal rounds to the next float above 11, about 11.00000095, which the oracle would
    // reject as outside.
    Segment s{11.0000005f, 3.0f, 14.0f, 5.0f};
    EXPECT_EQ(clip(s), -1);
    Segment far{11.001f, 3.0f, 14.0f, 5.0f};
    EXPECT_EQ(clip(far), 1);
    Segment vertical{11.0000005f, 0.0f, 11.0000005f, 9.0f};
    EXPECT_EQ(clip(vertical), -1);
    EXPECT_FLOAT_EQ(vertical.y1, 2.0f);
    EXPECT_FLOAT_EQ(vertical.y2, 8.0f);
}

TEST_F(SegmentClip, RowTestAndTheNegativePanelFlag) {
    // Mode 0 tests y only: x = 0 is left of the rectangle, yet the row at y = 5 passes.
    Segment row{0, 5, 0, 5};
    EXPECT_EQ(clip(row, 0), 0);
    Segment below{0, 5, 0, 1.5f};
    EXPECT_EQ(clip(below, 0), 1);
    Segment above{0, 5, 0, 8.5f};
    EXPECT_EQ(clip(above, 0), 1);
    // With the flag at -1 nothing is clipped or rejected in either mode, and the ends stay as
    // given.
    panel_state.panel_active = -1;
    Segment s{-5, 3, 20, 4};
    EXPECT_EQ(clip(s), 0);
    EXPECT_FLOAT_EQ(s.x1, -5.0f);
    EXPECT_FLOAT_EQ(s.x2, 20.0f);
    EXPECT_EQ(clip(above, 0), 0);
}

}  // namespace
}  // namespace gittron
