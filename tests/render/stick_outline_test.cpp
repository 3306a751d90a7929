// Drawing of one stick: dashes, caps, thin ends, grid style, raster dot shading and the
// outline pass, checked on the points handed to the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/projected_model.hpp"
#include "common/scale_words.hpp"
#include "devices/pen_plot.hpp"
#include "platform/headless.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_setup.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_drawing.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_illumination.hpp"
#include "render/stick/stick_raster.hpp"
#include "render/stick/stick_state.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

using test::put_atom;
using test::put_bond;

// One record per call of the point observer. The bond and raster switch are those in force at the
// moment of the call; bond 0 means that no stick was being drawn, and switch -1 marks the outline
// pass.
struct Point {
    int32_t bond;
    float x, y, depth;
    int32_t pen;  // 0 move, 1 line point, 2 dot
    int32_t raster_switch;
};

// The observer is a plain function without access to the fixture, so the fixture lends it its
// vector through this pointer; while it is null nothing is recorded.
std::vector<Point>* recorded = nullptr;
// One-shot request: the observer clears it as it injects the key, so a picture gets a single
// Escape.
bool escape_in_outline_pass = false;
bool escape_was_sent = false;

// The context a test draws a stick with by itself; the picture's otherwise.
const DrawingContext* drawing = nullptr;
// Reads the bond and switches from the context that is really drawing. A test that calls a stick
// routine directly must set `drawing` first, or its points would be tagged with the bond of the
// picture's context.
const BallGeometry& drawn_ball() { return drawing != nullptr ? drawing->ball : pass_context().ball; }

// The depth is not among the arguments, so it is taken from `observed_inputs` during the call.
void observe(int32_t, float x, float y, int32_t pen) {
    const BallGeometry& b = drawn_ball();
    if (recorded != nullptr) recorded->push_back({b.drawing_bond, x, y, observed_inputs->depth, pen, b.stick_raster_switch});
    // Waits for the first point that belongs to a stick and comes from the outline pass, so the
    // key arrives while the switches are still altered.
    if (escape_in_outline_pass && b.drawing_bond != 0 && b.stick_raster_switch == -1) {
        headless::inject_key(27);
        escape_in_outline_pass = false;
        escape_was_sent = true;
    }
}

