// Occluders of sticks: what the sticks of one atom collect (balls in front, shadow balls,
// other sticks, the eye-ball entry, the light tilt) and what the stick entries of a ball
// record, seen through whole pictures on a recording device and through direct calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../devices/device_fixture.hpp"
#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/parameter_block.hpp"
#include "common/scale_words.hpp"
#include "common/view_block.hpp"
#include "common/work_lists.hpp"
#include "devices/pen_plot.hpp"
#include "platform/headless.hpp"
#include "render/hiding/occluder_candidate_grid.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_setup.hpp"
#include "render/picture/picture_words.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/stick/stick_drawing.hpp"
#include "render/stick/stick_entries.hpp"
#include "render/stick/stick_state.hpp"
#include "stick_model.hpp"

namespace gittron {
namespace {

using test::put_atom;
using test::put_bond;

// What the occluder list and the stick words hold while one ball or stick is drawn.
struct Snapshot {
    std::vector<int32_t> codes;
    std::vector<float> values;
    bool operator==(const Snapshot&) const = default;
};

// The drawing context of the pass, handed over at the start of each ball.
DrawingContext* pass_context = nullptr;

Snapshot take_snapshot() {
    Snapshot s;
    static const OccluderList none{};
    const OccluderList& o = pass_context != nullptr ? pass_context->occluders : none;
    static const BallGeometry no_ball{};
    const BallGeometry& r = pass_context != nullptr ? pass_context->ball : no_ball;
    for (int k = 1; k <= 8; ++k) s.codes.push_back(o.count[k]);
    s.codes.push_back(o.shadow_stick_count);
    s.codes.push_back(o.shadow_ellipse_count);
    s.codes.push_back(o.ball_entry_flag);
    s.codes.push_back(o.stick_entry_count);
    for (int k = 1; k <= o.count[1]; ++k) {
        s.codes.push_back(o.ball_atom[k]);
        s.codes.push_back(o.ball_sphere_flag[k]);
        s.values.push_back(o.ball_r2[k]);
    }
    for (int k = 1; k <= o.count[2]; ++k) {
        s.codes.push_back(o.shadow_atom[k]);
        s.values.push_back(o.shadow_radius[k]);
    }
    auto quad = [&](const Quadrilateral& q) {
        s.codes.push_back(q.code);
        s.values.push_back(q.depth);
        for (int i = 0; i < 4; ++i) {
            s.values.push_back(q.cx[i]);
            s.values.push_back(q.cy[i]);
        }
    };
    auto ellipse = [&](const Ellipse& e) {
        s.codes.push_back(e.flag);
        for (float v : {e.cx, e.cy, e.f1x, e.f1y, e.f2x, e.f2y, e.focal_sum, e.half, e.depth}) s.values.push_back(v);
    };
    for (int k = 1; k <= o.count[3]; ++k) ellipse(o.stick_list[k]);
    for (int k = 1; k <= o.count[4]; ++k) {
        s.codes.push_back(o.spheres[k].flag);
        s.values.push_back(o.spheres[k].r2);
    }
    for (int k = 1; k <= o.count[5]; ++k) quad(o.sticks[k]);
    for (int k = 1; k <= o.count[6]; ++k) ellipse(o.ellipses[k]);
    for (int k = 1; k <= o.shadow_stick_count; ++k) quad(o.shadow_sticks[k]);
    for (int k = 1; k <= o.shadow_ellipse_count; ++k) ellipse(o.shadow_ellipses[k]);
    // The ball words belong to the last shown ball, the stick words to the last stick.
    if (r.drawing_bond == 0) {
        s.codes.push_back(r.own_stick_shadows);
        return s;
    }
    s.codes.push_back(r.eye_ball_flag);
    s.codes.push_back(r.light_pass);
    s.codes.push_back(r.stick_corner_atom);
    s.codes.push_back(r.stick_highlight_switch);
    s.codes.push_back(r.stick_raster_switch);
    if (r.eye_ball_flag != 0) {
        for (float v : {r.eye_ball_x, r.eye_ball_y, r.eye_ball_z, r.eye_ball_r2}) s.values.push_back(v);
    }
    for (int i = 1; i <= 3; ++i) {
        s.values.push_back(r.tilted_light[i]);
        s.values.push_back(r.second_light[i]);
        for (int j = 1; j <= 3; ++j) s.values.push_back(r.tilted_light_matrix(i, j));
    }
    return s;
}

struct Sample {
    int32_t atom, bond;
    float x, y;
    int32_t pen;
    bool operator==(const Sample& o) const {
        return atom == o.atom && bond == o.bond && x == o.x && y == o.y && pen == o.pen;
    }
};

// Recording device: every emitted point, and the lists at the first point of each ball
// (bond 0) and each stick.
struct Recorder {
    std::vector<Sample> samples;
    std::map<std::pair<int32_t, int32_t>, Snapshot> first;
    bool escape_on_first_stick = false;
};
Recorder* recorder = nullptr;

void observe(int32_t atom, float x, float y, int32_t pen) {
    if (recorder == nullptr) return;
    recorder->samples.push_back({atom, pass_context->ball.drawing_bond, x, y, pen});
    const auto key = std::make_pair(atom, pass_context->ball.drawing_bond);
    if (recorder->first.find(key) == recorder->first.end()) recorder->first.emplace(key, take_snapshot());
    if (recorder->escape_on_first_stick && pass_context->ball.drawing_bond != 0) {
        headless::inject_key(27);
        recorder->escape_on_first_stick = false;
    }
}

class StickOccluders : public test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        scale_factor() = 0.5f;
        // The model's point 0, 0 at the page's lower left corner, as the cases are laid out.
        picture_origin_x() = 0.0f;
        picture_origin_y() = 0.0f;
        recorder = &rec_;
        point_observer = observe;
        ball_start_hook = [](DrawingContext& cx) { pass_context = &cx; };
        invalidate_picture_grids();
    }
    void TearDown() override {
        point_observer = nullptr;
        ball_start_hook = nullptr;
        pass_context = nullptr;
        recorder = nullptr;
        renderer.use_plain_scan = 0;
        invalidate_picture_grids();
        DeviceTest::TearDown();
    }
    void draw() {
        rec_ = Recorder{};
        invalidate_picture_grids();
        GRAFEX(0, 1);
        ASSERT_EQ(picture_report.saved_status, 0);
    }
    // Lists seen when stick `bond` (drawn by `atom`) began; null when it drew nothing.
    const Snapshot* stick(int32_t atom, int32_t bond) const {
        const auto it = rec_.first.find({atom, bond});
        return it == rec_.first.end() ? nullptr : &it->second;
    }
    int drawn_points(int32_t bond) const {
        int n = 0;
        for (const Sample& s : rec_.samples) n += (s.bond == bond && s.pen != 0) ? 1 : 0;
        return n;
    }
    void perspective(int32_t flag) {
        parameters.perspective_flag = flag;
        parameters.viewing_distance = 30.0f;
        parameters.double_viewing_distance = 60.0f;
    }
    // Hiding margin of the next picture, in model units.
    void margin(float m) {
        parameters.width_parameter_1 = -m * scale_factor() / (device_resolution() * 1.25f);
    }
    void shaded_with_light() {
        parameters.shading_switch = 1;
        parameters.shading_code_flag = 0;
        control_block.light_angles[0] = 0.5f;
        control_block.light_angles[1] = 0.7f;
    }
    Recorder rec_;
};

