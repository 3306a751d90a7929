// The polygon fill on the screen device (device units = pixels): solid fills of random
// simple polygons against an even-odd scan-line oracle, hatch rows, ordered dots, the
// ramps against their formulas, the 500 stored points, the picture frame, and the device
// words after an interrupted fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/parameter_block.hpp"
#include "devices/pen_plot.hpp"
#include "devices/segment_clip.hpp"
#include "platform/headless.hpp"
#include "render/ball/outline_polygon.hpp"
#include "render/picture/picture_words.hpp"
#include "render/addition/polygon_fill.hpp"
#include "structure/dataset_reader.hpp"

namespace gittron {
namespace {

// The palette entry every test draws with; ink() looks for its colour on the screen.
constexpr int kInk = 30;
// Holds each of 1 to 16 once, row by row. A dot is set where the entry reaches the level, so a
// higher level means fewer dots: level 9 sets 8 of the 16 places.
constexpr int kMatrix[16] = {1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6};

struct Point {
    float x, y;
};

// The matrix is tiled from the screen's origin, not from the polygon's corner. Pixel (21, 22)
// reads column 1 of row 2, index 9, which holds 12. Coordinates must not be negative, or the index
// would be too.
int matrix_entry(int px, int py) { return kMatrix[(px % 4) + 4 * (py % 4)]; }

// Even-odd intervals of a closed polygon on the line at height y (half-open edges).
std::vector<std::pair<float, float>> oracle_intervals(const std::vector<Point>& poly, float y) {
    std::vector<float> xs;
    for (size_t i = 0; i + 1 < poly.size(); ++i) {
        const Point a = poly[i], b = poly[i + 1];
        // An edge counts when exactly one of its ends is at or below y, so a corner the outline
        // passes through is counted once and not twice. Level edges drop out here, which also
        // keeps the division below from dividing by zero.
        if ((a.y <= y) == (b.y <= y)) continue;
        xs.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<float, float>> out;
    // A closed outline crosses the line an even number of times, so sorted crossings pair up as
    // entry and exit. The polygon must repeat its first point, since no closing edge is added
    // here.
    for (size_t k = 0; k + 1 < xs.size(); k += 2) out.emplace_back(xs[k], xs[k + 1]);
    return out;
}

// Fixture that makes plot units equal to pixels and offers two kinds of check: single pixels
// through ink and blank, or the whole screen against the even-odd intervals.
class PolygonFill : public test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // With scale 1 and origin 0 the stored coordinates are pixel positions, which the oracle
        // relies on when it compares both directly.
        colour_tables.plot_scale = 1.0f;
        colour_tables.plot_origin_x = 0.0f;
        colour_tables.plot_origin_y = 0.0f;
        clip_rectangle = {0.0f, 0.0f, static_cast<float>(test::kScreenWidth - 1),
                          static_cast<float>(test::kScreenHeight - 1)};
        dot_width() = 1;
        pen.pen_word = kInk;
        NEWCOL();
    }
    // Stores the polygon (closed by repeating its first point) and returns the count.
    static int store(const std::vector<Point>& poly) {
        int n = 0;
        for (const Point& p : poly) {
            ++n;
            // The count goes on past the capacity while the arrays, which start at 1, take no more
            // points. FILL is thus handed the full length of a list that is only partly stored.
            if (n <= kOutlinePolygonCapacity) {
                outline_polygon.x[n] = p.x;
                outline_polygon.y[n] = p.y;
            }
        }
        return n;
    }
    // Both tests compare exact palette colours, so a pixel of some third colour is neither ink nor
    // blank and fails whichever is asked for.
    static bool ink(int x, int y) { return device_pixel(x, y) == palette_colour(kInk); }
    static bool blank(int x, int y) { return device_pixel(x, y) == palette_colour(0); }
    // Checks the screen against the oracle: pixels well inside are inked, pixels well
    // outside are not. Rows close to a vertex are left out.
    static int check_against_oracle(const std::vector<Point>& poly, const std::string& what) {
        int faults = 0;
        for (int py = 0; py < test::kScreenHeight; ++py) {
            const float y = static_cast<float>(py) + 0.001f;
            bool near_vertex = false;
            // Near a corner the crossings can jump or vanish within a fraction of a pixel, so such
            // a row has no firm answer to compare with.
            for (const Point& p : poly) near_vertex = near_vertex || std::fabs(p.y - y) < 0.05f;
            if (near_vertex) continue;
            const auto spans = oracle_intervals(poly, y);
            for (int px = 0; px < test::kScreenWidth; ++px) {
                // The pixel is widened by one on both sides. For an interval from 10.5 to 20.5,
                // pixels 12 to 18 must be inked, those up to 8 or from 22 must be blank, and the
                // ones between may be either.
                const float lo = static_cast<float>(px) - 1.0f, hi = static_cast<float>(px) + 2.0f;
                bool covered = false, touched = false;
                for (const auto& [a, b] : spans) {
                    covered = covered || (a <= lo && hi <= b);
                    touched = touched || (a < hi && b > lo);
                }
                if ((covered && !ink(px, py)) || (!touched && !blank(px, py))) {
                    // Reports stop after five pixels, but the returned count includes them all, so
                    // the caller's comparison with 0 still sees every fault.
                    if (++faults <= 5) ADD_FAILURE() << what << ": pixel " << px << ", " << py;
                }
            }
        }
        return faults;
    }
    // Paints the full screen rectangle with pen 0 and then takes up the ink pen again. Tests that
    // fill several shapes call it before each one, as ink left by the last shape would be counted
    // against the next.
    static void clear_screen() {
        pen.move_x = 0;
        pen.move_y = 0;
        pen.draw_x = test::kScreenWidth;
        pen.draw_y = test::kScreenHeight;
        pen.pen_word = 0;
        GRAFTM(GraphicsService::fill);
        pen.pen_word = kInk;
        NEWCOL();
    }
};

// A star-shaped (so simple) polygon of k corners around the screen's middle.
std::vector<Point> random_polygon(std::mt19937& random, int k) {
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), radius(15.0f, 110.0f);
    std::vector<float> angles(static_cast<size_t>(k));
    for (float& a : angles) a = angle(random);
    // Taking the corners in order of angle keeps the outline from crossing itself; unsorted angles
    // would give a tangle of edges.
    std::sort(angles.begin(), angles.end());
    std::vector<Point> poly;
    for (float a : angles) {
        const float r = radius(random);
        poly.push_back({160.37f + r * std::cos(a), 120.29f + r * 0.95f * std::sin(a)});
    }
    poly.push_back(poly.front());
    return poly;
}