class StickOutline : public test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        scale_factor() = 0.0f;
        recorded = &points_;
        point_observer = observe;
        invalidate_picture_grids();
    }
    // `recorded` points into this fixture object, which is destroyed after the test, so the
    // observer and the pointer are both cleared; otherwise a later picture could write to a dead
    // vector.
    void TearDown() override {
        point_observer = nullptr;
        recorded = nullptr;
        escape_in_outline_pass = false;
        escape_was_sent = false;
        DeviceTest::TearDown();
    }
    // Keeps the drawing order and drops points that belong to no stick. The default of 1 leaves
    // out moves, 2 keeps the dots alone, and 0 keeps the moves as well.
    std::vector<Point> stick_points(int32_t min_pen = 1) const {
        std::vector<Point> out;
        for (const Point& p : points_)
            if (p.bond != 0 && p.pen >= min_pen) out.push_back(p);
        return out;
    }

    // A stick in the picture plane along x from the near end (0, 0, 0) to the far end
    // (length, 0, 0), drawn straight through UMSHAS in outline style.
    void draw_plane_stick(float radius, float full_radius, int32_t end_code, float length, float dot_step) {
        // Each ball centre lies 0.3 beyond its stick end, so the surface of a ball of radius 0.3
        // just touches the end: for length 2 the far ball is centred at 2.3 and reaches back to x
        // = 2.
        put_atom(1, length + 0.3f, 0.0f, 0.0f, 0.3f);  // far atom
        put_atom(2, -0.3f, 0.0f, 0.0f, end_code > 1 ? 0.001f : 0.3f);  // near atom
        put_bond(1, 2, radius);
        // The copy is made after the atoms and the bond are placed, so that it holds them.
        copy_model_for_picture();
        ParameterBlock& pb = parameters;
        pb.shading_switch = 0;
        pb.stick_hiding_mode = 0;
        pb.picture_line_width = 0.01f;
        pb.half_line_width = 0.005f;
        pb.dot_step = dot_step;
        pb.window_x_lo = -10.0f;
        pb.window_y_lo = -10.0f;
        pb.window_x_hi = 10.0f;
        pb.window_y_hi = 10.0f;
        // With these counts at zero no ball or stick is listed as hiding this one, so missing
        // points can't be blamed on hiding.
        cx_.occluders.count[1] = cx_.occluders.count[2] = cx_.occluders.count[5] = cx_.occluders.count[6] = 0;
        cx_.occluders.ball_entry_flag = 0;
        cx_.occluders.stick_entry_count = 0;
        StickRecord& rec = cx_.stick_list.record[1];
        rec = StickRecord{};
        rec.partner = 2;
        rec.bond = 1;
        // Points 1 and 2 are the axis ends, 3 and 4 the two edges at the near end, 5 and 6 those
        // at the far end. Points 7 and 8 repeat the far edges.
        rec.point[1] = {0.0f, 0.0f, 0.0f};
        rec.point[2] = {length, 0.0f, 0.0f};
        rec.point[3] = {0.0f, radius, 0.0f};
        rec.point[4] = {0.0f, -radius, 0.0f};
        rec.point[5] = {length, radius, 0.0f};
        rec.point[6] = {length, -radius, 0.0f};
        rec.point[7] = rec.point[5];
        rec.point[8] = rec.point[6];
        rec.end_radius = radius;
        // Only even, nonzero end codes get the negative ratio: 4 and 8 give -1, while 0 gives 1.
        rec.radius_ratio = end_code % 2 == 0 && end_code > 0 ? -1.0f : 1.0f;
        rec.full_radius = full_radius;
        rec.end_code = end_code;
        // About 3.1133, just short of pi, because the sine is held at 0.9999 instead of 1.
        rec.near_cap_angle = 2.0f * std::asin(0.9999f);
        StickDraw& sd = cx_.stick_draw;
        sd = StickDraw{};
        sd.atom = 1;
        sd.partner = 2;
        // A near ball of 0.3 gives 0.295, squared 0.087. The thin-end ball of 0.001 is smaller
        // than the half line width, and without the clamp its difference of -0.004 would be
        // squared into a small positive exclusion.
        const float excl = std::max(0.0f, atom_table.radius[2] - pb.half_line_width);
        sd.near_exclusion = excl * excl;
        sd.near_x = atom_table.x[2];
        sd.near_y = atom_table.y[2];
        cx_.ball.stick_index = 1;
        // Must be nonzero during the call, as `stick_points` discards points of bond 0.
        cx_.ball.drawing_bond = 1;
        drawing = &cx_;
        UMSHAS(cx_, 1);
        drawing = nullptr;
        cx_.ball.drawing_bond = 0;
    }

    std::vector<Point> points_;
    DrawingContext cx_;
};

// Distance in space from the axis point (cx, 0, 0). Every point on the rim of a square-cut end has
// the stick radius as its distance from that end's centre.
float distance3(const Point& p, float cx) { return std::sqrt((p.x - cx) * (p.x - cx) + p.y * p.y + p.depth * p.depth); }