// Where two snapshots first differ (grid run first, plain scan second).
std::string first_difference(const Snapshot& grid, const Snapshot& plain) {
    for (size_t k = 0; k < std::min(grid.codes.size(), plain.codes.size()); ++k)
        if (grid.codes[k] != plain.codes[k])
            return "code " + std::to_string(k) + ": " + std::to_string(grid.codes[k]) + " / " +
                   std::to_string(plain.codes[k]);
    for (size_t k = 0; k < std::min(grid.values.size(), plain.values.size()); ++k)
        if (grid.values[k] != plain.values[k])
            return "value " + std::to_string(k) + ": " + std::to_string(grid.values[k]) + " / " +
                   std::to_string(plain.values[k]);
    return "lengths differ";
}

// Slot counts of a snapshot (slots 1..8, shadow sticks, shadow ellipses, ball entries,
// stick entries).
int32_t slot_count(const Snapshot& s, int slot) { return s.codes[static_cast<size_t>(slot - 1)]; }

TEST_F(StickOccluders, NegativePartnerIsSkippedButStillHidesOtherSticks) {
    // Bond 1 (1-2) lies in front of bond 2 (3-4) where they cross.
    put_atom(1, -3.0f, 0.0f, 1.0f, 0.3f);
    put_atom(2, 3.0f, 0.0f, 1.2f, 0.3f);
    put_atom(3, 0.0f, -3.0f, -1.2f, 0.3f);
    put_atom(4, 0.0f, 3.0f, -1.0f, 0.3f);
    put_bond(1, 2, 0.15f);
    put_bond(3, 4, 0.15f);
    draw();
    ASSERT_NE(stick(3, 2), nullptr);
    EXPECT_EQ(slot_count(*stick(3, 2), 5), 1);
    const int visible_front = drawn_points(1);
    EXPECT_GT(visible_front, 0);
    bond_table.bond_code[1] = -bond_table.bond_code[1];
    draw();
    EXPECT_EQ(drawn_points(1), 0);
    EXPECT_EQ(stick(1, 1), nullptr);
    ASSERT_NE(stick(3, 2), nullptr);
    EXPECT_EQ(slot_count(*stick(3, 2), 5), 1) << "a bond that is not drawn still hides";
}