TEST_F(PolygonFill, SolidFillsOfRandomPolygonsCoverTheInsideAndNothingElse) {
    std::mt19937 random(5);
    for (int i = 0; i < 12; ++i) {
        clear_screen();
        // Twelve polygons of 3, 7, and so on up to 47 corners; the fixed seed repeats the same run
        // of random numbers.
        const auto poly = random_polygon(random, 3 + i * 4);
        parameters.shading_density_setting = 7;  // ignored by the solid variant
        FILL(store(poly), -1);
        EXPECT_EQ(check_against_oracle(poly, "polygon " + std::to_string(i)), 0);
    }
}

TEST_F(PolygonFill, OnlyTheStoredPointsOfALongPointListAreFilled) {
    // 600 points of a circle; the 500 stored ones span 300 degrees and are closed by a
    // chord from the last stored point to the first.
    std::vector<Point> all;
    for (int k = 0; k < 600; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 600.0f + 0.013f;
        all.push_back({160.3f + 100.0f * std::cos(a), 120.2f + 100.0f * std::sin(a)});
    }
    const int n = store(all);
    ASSERT_EQ(n, 600);
    FILL(n, -1);
    // The oracle gets just the points that fit and its own closing edge, so a fill that read
    // beyond the stored points or left the chord open would differ from it.
    std::vector<Point> stored(all.begin(), all.begin() + kOutlinePolygonCapacity);
    stored.push_back(stored.front());
    EXPECT_EQ(check_against_oracle(stored, "500 stored points"), 0);
}