// Sorts the drawn points into those on a cap and those elsewhere. End codes 4 and 8 must leave
// nothing between the caps, while code 0 must also draw the lines along the stick.
TEST_F(StickOutline, ThinEndDrawsOnlyTheCaps) {
    struct Case {
        int32_t end_code;
        bool only_caps;
    };
    for (const Case c : {Case{0, false}, Case{4, true}, Case{8, true}}) {
        points_.clear();
        // Each case places atoms 1 and 2 and bond 1 afresh, so the tables are emptied first.
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        draw_plane_stick(0.1f, 0.1f, c.end_code, 2.0f, 0.01f);
        const std::vector<Point> pts = stick_points();
        ASSERT_FALSE(pts.empty()) << c.end_code;
        int off_caps = 0;
        for (const Point& p : pts) {
            // An edge point halfway along, at (1, 0.1), is about 1.005 from both end centres and
            // so counts as off the caps. Edge points within about 0.02 of an end still pass as cap
            // points.
            const bool on_near = std::fabs(distance3(p, 0.0f) - 0.1f) < 2e-3f;
            const bool on_far = std::fabs(distance3(p, 2.0f) - 0.1f) < 2e-3f;
            if (!on_near && !on_far) ++off_caps;
        }
        if (c.only_caps) {
            EXPECT_EQ(off_caps, 0) << c.end_code;
            // Both caps are there: the near end face and the far rim.
            EXPECT_TRUE(std::any_of(pts.begin(), pts.end(), [](const Point& p) { return std::fabs(p.x) < 1e-3f; }));
            EXPECT_TRUE(std::any_of(pts.begin(), pts.end(), [](const Point& p) { return std::fabs(p.x - 2.0f) < 1e-3f; }));
        } else {
            // An edge line of length 2 with a step of 0.01 has about 200 points, so 50 is a loose
            // lower bound.
            EXPECT_GT(off_caps, 50) << "the outline lines are drawn";
        }
    }
}

TEST_F(StickOutline, CapsHaveAtLeastSixteenSegments) {
    // |end radius| x 2 pi / dot step is below 1 here: the rim still gets 16 segments, so the
    // front half of the far rim shows at least 9 points no more than 22.5 degrees apart.
    for (const float radius : {0.006f, 0.02f}) {
        points_.clear();
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        // With a dot step of 0.5 the circumference gives only about 0.08 steps for radius 0.006
        // and 0.25 for 0.02, so the minimum segment count decides.
        draw_plane_stick(radius, radius, 0, 2.0f, 0.5f);
        std::vector<float> angles;
        // Moves are included, because a rim point that begins a line may be seen only as a move.
        for (const Point& p : stick_points(0))
            if (std::fabs(p.x - 2.0f) < 1e-4f) {
                // Angle around the stick axis: 0 at the edge y = +radius, pi/2 at the greatest
                // depth and pi at the edge y = -radius.
                const float a = std::atan2(p.depth, p.y);
                // A depth of -0 makes atan2 return -pi for the edge at y = -radius. Adding 2 pi
                // turns it into +pi, so it sorts last and merges with its duplicates.
                angles.push_back(a < -3.14f ? a + 6.2831853f : a);  // -0 depth at the far side
            }
        std::sort(angles.begin(), angles.end());
        // A rim point can be recorded more than once, as a move and as a line point for instance.
        // Sorting puts the repeats side by side, which `unique` needs, and they then count as one
        // angle.
        angles.erase(std::unique(angles.begin(), angles.end(), [](float a, float b) { return std::fabs(a - b) < 1e-4f; }),
                     angles.end());
        // Half of a 16-segment rim has 8 segments and therefore 9 points.
        ASSERT_GE(angles.size(), 9u) << radius;
        EXPECT_NEAR(angles.front(), 0.0f, 1e-3f);
        EXPECT_NEAR(angles.back(), 3.14159f, 1e-3f);
        for (size_t i = 1; i < angles.size(); ++i) EXPECT_LE(angles[i] - angles[i - 1], 0.3927f + 1e-3f) << radius;
    }
}