TEST_F(StickOccluders, HiddenFirstAtomStillDrawsItsSticks) {
    // The first atom of the picture is hidden (negative element code): it has no ball and no
    // light stage, but its stick to a nearer atom is drawn.
    put_atom(1, -2.0f, 0.0f, -1.0f, 0.3f, -6);
    put_atom(2, 2.0f, 0.5f, 1.0f, 0.3f);
    put_bond(1, 2, 0.12f);
    for (const int32_t shading : {0, 1}) {
        parameters.shading_switch = shading;
        gittron::pass_context().ball.shadow_stage_done = 0;
        draw();
        EXPECT_GT(drawn_points(1), 0) << shading;
        EXPECT_EQ(atom_table.element_code[1], -6);
    }
}

TEST_F(StickOccluders, BallCoveringTheWholeStickSuppressesItUnlessTheFarAtomIsACorner) {
    margin(0.1f);
    for (const int32_t element : {6, 1}) {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        // A short stick from atom 1 (far) to atom 2 with atom 3 centred on its axis: the
        // ball's disc widened by the margin holds the stick's bounding circle (radius about
        // 0.47), the bare disc does not.
        put_atom(1, -0.65f, 0.0f, -3.0f, 0.2f, element);
        put_atom(2, 0.65f, 0.0f, -2.9f, 0.2f);
        put_atom(3, 0.0f, 0.0f, -2.95f, 0.42f);
        put_bond(1, 2, 0.08f);
        draw();
        int tested = 0;  // points of the stick that reached the device, drawn or not
        for (const Sample& p : rec_.samples) tested += p.bond == 1 ? 1 : 0;
        if (element == 6) {
            EXPECT_EQ(tested, 0) << "suppressed without a single point";
        } else {
            EXPECT_GT(tested, 0) << "a corner atom's stick is tested point by point";
            EXPECT_EQ(drawn_points(1), 0);
            EXPECT_EQ(pass_context->ball.stick_corner_atom, 1);
        }
    }
}

TEST_F(StickOccluders, EqualMiddlesTakeTheOtherStickOnlyWhenStrictlyNearer) {
    struct Case {
        float lift;  // depth of the other stick's middle over this one's
        int32_t expected;
    };
    for (const Case c : {Case{0.0f, 0}, Case{0.01f, 1}, Case{-0.01f, 0}}) {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        // This stick: 1 (far) to 2; the other: 3 (far) to 4, crossing it, same mean depth.
        put_atom(1, -3.0f, 0.0f, -0.5f, 0.3f);
        put_atom(2, 3.0f, 0.0f, 0.5f, 0.3f);
        put_atom(3, 0.0f, -3.0f, -0.5f + c.lift, 0.3f);
        put_atom(4, 0.0f, 3.0f, 0.5f + c.lift, 0.3f);
        put_bond(1, 2, 0.1f);
        put_bond(3, 4, 0.1f);
        draw();
        ASSERT_NE(stick(1, 1), nullptr);
        EXPECT_EQ(slot_count(*stick(1, 1), 5), c.expected) << c.lift;
    }
}

TEST_F(StickOccluders, NegativeStyleStickHidesOnlyWhenWellInFrontAtEveryCrossing) {
    margin(0.0f);
    // This stick: radius 0.1 in the plane z = 0; the other, style -1000, radius 0.1 (half-width
    // sum 0.2, so it must be 0.3 in front), lying at depth `lift` over it.
    struct Case {
        float lift;
        int32_t expected;
    };
    for (const Case c : {Case{1.0f, 1}, Case{0.32f, 1}, Case{0.28f, 0}, Case{-1.0f, 0}}) {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        put_atom(1, -3.0f, 0.0f, -0.001f, 0.3f);
        put_atom(2, 3.0f, 0.0f, 0.0f, 0.3f);
        put_atom(3, 0.0f, -3.0f, c.lift, 0.3f);
        put_atom(4, 0.0f, 3.0f, c.lift + 0.001f, 0.3f);
        put_bond(1, 2, 0.1f);
        put_bond(3, 4, 0.1f, -1000);
        draw();
        ASSERT_NE(stick(1, 1), nullptr);
        EXPECT_EQ(slot_count(*stick(1, 1), 5), c.expected) << c.lift;
    }
}