TEST_F(PolygonFill, HatchDensityFillsEveryThirdRaster) {
    const std::vector<Point> box = {{20.5f, 20.5f}, {80.5f, 20.5f}, {80.5f, 70.5f}, {20.5f, 70.5f}, {20.5f, 20.5f}};
    parameters.shading_density_setting = -3;
    FILL(store(box), 0);
    for (int py = 21; py <= 70; ++py) {
        for (int px = 21; px <= 80; ++px) {
            // Rows whose number divides by 3 are inked over their full width: 21, 24 and so on to
            // 69. The rows are counted from the screen's origin, not from the box's edge.
            ASSERT_EQ(ink(px, py), py % 3 == 0) << px << ", " << py;
        }
    }
}

TEST_F(PolygonFill, OrderedDotsFollowTheMatrix) {
    // Density setting 10 is dot level 9: a dot wherever the matrix holds 9 to 16.
    const std::vector<Point> box = {{20.5f, 20.5f}, {80.5f, 20.5f}, {80.5f, 70.5f}, {20.5f, 70.5f}, {20.5f, 20.5f}};
    parameters.shading_density_setting = 10;
    FILL(store(box), 0);
    for (int py = 21; py <= 70; ++py) {
        for (int px = 21; px <= 80; ++px) {
            ASSERT_EQ(ink(px, py), matrix_entry(px, py) >= 9) << px << ", " << py;
        }
    }
    // Pixel (19, 40) falls on matrix entry 11, so a fill running over the left edge would put a
    // dot there.
    EXPECT_TRUE(blank(19, 40));
    EXPECT_TRUE(blank(82, 40));
}