TEST_F(StickOutline, BondRadiusIntegerPartGivesEqualDashesAndGaps) {
    // 3.068: three dashes of radius 0.068 along the 2.0 long stick, dashes and gaps 0.4 each.
    draw_plane_stick(0.068f, 3.068f, 0, 2.0f, 0.01f);
    std::vector<float> xs;
    for (const Point& p : stick_points()) {
        // The integer part of 3.068 is a dash count, so only 0.068 may show as the half width.
        EXPECT_LE(std::fabs(p.y), 0.068f + 1e-4f);
        xs.push_back(p.x);
    }
    // The first dash is started from `xs.front()`, which needs a non-empty vector.
    ASSERT_FALSE(xs.empty());
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<float, float>> dashes{{xs.front(), xs.front()}};
    for (const float x : xs) {
        // Within a dash neighbouring x values lie about 0.01 apart and between dashes 0.4, so a
        // jump above 0.1 can only be a gap.
        if (x - dashes.back().second > 0.1f) dashes.push_back({x, x});
        dashes.back().second = x;
    }
    ASSERT_EQ(dashes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Three dashes and two gaps share the length of 2.0 in five parts of 0.4, so the dashes
        // run 0 to 0.4, 0.8 to 1.2 and 1.6 to 2.0.
        EXPECT_NEAR(dashes[i].first, 0.8f * static_cast<float>(i), 0.02f) << i;
        EXPECT_NEAR(dashes[i].second - dashes[i].first, 0.4f, 0.02f) << i;
    }
    EXPECT_NEAR(dashes[1].first - dashes[0].second, dashes[2].first - dashes[1].second, 0.02f);
}

TEST_F(StickOutline, GridStyleSticks) {
    // A stick seen end-on (the start angle's reference direction vanishes), a tilted stick,
    // and a stick narrower than the line width, in grid style.
    struct Case {
        float near_x, near_y, near_z, bond_radius;
        // False does not by itself demand an empty picture: the end-on cases are checked for
        // finite coordinates alone, and only the stick narrower than the line must yield no
        // points.
        bool drawn;
    };
    for (const Case c : {Case{1.0e-5f, 0.0f, 3.0f, 0.2f, false}, Case{0.0f, 0.0f, 3.0f, 0.2f, false},
                         Case{0.3f, 0.0f, 3.0f, 0.2f, true},
                         Case{3.0f, 1.0f, 1.5f, 0.2f, true}, Case{3.0f, 1.0f, 1.5f, 0.0001f, false}}) {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        put_atom(1, 0.0f, 0.0f, 0.0f, 0.3f);
        put_atom(2, c.near_x, c.near_y, c.near_z, 0.05f);
        put_bond(1, 2, c.bond_radius);
        for (const int32_t style : {-1, -2, -11}) {
            parameters.shading_switch = style;
            points_.clear();
            // The atoms changed since the last picture, so grids built for the former case must
            // not be used again.
            invalidate_picture_grids();
            GRAFEX(0, 1);
            ASSERT_EQ(picture_report.saved_status, 0);
            const std::vector<Point> pts = stick_points();
            for (const Point& p : pts) {
                // A vanishing reference direction would show up here as a NaN or infinity, which
                // the comparisons in other tests could let through.
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.depth))
                    << c.near_x << " style " << style;
            }
            if (c.drawn) {
                EXPECT_FALSE(pts.empty()) << c.near_x << " style " << style;
            } else if (c.bond_radius < 0.01f) {
                EXPECT_TRUE(pts.empty()) << "narrower than the line width, style " << style;
            }
        }
    }
}