TEST_F(StickOccluders, PerspectiveTiltsTheLightAndMakesTheEyeBallEntry) {
    shaded_with_light();
    // A stick away from the picture centre, its near end towards the light.
    put_atom(1, 4.0f, 3.0f, -1.0f, 0.4f);
    put_atom(2, 6.0f, 3.5f, 0.5f, 0.4f);
    put_bond(1, 2, 0.12f);
    for (const int32_t flag : {0, 1, 10}) {
        perspective(flag);
        draw();
        const Snapshot* s = stick(1, 1);
        ASSERT_NE(s, nullptr) << flag;
        // Values: eye ball (4), then per row i: tilted light, second light, matrix row (3).
        const size_t base = s->values.size() - (flag != 0 ? 4 : 0) - 15;
        const size_t rows = base + (flag != 0 ? 4 : 0);
        auto tilted = [&](int i) { return s->values[rows + 5 * static_cast<size_t>(i - 1)]; };
        auto second = [&](int i) { return s->values[rows + 5 * static_cast<size_t>(i - 1) + 1]; };
        auto matrix = [&](int i, int j) { return s->values[rows + 5 * static_cast<size_t>(i - 1) + 1 + j]; };
        const int32_t eye = s->codes[s->codes.size() - 5];
        float tilt = 0.0f, matrix_change = 0.0f, second_change = 0.0f;
        for (int i = 1; i <= 3; ++i) {
            tilt += std::fabs(tilted(i) - parameters.light_direction[i]);
            second_change += std::fabs(second(i) - parameters.second_light_direction[i]);
            for (int j = 1; j <= 3; ++j) matrix_change += std::fabs(matrix(i, j) - parameters.light_matrix(i, j));
        }
        if (flag == 0) {
            EXPECT_EQ(eye, 0);
            EXPECT_EQ(tilt, 0.0f);
            EXPECT_EQ(matrix_change, 0.0f);
        } else {
            EXPECT_EQ(eye, 1) << flag;
            EXPECT_GT(tilt, 1.0e-3f) << flag;
            EXPECT_GT(matrix_change, 1.0e-3f) << flag;
        }
        if (flag >= 10) {
            EXPECT_GT(second_change, 1.0e-3f);
        } else {
            EXPECT_EQ(second_change, 0.0f) << flag;
        }
        EXPECT_EQ(s->codes[s->codes.size() - 4], 0) << "light pass flag cleared before drawing";
    }
}

TEST_F(StickOccluders, ShadowBallsNeedTheShadingCodeFlagZero) {
    shaded_with_light();
    control_block.light_angles[0] = 0.0f;
    control_block.light_angles[1] = 0.0f;
    // The light comes from the viewer: ball 3 between the stick and the light casts a
    // shadow; ball 4 lies beyond the shadow depth limit.
    put_atom(1, -3.0f, 0.0f, 0.0f, 0.3f);
    put_atom(2, 3.0f, 0.0f, 0.1f, 0.3f);
    put_atom(3, 0.0f, 0.6f, 2.0f, 0.5f);
    put_atom(4, 1.5f, 0.6f, 30.0f, 0.5f);
    put_bond(1, 2, 0.15f);
    for (const int32_t flag : {0, 1, -1}) {
        parameters.shading_code_flag = flag;
        draw();
        const Snapshot* s = stick(1, 1);
        ASSERT_NE(s, nullptr) << flag;
        EXPECT_GT(drawn_points(1), 0) << flag;
        std::vector<int32_t> casting;
        for (int k = 0; k < slot_count(*s, 2); ++k)
            casting.push_back(s->codes[static_cast<size_t>(12 + 2 * slot_count(*s, 1) + k)]);
        const bool ball_3 = std::find(casting.begin(), casting.end(), 3) != casting.end();
        const bool ball_4 = std::find(casting.begin(), casting.end(), 4) != casting.end();
        EXPECT_EQ(ball_3, flag == 0) << flag;
        EXPECT_FALSE(ball_4) << "beyond the shadow depth limit";
        if (flag != 0) {
            EXPECT_TRUE(casting.empty()) << flag;
        }
    }
}