// The ramps (lightness ramps from 16p to 16q, ordered dots with random thresholds between
// neighbouring levels): the dots of every 4 x 4 block match the level the ramp's formula
// gives at that place.
TEST_F(PolygonFill, LightnessRampsFollowTheirFormulas) {
    constexpr float kPiRamp = 3.14159f;
    // Box: columns 40..136 (C = 97), rows 41..88 of R = 49 (row r lies at y = 39 + r).
    const std::vector<Point> box = {{40.5f, 40.5f}, {136.5f, 40.5f}, {136.5f, 88.5f}, {40.5f, 88.5f}, {40.5f, 40.5f}};
    const int R = 49, C = 97;
    struct Case {
        const char* what;
        int style;
        float marker;
    };
    const Case cases[] = {
        {"linear along the rows", -1, 0.0f},   {"cosine along the rows", -1, 1.01f},
        {"linear across", -2, 0.0f},           {"cosine across", -2, 1.01f},
        {"radial linear", -3, 0.0f},           {"radial cosine", -3, 1.01f},
        {"radial cosine of the cube", -3, 2.01f}, {"radial over the rows", -4, 1.01f},
        {"waves", -9, 0.0f},
    };
    // The ends are levels 1.6 and 14.4, so both lie within the matrix's range and neither end is
    // fully inked or fully empty.
    const float a = 16.0f * 0.1f, b = 16.0f * 0.9f;
    for (const Case& c : cases) {
        clear_screen();
        FillGradient& g = fill_gradient;
        // Starts each case from default words, so that the wave's settings or an earlier marker
        // cannot leak into the next ramp.
        g = FillGradient{};
        g.fill_style = c.style;
        g.a1[1] = 0.1f;
        g.a2[1] = 0.9f;
        g.a3[1] = c.marker;
        // For waves the same arrays hold phases and amplitudes, so the ramp ends and marker set
        // above are overwritten. The level swings around 16 x 0.5 = 8 by about 5.1 each way and
        // stays inside the matrix's range.
        if (c.style == -9) {
            g.point_count = 1;
            g.base_level = 0.5f;
            g.a1[1] = 6.2831853f;  // one wave across
            g.a2[1] = 3.1415927f;  // half a wave along
            g.a3[1] = 0.3f;        // sine amplitude
            g.a4[1] = 0.1f;        // cosine amplitude
        }
        FILL(store(box), 0);
        // Recomputes the level at a pixel independently of the fill. Linear along the rows, r = 1
        // gives 1.6, r = 25 gives 14.4 - 12.8 / 48 x 24 = 8, and r = 49 gives 14.4; the cosine
        // form has the same ends but flattens out near them.
        auto level = [&](int px, int py) {
            const int r = py - 39, col = px - 39;
            switch (c.style) {
                case -1:
                    return c.marker == 0.0f ? b - (b - a) / (R - 1) * (R - r)
                                            : ((a + b) - std::cos((r - 1) * kPiRamp / (R - 1)) * (b - a)) * 0.5f;
                case -2:
                    return c.marker == 0.0f ? b - (b - a) / (C - 1) * (C - col)
                                            : ((a + b) - std::cos((col - 1) * kPiRamp / (C - 1)) * (b - a)) * 0.5f;
                case -9: {
                    const float phase = 6.2831853f * (px + 0.6f - 40.5f) / 96.0f + 3.1415927f * (py + 0.001f - 40.0f) / 48.0f;
                    return 16.0f * (0.5f + 0.3f * std::sin(phase) + 0.1f * std::cos(phase));
                }
                default: {
                    // Radial ramps have b at the centre and fall to a at distance 1. Style -4
                    // measures by the rows alone, a half diagonal of 34.6 instead of 54.3, so the
                    // distance passes 1 towards the left and right ends and the cosine turns back
                    // up there.
                    const float across = c.style == -4 ? R : C;
                    const float half_diagonal = 0.5f * std::sqrt(across * across + float(R * R));
                    const float rho = std::hypot(col - (C + 1) / 2.0f, r - (R + 1) / 2.0f) / half_diagonal;
                    if (c.style == -3 && c.marker == 0.0f) return b - rho * (b - a);
                    const float q = (c.style == -3 && c.marker > 2.0f) ? rho * rho * rho : rho;
                    return ((a + b) - std::cos((1.0f - q) * kPiRamp) * (b - a)) * 0.5f;
                }
            }
        };
        int worst_block = 0;
        // Blocks start at multiples of 4, so each holds every matrix entry once. Starting at 44
        // leaves out the blocks that the box's edge cuts through.
        for (int by = 44; by + 4 <= 88; by += 4) {
            for (int bx = 44; bx + 4 <= 136; bx += 4) {
                float expected = 0.0f;
                int dots = 0;
                for (int py = by; py < by + 4; ++py) {
                    for (int px = bx; px < bx + 4; ++px) {
                        const float v = level(px, py);
                        // The chance of a dot under a random threshold between two levels. At
                        // level 8.3 an entry of 9 is certain, 8 has a chance of 0.7 and 7 has
                        // none; the sum over the block is its expected number of dots.
                        expected += std::clamp(static_cast<float>(matrix_entry(px, py)) + 1.0f - v, 0.0f, 1.0f);
                        dots += ink(px, py) ? 1 : 0;
                    }
                }
                const int off = static_cast<int>(std::lround(std::fabs(static_cast<float>(dots) - expected)));
                worst_block = std::max(worst_block, off);
            }
        }
        // The thresholds are random, so a block may miss its expected count by up to two dots
        // after rounding.
        EXPECT_LE(worst_block, 2) << c.what;
    }
}