TEST_F(StickOutline, RasterDotsStayInsideTheStickAndOutsideTheNearBall) {
    // Far atom 1, near atom 2; dot-shaded stick, then its outline pass.
    put_atom(1, -2.0f, -1.0f, -1.0f, 0.5f);
    put_atom(2, 2.0f, 1.0f, 1.0f, 0.6f);
    put_bond(1, 2, 0.25f);
    parameters.shading_switch = 1;
    parameters.hatch_style = 0;
    GRAFEX(0, 1);
    ASSERT_EQ(picture_report.saved_status, 0);
    const std::vector<Point> dots = stick_points(2);
    ASSERT_GT(dots.size(), 50u);
    // The tolerance follows the line width but never falls below 0.001.
    const float tol = std::max(parameters.picture_line_width, 1e-3f);
    const float ax = -2.0f, ay = -1.0f, bx = 2.0f, by = 1.0f;
    const float L = std::hypot(bx - ax, by - ay);
    const float excl = atom_table.radius[2] - parameters.half_line_width - 1e-3f;
    for (const Point& p : dots) {
        // Position along the projected axis, 0 at the far atom's centre and 1 at the near one's.
        const float t = ((p.x - ax) * (bx - ax) + (p.y - ay) * (by - ay)) / (L * L);
        // The cross product divided by the length gives the distance from the axis in the picture
        // plane.
        const float across = std::fabs((p.x - ax) * (by - ay) - (p.y - ay) * (bx - ax)) / L;
        EXPECT_LE(across, 0.25f + tol) << p.x << " " << p.y;
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
        const float dx = p.x - bx, dy = p.y - by, dz = p.depth - 1.0f;
        // The depth difference counts only for dots in front of the ball's centre. A dot behind it
        // has to clear the whole disc: with dx = 0.5, dy = 0 and dz = -0.6, q is 0.25 and fails
        // against a limit of about 0.35, although the dot is 0.78 from the centre in space.
        const float q = dx * dx + dy * dy + (dz > 0.0f ? dz * dz : 0.0f);
        EXPECT_GE(q, excl * excl) << p.x << " " << p.y << " " << p.depth;
    }
    // The outline pass followed the dots, and the switches are back.
    EXPECT_TRUE(std::any_of(points_.begin(), points_.end(),
                            [](const Point& p) { return p.bond != 0 && p.pen == 1 && p.raster_switch == -1; }));
    EXPECT_EQ(pass_context().ball.stick_raster_switch, 1);
    EXPECT_EQ(parameters.hatch_style, 0);
}

TEST_F(StickOutline, EscapeInTheOutlinePassRestoresTheSwitches) {
    put_atom(1, -2.0f, -1.0f, -1.0f, 0.5f);
    put_atom(2, 2.0f, 1.0f, 1.0f, 0.6f);
    put_atom(3, 2.0f, -2.0f, 0.5f, 0.4f);
    // Both bonds have atom 1 as their far atom, so a second stick is still waiting when the Escape
    // stops the first.
    put_bond(1, 2, 0.25f);
    put_bond(1, 3, 0.25f);
    parameters.shading_switch = 1;
    // A nonzero style lets a true restore be told from a reset to zero.
    parameters.hatch_style = 1;
    escape_in_outline_pass = true;
    // The picture's drawing context, as the ball pass hands it to the ball-start hook.
    static DrawingContext* pass_context = nullptr;
    // The hook's lambda captures nothing and can name the local pointer only because that is
    // static. The pointer also hides the function `pass_context()` for the rest of this test.
    ball_start_hook = [](DrawingContext& cx) { pass_context = &cx; };
    GRAFEX(0, 1);
    ball_start_hook = nullptr;
    ASSERT_NE(pass_context, nullptr);
    EXPECT_TRUE(escape_was_sent);
    EXPECT_NE(picture_report.saved_status, 0);
    EXPECT_EQ(parameters.hatch_style, 1);
    EXPECT_EQ(renderer.forced_shading_flag, 0);
    EXPECT_EQ(pass_context->ball.forced_shading_flag, 0);
    EXPECT_EQ(pass_context->ball.stick_raster_switch, 1);
    EXPECT_EQ(pass_context->stick_light.raster_switch, 1);
    EXPECT_EQ(pass_context->ball.stick_highlight_switch, 0);
    EXPECT_EQ(pass_context->ball.drawing_bond, 0);
    // Nothing of the stick after the Escape: its outline pass stopped within 7 lines.
    int after = 0;
    // Set from the first outline point on; any later point of bond 2 would mean that drawing went
    // on past the Escape.
    bool seen = false;
    for (const Point& p : points_) {
        if (p.raster_switch == -1 && p.bond != 0) seen = true;
        if (seen && p.bond == 2) ++after;
    }
    EXPECT_EQ(after, 0);
}

// Drawn stick points that lie inside the disc of a ball listed as hiding the stick, counted
// while the picture is drawn (the coordinates then carry the perspective).
int hidden_violations = 0;
// Shows that sticks were drawn at all; without it an empty picture would pass with zero
// violations.
int drawn_stick_points = 0;
float violation_tolerance = 0.0f;
DrawingContext* hiding_context = nullptr;  // the pass's context, from the ball-start hook