// The stick entries of one ball, collected as the ball drawer does in the view stage.
void view_entries(DrawingContext& cx, int32_t atom) {
    copy_model_for_picture();
    BallGeometry& s = cx.ball;
    s.atom = atom;
    s.x = atom_table.x[atom];
    s.y = atom_table.y[atom];
    s.z = atom_table.z[atom];
    s.r = atom_table.radius[atom];
    s.r2 = s.r * s.r;
    s.nested = 0;
    s.shadow_stage_done = 1;
    OccluderList& o = cx.occluders;
    o.count[3] = o.count[4] = o.count[5] = o.count[6] = 0;
    KUBIN(cx, 0, atom);
}

class StickEntries : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        invalidate_picture_grids();
        parameters.hiding_margin = 0.06f;
        parameters.taper_parameter = 0.0f;
        parameters.picture_line_width = 0.02f;
        parameters.half_line_width = 0.01f;
        parameters.stick_line_width = 1.0f;
        begin_picture_settings();
    }
    void TearDown() override {
        renderer.use_plain_scan = 0;
        invalidate_picture_grids();
    }
    DrawingContext cx;
};

TEST_F(StickEntries, NegativeBondHidesAVisibleBallButNeverEntersAHiddenAtomsList) {
    put_atom(1, 0.0f, 0.0f, -2.0f, 0.5f);
    put_atom(2, -3.0f, 0.0f, 1.0f, 0.3f);
    put_atom(3, 3.0f, 0.1f, 1.0f, 0.3f);
    put_atom(4, 0.5f, 3.0f, 0.0f, 0.3f);
    put_bond(2, 3, 0.1f);  // passes in front of ball 1
    put_bond(1, 4, 0.1f);  // leaves ball 1 towards the viewer
    for (const int32_t sign : {1, -1}) {
        bond_table.bond_code[1] = sign * make_bond_code(2, 3);
        bond_table.bond_code[2] = sign * make_bond_code(1, 4);
        atom_table.element_code[1] = 6;
        view_entries(cx, 1);
        EXPECT_EQ(cx.occluders.count[5], 2) << sign;  // its own stick and the one in front
        ASSERT_EQ(cx.occluders.count[3], 1) << sign;
        EXPECT_EQ(cx.stick_list.record[1].partner, sign * 4);
        atom_table.element_code[1] = -6;
        view_entries(cx, 1);
        EXPECT_EQ(cx.occluders.count[3], sign > 0 ? 1 : 0) << sign;
        EXPECT_EQ(cx.occluders.count[5], sign > 0 ? 1 : 0) << "a hidden atom collects only its own sticks";
    }
}

TEST_F(StickEntries, EndOnStickKeepsAThirdOfTheMargin) {
    struct Case {
        float ex, ey, ez;
        float margin_factor;
    };
    const float m0 = parameters.hiding_margin;
    for (const Case c : {Case{0.0f, 0.0f, 3.0f, 0.33f}, Case{3.0f, 0.0f, 0.0f, 0.0f},
                         Case{3.0f, 0.0f, 3.0f * 0.75f, 0.33f},
                         Case{3.0f, 0.0f, 3.0f * 0.1f, 0.33f * (0.0995037f / 0.5f)}}) {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        put_atom(1, 0.0f, 0.0f, 0.0f, 0.5f);
        put_atom(2, c.ex, c.ey, c.ez, 0.4f);
        put_bond(1, 2, 2.1f);
        view_entries(cx, 1);
        ASSERT_EQ(cx.occluders.count[3], 1);
        const StickRecord& r = cx.stick_list.record[1];
        EXPECT_NEAR(r.full_radius, 2.0f + c.margin_factor * m0 + 0.1f, 2.0e-4f) << c.ez;
        EXPECT_NEAR(std::fmod(r.full_radius, 1.0f) - 0.1f, c.margin_factor * m0, 2.0e-4f) << c.ez;
    }
}

TEST_F(StickEntries, EqualCoordinatesAreSpreadBeforeSlopesAreFormed) {
    // Sticks in front of ball 1 whose ends share x, z, or both.
    struct Case {
        float x1, z1, x2, z2;
    };
    for (const Case c : {Case{0.2f, 1.0f, 0.2f, 1.5f}, Case{-2.0f, 1.0f, 2.0f, 1.0f}, Case{0.2f, 1.0f, 0.2f, 1.0f}}) {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        put_atom(1, 0.0f, 0.0f, 0.0f, 0.6f);
        put_atom(2, c.x1, c.x1 == c.x2 ? -3.0f : 0.1f, c.z1, 0.3f);
        put_atom(3, c.x2, c.x1 == c.x2 ? 3.0f : 0.1f, c.z2, 0.3f);
        put_bond(2, 3, 0.1f);
        view_entries(cx, 1);
        ASSERT_EQ(cx.occluders.count[5], 1) << c.x1 << " " << c.z1;
        const Quadrilateral& q = cx.occluders.sticks[1];
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isfinite(q.cx[i]) && std::isfinite(q.cy[i]));
        }
        // The ball's centre lies under the stick: inside its outline.
        EXPECT_EQ(side_sum(q, c.x1 == c.x2 ? c.x1 : 0.0f, c.x1 == c.x2 ? 0.0f : 0.1f), q.code);
    }
}