TEST_F(PolygonFill, ARampOneRowHighOrOneColumnWideTakesItsEndValue) {
    // A level of 9 leaves the places of the matrix entries 1 to 8 empty; a level taken
    // from 0/0 would set every dot.
    struct Case {
        const char* what;
        int style;
        float marker, start, end;
        std::vector<Point> box;
    };
    const std::vector<Point> row = {{40.5f, 100.0f}, {90.5f, 100.0f}, {90.5f, 100.5f}, {40.5f, 100.5f}, {40.5f, 100.0f}};
    const std::vector<Point> column = {{100.0f, 40.5f}, {100.4f, 40.5f}, {100.4f, 90.5f}, {100.0f, 90.5f}, {100.0f, 40.5f}};
    // With one row or column the linear formula is left with its end value and the cosine one with
    // its start value. The 9/16 sits at that end in each case, giving level 16 x 9/16 = 9, while
    // the 0 at the other end would let dots onto the low entries.
    const Case cases[] = {
        {"linear, one row", -1, 0.0f, 0.0f, 9.0f / 16.0f, row},
        {"cosine, one row", -1, 1.01f, 9.0f / 16.0f, 0.0f, row},
        {"linear across, one column", -2, 0.0f, 0.0f, 9.0f / 16.0f, column},
        {"cosine across, one column", -2, 1.01f, 9.0f / 16.0f, 0.0f, column},
    };
    for (const Case& c : cases) {
        clear_screen();
        fill_gradient = FillGradient{};
        fill_gradient.fill_style = c.style;
        fill_gradient.a1[1] = c.start;
        fill_gradient.a2[1] = c.end;
        fill_gradient.a3[1] = c.marker;
        FILL(store(c.box), 0);
        int drawn = 0;
        for (int py = 0; py < test::kScreenHeight; ++py) {
            for (int px = 0; px < test::kScreenWidth; ++px) {
                if (!ink(px, py)) continue;
                ++drawn;
                EXPECT_GE(matrix_entry(px, py), 9) << c.what << ": dot at " << px << ", " << py;
            }
        }
        // Without this the case would pass on an empty screen, since the loop checks only inked
        // pixels.
        EXPECT_GT(drawn, 0) << c.what;
    }
}

TEST_F(PolygonFill, TheWholeFrameInDeviceUnitsAndThePlotScaleKept) {
    const float scale = device_table.picture_scale;
    parameters.window_x_lo = 1.0f;
    parameters.window_y_lo = 1.0f;
    parameters.window_x_hi = 3.0f;
    parameters.window_y_hi = 2.0f;
    // Values unlike the fixture's own, so the checks after the fill can tell whether these words
    // were kept. The frame's expected edges below come from picture_scale and not from this scale.
    colour_tables.plot_scale = 7.0f;
    colour_tables.plot_origin_x = 3.0f;
    FILL(-5, -1);
    EXPECT_EQ(colour_tables.plot_scale, 7.0f);
    EXPECT_EQ(colour_tables.plot_origin_x, 3.0f);
    const int x0 = static_cast<int>(1.0f * scale + 0.234f), x1 = static_cast<int>(3.0f * scale + 0.234f);
    const int y1 = static_cast<int>(2.0f * scale + 0.234f);
    // The probes stand a pixel inside the upper corners and two pixels beyond the right and upper
    // edges, which leaves room for rounding at the border itself.
    EXPECT_TRUE(ink(x0 + 1, y1 - 1));
    EXPECT_TRUE(ink(x1 - 1, y1 - 1));
    EXPECT_TRUE(blank(x1 + 2, y1 - 1));
    EXPECT_TRUE(blank(x0 + 1, y1 + 2));
}

TEST_F(PolygonFill, AnInterruptedFillPutsTheDeviceWordsBack) {
    select_device(6, 10);  // PostScript at resolution code 10: the fill thins the dots
    // Set again after the change of device, so that the box is once more given in device units.
    colour_tables.plot_scale = 1.0f;
    colour_tables.plot_origin_x = colour_tables.plot_origin_y = 0.0f;
    const float resolution = device_resolution();
    const int32_t width = dot_width();
    const std::vector<Point> box = {{20.5f, 20.5f}, {80.5f, 20.5f}, {80.5f, 70.5f}, {20.5f, 70.5f}, {20.5f, 20.5f}};
    parameters.shading_density_setting = 5;
    const int lines = device_layer.lines_drawn;
    // The key is already waiting when the fill starts, so it has to stop before its first line;
    // the unchanged line count below checks that.
    headless::inject_key(27);
    FILL(store(box), 0);
    EXPECT_EQ(control_block.status, 1);
    EXPECT_EQ(device_layer.lines_drawn, lines);
    EXPECT_EQ(device_resolution(), resolution);
    EXPECT_EQ(dot_width(), width);
    // The stop is cleared before the same box is filled again. That this second fill does draw
    // lines shows that the key, and not the box or the device, kept the first one empty.
    control_block.status = 0;
    FILL(store(box), 0);
    EXPECT_GT(device_layer.lines_drawn, lines);
    EXPECT_EQ(device_resolution(), resolution);
    EXPECT_EQ(dot_width(), width);
}

}  // namespace
}  // namespace gittron