// Checks each point against the occluder list as it stands at that moment, which could not be done
// from recorded points once the lists are filled for another stick.
void observe_hiding(int32_t, float x, float y, int32_t pen) {
    if (drawn_ball().drawing_bond == 0 || pen == 0) return;
    ++drawn_stick_points;
    const OccluderList& o = hiding_context->occluders;
    for (int k = 1; k <= o.count[1]; ++k) {
        // Entries may be negative, so the sign is dropped before the value is used as an atom
        // index.
        const int32_t j = std::abs(o.ball_atom[k]);
        if (j < 1 || o.ball_sphere_flag[k] != 0) continue;
        // Shrinking the disc lets points on its rim pass: a ball of radius 0.7 is tested with
        // 0.699.
        const float r = o.ball_radius[k] - violation_tolerance;
        const float dx = x - projected_model.x[j], dy = y - projected_model.y[j];
        if (r > 0.0f && dx * dx + dy * dy < r * r) ++hidden_violations;
    }
}

TEST_F(StickOutline, NoStickPointShowsThroughAHidingBall) {
    // A cluster of balls and sticks in every stick style, with and without perspective.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-3.5f, 3.5f), rad(0.5f, 0.9f);
    for (int i = 1; i <= 40; ++i) {
        // The declarators are evaluated from left to right, so the draws have a fixed order. Calls
        // to `rng` placed directly among the arguments of `put_atom` could run in any order.
        const float r = rad(rng), z = pos(rng), y = pos(rng), x = pos(rng);
        put_atom(i, x, y, z, r);
    }
    for (int i = 1; i < 40; ++i)
        for (int j = i + 1; j <= 40; ++j) {
            const float dx = atom_table.x[i] - atom_table.x[j], dy = atom_table.y[i] - atom_table.y[j],
                        dz = atom_table.z[i] - atom_table.z[j];
            if (dx * dx + dy * dy + dz * dz < 2.2f * 2.2f) put_bond(i, j, 0.15f);
        }
    // Replaces the fixture's observer, so `points_` stays empty in this test; TearDown removes
    // whichever observer is set.
    point_observer = observe_hiding;
    ball_start_hook = [](DrawingContext& cx) { hiding_context = &cx; };
    struct Style {
        int32_t shading, hatch, perspective;
    };
    for (const Style st : {Style{0, 0, 0}, Style{1, 0, 0}, Style{1, 2, 0}, Style{-1, 0, 0}, Style{0, 0, 1},
                           Style{1, 0, 1}, Style{1, 2, 1}}) {
        parameters.shading_switch = st.shading;
        parameters.hatch_style = st.hatch;
        parameters.perspective_flag = st.perspective;
        parameters.viewing_distance = 30.0f;
        // Kept at twice the viewing distance by hand, since the two are separate words.
        parameters.double_viewing_distance = 60.0f;
        hidden_violations = 0;
        drawn_stick_points = 0;
        violation_tolerance = 1.0e-3f;
        invalidate_picture_grids();
        GRAFEX(0, 1);
        ASSERT_EQ(picture_report.saved_status, 0);
        EXPECT_GT(drawn_stick_points, 200) << st.shading << " " << st.hatch << " " << st.perspective;
        EXPECT_EQ(hidden_violations, 0) << "shading " << st.shading << " hatch " << st.hatch << " perspective "
                                        << st.perspective;
    }
    ball_start_hook = nullptr;
}