TEST_F(StickEntries, EnclosedEndsGiveCrossingRecords) {
    // This stick: wide band along x at depth 0; the other, narrow and wholly inside the band,
    // so no sides cross. Mode 0 finds nothing; mode 2 takes the other's end midpoints.
    StickRecord& r = cx.stick_list.record[1];
    StickDraw& sd = cx.stick_draw;
    r.point[3] = {-2.0f, 0.5f, 0.0f};
    r.point[4] = {-2.0f, -0.5f, 0.0f};
    r.point[7] = {2.0f, 0.5f, 0.0f};
    r.point[8] = {2.0f, -0.5f, 0.0f};
    r.end_radius = 0.5f;
    r.radius_ratio = 1.0f;
    sd.vertical_step = 1.0e-4f;
    sd.edge_from[0] = {-2.0f, 0.5f, 0.0f}, sd.edge_to[0] = {2.0f, 0.5f, 0.0f};
    sd.edge_from[1] = {-2.0f, -0.5f, 0.0f}, sd.edge_to[1] = {2.0f, -0.5f, 0.0f};
    sd.edge_from[2] = {-2.0f, 0.5f, 0.0f}, sd.edge_to[2] = {-2.0f, -0.5f, 0.0f};
    sd.edge_from[3] = {2.0f, 0.5f, 0.0f}, sd.edge_to[3] = {2.0f, -0.5f, 0.0f};
    sd.other_p1 = {-1.0f, 0.1f, 0.5f};
    sd.other_p2 = {1.0f, 0.0f, 0.7f};
    sd.other_half_width = 0.1f;
    sd.other_e1 = sd.other_e2 = 0.0f;
    sd.other_thin = 0;
    sd.crossing_mode = 0;
    StickCrossing c = GERGER(cx, 1);
    EXPECT_EQ(c.flag, 0);
    for (const int32_t mode : {1, 2, 3}) {
        sd.crossing_mode = mode;
        c = GERGER(cx, 1);
        EXPECT_EQ(c.flag, 0);
        ASSERT_EQ(c.count, 2) << mode;
        EXPECT_NEAR(c.depth_other[0], 0.5f, 1e-5f);
        EXPECT_NEAR(c.depth_other[1], 0.7f, 1e-5f);
        EXPECT_NEAR(c.depth_this[0], 0.0f, 1e-5f);
    }
    // The other stick wider than this one: the roles swap.
    sd.other_half_width = 2.0f;
    sd.other_p1 = {-3.0f, 0.0f, 0.5f};
    sd.other_p2 = {3.0f, 0.0f, 1.1f};
    for (int i = 0; i < 4; ++i) sd.edge_from[i].y *= 0.05f, sd.edge_to[i].y *= 0.05f;
    r.end_radius = 0.025f;
    sd.crossing_mode = 2;
    c = GERGER(cx, 1);
    ASSERT_EQ(c.count, 2);
    EXPECT_NEAR(c.depth_this[0], 0.0f, 1e-5f);
    EXPECT_NEAR(c.depth_other[0], 0.6f, 1e-4f);  // the other stick's depth at x = -2
    EXPECT_NEAR(c.depth_other[1], 1.0f, 1e-4f);  // and at x = 2
    // A crossing on the sides: one more record from the crossing pass in mode 2.
    sd.other_half_width = 0.1f;
    sd.other_p1 = {0.0f, -3.0f, 1.0f};
    sd.other_p2 = {0.0f, 3.0f, 1.0f};
    c = GERGER(cx, 1);
    EXPECT_EQ(c.flag, 1);
    EXPECT_EQ(c.count, 4);
}

void build_random_model(uint32_t seed, int atoms, float extent) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-extent, extent), rad(0.15f, 0.6f), unit(0.0f, 1.0f);
    for (int i = 1; i <= atoms; ++i) {
        const float u = unit(rng), r = rad(rng), z = pos(rng), y = pos(rng), x = pos(rng);
        put_atom(i, x, y, z, r, u < 0.05f ? 1 : 6);
    }
    for (int i = 1; i <= atoms; ++i) {
        for (int j = i + 1; j <= atoms; ++j) {
            const float dx = atom_table.x[i] - atom_table.x[j], dy = atom_table.y[i] - atom_table.y[j],
                        dz = atom_table.z[i] - atom_table.z[j];
            if (dx * dx + dy * dy + dz * dz >= 4.5f) continue;
            const float u = unit(rng);
            const int32_t k = put_bond(i, j, u < 0.1f ? 2.12f : 0.05f + 0.1f * unit(rng), u > 0.9f ? -1000 : 1000);
            if (u > 0.85f && u <= 0.9f) bond_table.bond_code[k] = -bond_table.bond_code[k];
        }
    }
    // Thin ends: a few tiny balls.
    for (int i = 7; i <= atoms; i += 23) atom_table.radius[i] = 0.005f;
}

TEST_F(StickOccluders, GridAndPlainScanGiveTheSameListsAndPoints) {
    struct Setting {
        uint32_t seed;
        int32_t perspective, hiding, atoms;
        float extent;
    };
    const Setting settings[] = {{21u, 1, 0, 160, 5.0f}, {22u, 10, 0, 160, 5.0f}, {23u, 0, 0, 160, 5.0f},
                                {24u, 1, 1, 160, 5.0f}, {25u, 1, 0, 700, 14.0f}};
    for (const Setting st : settings) {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        build_random_model(st.seed, st.atoms, st.extent);
        shaded_with_light();
        perspective(st.perspective);
        parameters.viewing_distance = 6.0f * st.extent;
        parameters.double_viewing_distance = 12.0f * st.extent;
        parameters.stick_hiding_mode = st.hiding;
        Recorder runs[2];
        for (int plain = 0; plain <= 1; ++plain) {
            renderer.use_plain_scan = plain;
            auto atoms_before = std::make_unique<AtomTable>(atom_table);
            draw();
            runs[plain] = rec_;
            EXPECT_EQ(std::memcmp(atoms_before.get(), &atom_table, sizeof(AtomTable)), 0);
        }
        ASSERT_FALSE(runs[0].samples.empty());
        // The light stage did something: shadow balls, shadow sticks and eye-ball entries.
        int shadow_balls = 0, shadow_sticks = 0, eye_balls = 0, front_sticks = 0;
        for (const auto& [key, snap] : runs[1].first) {
            shadow_balls += slot_count(snap, 2);
            shadow_sticks += slot_count(snap, 9);
            front_sticks += slot_count(snap, 5);
            eye_balls += key.second != 0 ? snap.codes[snap.codes.size() - 5] : 0;
        }
        EXPECT_GT(shadow_balls, 0) << st.seed;
        EXPECT_GT(shadow_sticks, 0) << st.seed;
        if (st.hiding == 0) {
            EXPECT_GT(front_sticks, 0) << st.seed;
        }
        if (st.perspective != 0) {
            EXPECT_GT(eye_balls, 0) << st.seed;
        }
        EXPECT_EQ(runs[0].first.size(), runs[1].first.size()) << st.seed;
        for (const auto& [key, snap] : runs[1].first) {
            const auto it = runs[0].first.find(key);
            ASSERT_NE(it, runs[0].first.end()) << "atom " << key.first << " bond " << key.second;
            EXPECT_TRUE(it->second == snap) << "seed " << st.seed << " atom " << key.first << " bond " << key.second
                                            << ": " << first_difference(it->second, snap);
        }
        EXPECT_TRUE(runs[0].samples == runs[1].samples) << "seed " << st.seed;
    }
}

// GITTRON_THREADS while it lives.
class ThreadCount {
public:
    explicit ThreadCount(const char* n) {
        if (const char* v = std::getenv("GITTRON_THREADS")) before_ = v, had_ = true;
        setenv("GITTRON_THREADS", n, 1);
    }
    ~ThreadCount() {
        if (had_) setenv("GITTRON_THREADS", before_.c_str(), 1);
        else unsetenv("GITTRON_THREADS");
    }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    std::string before_;
    bool had_ = false;
};