// The dot-shaded near cap of a stick far wider than the drawing (a stick widened a
// billion times): only its part within the drawing limits is walked, in plain rows and in
// rows aligned to the device raster, and every dot it draws lies within the limits.
TEST_F(StickOutline, CapFarLargerThanTheLimitsIsScannedWithinThem) {
    // 0 walks the plain rows and 1 the rows aligned to the raster.
    for (const int32_t dot_pass : {0, 1}) {
        points_.clear();
        ParameterBlock& pb = begin_picture_settings().words;  // the words the cap reads
        pb.window_x_lo = -1.0f;
        pb.window_y_lo = -0.5f;
        pb.window_x_hi = 1.0f;
        pb.window_y_hi = 0.5f;
        pb.picture_line_width = 0.01f;
        pb.half_line_width = 0.005f;
        pb.dot_step = 0.01f;
        pb.dot_pass_switch = dot_pass;
        pb.shading_code_flag = -1;  // every dot of the cap in full colour
        cx_.occluders.count.fill(0);
        StickLines& l = cx_.stick_lines;
        l.origin = {0.3f, -0.2f, 0.0f};
        // A full row would be 2e8 wide, or 2e10 steps of 0.01, which is more than a 32-bit counter
        // holds. Within the limits a row is 2.0 wide and needs about 200 steps.
        l.r0 = 1.0e8f;
        // The axis points along the depth direction, so the cap is seen face on and covers the
        // whole window.
        l.axis = {0.0f, 0.0f, 1.0f};
        l.near_ball_radius = 0.0f;
        l.dark = 0;
        l.light_factor = 0.5f;
        cx_.ball.drawing_bond = 1;
        drawing = &cx_;
        UMSHR2(cx_, 2);
        drawing = nullptr;
        cx_.ball.drawing_bond = 0;
        const std::vector<Point> dots = stick_points(2);
        EXPECT_FALSE(dots.empty()) << dot_pass;
        for (const Point& p : dots) {
            ASSERT_GE(p.x, pb.window_x_lo) << dot_pass;
            ASSERT_LE(p.x, pb.window_x_hi) << dot_pass;
            ASSERT_GE(p.y, pb.window_y_lo) << dot_pass;
            ASSERT_LE(p.y, pb.window_y_hi) << dot_pass;
        }
    }
}

// Uses no fixture, so it resets the shared blocks itself. Each line is 100 dots long, and the
// clipping must narrow the first and last dot numbers to the part within a window of 10 by 10.
TEST(StickClipping, LineIsCutToTheDrawingLimits) {
    reset_all_blocks();
    parameters.window_x_lo = 0.0f;
    parameters.window_x_hi = 10.0f;
    parameters.window_y_lo = 0.0f;
    parameters.window_y_hi = 10.0f;
    // Called after the limits are written, so that the picture's settings are begun with them in
    // place.
    begin_picture_settings();
    struct Case {
        Vec3 s, e;
        // Dot numbers count from the start point. The line from y = -10 to 20 enters after 10/30
        // of its length and leaves after 20/30, that is at 33.3 and 66.7, expected as 33 and 67.
        int32_t first, last, hidden;
    };
    const Case cases[] = {
        {{1, 1, 0}, {9, 9, 0}, 0, 100, 0},      // inside
        {{-5, 5, 0}, {5, 5, 0}, 50, 100, 0},    // enters at the left bound
        {{5, 5, 0}, {15, 5, 0}, 0, 50, 0},      // leaves at the right bound
        {{5, -10, 0}, {5, 20, 0}, 33, 67, 0},   // crosses both y bounds
        {{-5, 1, 0}, {-1, 9, 0}, 0, 100, 1},    // wholly left
        {{1, 11, 0}, {9, 12, 0}, 0, 100, 1},    // wholly above
    };
    DrawingContext cx;
    for (const Case& c : cases) {
        StickLines& l = cx.stick_lines;
        l.start = c.s;
        l.end = c.e;
        l.dots = 100;
        // The whole line is preset for every case, because the context is reused and still holds
        // the range of the case before.
        l.first = 0;
        l.last = 100;
        UMSHSZ(cx);
        EXPECT_EQ(cx.plot.in.hidden, c.hidden) << c.s.x << "," << c.s.y;
        // For a hidden line the range has no meaning, so the 0 and 100 in those table rows are not
        // compared.
        if (c.hidden == 0) {
            EXPECT_EQ(l.first, c.first) << c.s.x << "," << c.s.y;
            EXPECT_EQ(l.last, c.last) << c.s.x << "," << c.s.y;
        }
    }
}

}  // namespace
}  // namespace gittron