// What worker threads collect ahead for each stick (its frames, ball occluders of both
// passes, the bonds near it) equals the drawer's own collection of that stick, which the
// check runs beside it for every stick of the picture.
TEST_F(StickOccluders, SticksCollectedAheadEqualTheirOwnCollection) {
    const ThreadCount one("1");  // no workers: the check collects each atom's sticks itself
    struct Setting {
        uint32_t seed;
        int32_t perspective, hiding, atoms;
        float extent;
        bool shaded;
    };
    const Setting settings[] = {{31u, 0, 0, 600, 8.0f, true}, {32u, 1, 0, 600, 8.0f, true},
                                {33u, 10, 0, 600, 8.0f, true}, {34u, 1, 1, 600, 8.0f, true},
                                {35u, 0, 0, 600, 8.0f, false}};
    SticksAheadCheck& check = sticks_ahead_check();
    for (const Setting st : settings) {
        atom_table.atom_count = 0;
        bond_table.bond_count = 0;
        build_random_model(st.seed, st.atoms, st.extent);
        shaded_with_light();
        if (!st.shaded) parameters.shading_switch = 0;
        perspective(st.perspective);
        parameters.viewing_distance = 6.0f * st.extent;
        parameters.double_viewing_distance = 12.0f * st.extent;
        parameters.stick_hiding_mode = st.hiding;
        // The drawer alone, then taking the collection ahead: the same occluders and points.
        Recorder runs[2];
        SticksAheadCheck seen;
        for (int ahead = 0; ahead <= 1; ++ahead) {
            check = SticksAheadCheck{};
            check.on = ahead != 0;
            draw();
            runs[ahead] = rec_;
            seen = check;
        }
        check = SticksAheadCheck{};
        EXPECT_TRUE(runs[0].first == runs[1].first) << st.seed;
        EXPECT_TRUE(runs[0].samples == runs[1].samples) << st.seed;
        EXPECT_GT(seen.sticks, 300) << st.seed;
        // Every stick takes its view pass, a shaded picture also the light pass of each stick
        // of an atom that is no cell corner (a few in twenty).
        if (st.shaded) {
            EXPECT_GT(seen.taken, seen.sticks + seen.sticks * 4 / 5) << st.seed;
        } else {
            EXPECT_EQ(seen.taken, seen.sticks) << st.seed;
        }
        EXPECT_EQ(seen.differing, 0) << st.seed;
    }
}

TEST_F(StickOccluders, EscapeInAStickPutsTheWordsBack) {
    shaded_with_light();
    perspective(1);
    // A zigzag chain: every atom draws the stick to the next one.
    for (int i = 1; i <= 12; ++i)
        put_atom(i, -6.0f + static_cast<float>(i), (i % 2) * 1.2f, -3.0f + 0.5f * static_cast<float>(i), 0.35f);
    for (int i = 1; i < 12; ++i) put_bond(i, i + 1, 0.12f);
    const FixedArray<float, 9> rotation = view_block.rotation_matrix;
    const float angle = view_block.rotation_angle;
    auto atoms_before = std::make_unique<AtomTable>(atom_table);
    rec_ = Recorder{};
    rec_.escape_on_first_stick = true;
    GRAFEX(0, 1);
    EXPECT_NE(picture_report.saved_status, 0);
    EXPECT_EQ(gittron::pass_context().ball.light_pass, 0);
    EXPECT_EQ(gittron::pass_context().ball.drawing_bond, 0);
    EXPECT_EQ(view_block.rotation_angle, angle);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(view_block.rotation_matrix[i], rotation[i]);
    EXPECT_EQ(std::memcmp(atoms_before.get(), &atom_table, sizeof(AtomTable)), 0);
}

TEST(StickFraction, EqualsFmodBitForBit) {
    // The working radius is the fraction of |bond radius|; it must be fmod's, bit for bit,
    // across the binades, at the integers, at 2^23 and beyond, and for zeros and infinities.
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.2f, 1.2f, -3.35f, 1000.15f, 8388607.5f, 8388608.0f,
                                 8388609.0f, 1.0e30f, -1.0e30f, 1.0e-40f, INFINITY, -INFINITY,
                                 std::nextafter(1.0f, 0.0f), std::nextafter(8388608.0f, 0.0f)};
    std::mt19937 random(7);
    for (int e = -30; e <= 30; ++e) {
        std::uniform_real_distribution<float> in_binade(std::ldexp(1.0f, e), std::ldexp(1.0f, e + 1));
        for (int i = 0; i < 200; ++i) values.push_back(in_binade(random) * (i % 2 == 0 ? 1.0f : -1.0f));
    }
    for (const float r : values) {
        const float got = stick_fraction(r), want = std::fmod(std::fabs(r), 1.0f);
        EXPECT_EQ(0, std::memcmp(&got, &want, sizeof got)) << r << ": " << got << " against " << want;
    }
}

}  // namespace
}  // namespace gittron
