// Parameter slots, the outline corner count, the row pre-test's walk and the wire model's
// depth order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/atom_table.hpp"
#include "common/blocks.hpp"
#include "common/bond_table.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "devices/pen_plot.hpp"
#include "render/ball/ball_surface.hpp"
#include "render/picture/ball_words.hpp"
#include "render/picture/drawing_context.hpp"
#include "render/picture/model_slots.hpp"
#include "render/picture/picture_driver.hpp"
#include "render/picture/picture_settings.hpp"
#include "render/picture/picture_setup.hpp"
#include "render/hiding/occluder_list.hpp"
#include "render/picture/renderer_state.hpp"
#include "render/depth_order/wire_model.hpp"

namespace gittron {
namespace {

std::vector<std::pair<int32_t, int32_t>> seen;  // atom, pen

void record(int32_t atom, float, float, int32_t pen) { seen.emplace_back(atom, pen); }

class RenderSlots : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all_blocks();
        seen.clear();
        point_observer = record;
    }
    void TearDown() override { point_observer = nullptr; }
};

TEST_F(RenderSlots, RadiusAndColourFormsRoundTrip) {
    atom_table.atom_count = 3;
    const float radii[] = {1.2345f, 1000.0f, 0.5f};
    const int32_t colours[] = {100005, -3012, 2999};
    for (int i = 1; i <= 3; ++i) {
        atom_table.element_code[i] = 6;
        atom_table.radius[i] = radii[i - 1];
        atom_table.colour_code[i] = colours[i - 1];
    }
    PARSAV(0, 0, 1);
    for (int i = 1; i <= 3; ++i) atom_table.radius[i] = 9.0f;
    PARSAV(1, 0, 1);
    EXPECT_FLOAT_EQ(atom_table.radius[1], 1.234f);
    EXPECT_FLOAT_EQ(atom_table.radius[2], 999.999f);
    EXPECT_FLOAT_EQ(atom_table.radius[3], 0.5f);
    PARSAV(0, 0, 0);
    for (int i = 1; i <= 3; ++i) atom_table.colour_code[i] = 7000;
    PARSAV(1, 0, 0);
    EXPECT_EQ(atom_table.colour_code[1], 100005);  // main colour 100 kept as 49
    EXPECT_EQ(atom_table.colour_code[2], 3012);  // the sign follows the current code
    EXPECT_NE(atom_table.colour_code[3], 2999);   // a shade of 890 or more does not survive
    // Slot 2 holds no items; the parameters come back, the radii stay.
    parameters.ball_line_width = 2.5f;
    PARSAV(0, 1, 1);
    parameters.ball_line_width = 1.0f;
    atom_table.radius[1] = 3.0f;
    PARSAV(1, 1, 1);
    EXPECT_FLOAT_EQ(parameters.ball_line_width, 2.5f);
    EXPECT_FLOAT_EQ(atom_table.radius[1], 3.0f);
    // Restore 5 keeps the line widths.
    parameters.ball_line_width = 4.0f;
    PARSAV(5, 1, -1);
    EXPECT_FLOAT_EQ(parameters.ball_line_width, 4.0f);
}

// A point read from the keyboard's cursor is already in the page cell; one read back from a
// recorded cursor line is a whole-window point, except the text placement's first cursor
// of a command file replayed at the first level, which reads no line.
TEST_F(RenderSlots, CellPointOfTheCursorFollowsWhereThePointCameFrom) {
    page_cells.cells_per_side = 2;
    page_cells.column = 1;
    device_table.area.width = 100;
    device_table.area.height = 80;
    struct C { int32_t unit, pick; bool mapped; };
    const C cases[] = {{control_block.keyboard_unit, 0, false}, {kBaseReplayUnit, 0, true}, {kBaseReplayUnit, 1, false},
                       {kBaseReplayUnit + 1, 1, true}, {kBaseReplayUnit + 1, -1, false}};
    for (const C& c : cases) {
        control_block.current_input_unit = c.unit;
        control_block.command_input_unit = kBaseReplayUnit;
        panel_state.text_pick_word = c.pick;
        device_table.cursor_device_x = 130;
        device_table.cursor_device_y = 30;
        RENCUR(0);
        const int32_t x0 = limit_min(device_table.entry[std::max(device_table.device_number, 1)].x_limit);
        EXPECT_EQ(device_table.cursor_device_x, c.mapped ? (130 - x0) * 2 - 100 + x0 : 130) << c.unit << " " << c.pick;
    }
}

TEST_F(RenderSlots, OutlineCornerCounts) {
    struct C { float circumference_steps; int32_t dash; int32_t points; };
    // 2 pi r / dot step = 8.9 gives 8 corners, 9.0 gives 9; a dash period of 4 turns 13 into 16.
    // Rounded up to whole dash periods, an outline has 200,000 corners at the most (a period
    // of 300,000 would give 300,000, and 2e9 periods of 2e9 corners more than an integer holds).
    const C cases[] = {{8.9f, 0, 9}, {9.05f, 0, 10}, {13.5f, 4, 17}, {13.5f, 300000, 200001},
                       {2.0e9f, 2000000000, 200001}};
    for (const C& c : cases) {
        reset_all_blocks();
        point_observer = record;  // the reset removed it with the renderer's other words
        atom_table.atom_count = 1;
        atom_table.radius[1] = 1.0f;
        const auto owned = std::make_unique<DrawingContext>();
        DrawingContext& cx = *owned;
        cx.ball.drawing_atom = 1;
        cx.ball.r = 1.0f;
        cx.ball.r2 = 1.0f;
        cx.ball.outline_copies = 1;
        parameters.dot_step = 6.2831853f / c.circumference_steps;
        parameters.dash_period = c.dash;
        parameters.dash_length = 100;
        begin_picture_settings();
        seen.clear();
        UMKKS(cx, 1);
        EXPECT_EQ(static_cast<int32_t>(seen.size()), c.points) << c.circumference_steps;
    }
}

TEST_F(RenderSlots, RowPreTestEndsAtAnyMagnification) {
    atom_table.atom_count = 2;
    atom_table.x[2] = 0.0f;
    atom_table.radius[2] = 0.5f;
    copy_model_for_picture();
    const auto owned = std::make_unique<DrawingContext>();
    DrawingContext& cx = *owned;
    cx.ball.r = 1.0f;
    cx.ball.r2 = 1.0f;
    parameters.window_x_lo = parameters.window_y_lo = -10.0f;
    parameters.window_x_hi = parameters.window_y_hi = 10.0f;
    BallWords& ball_words = cx.ball_words;
    ball_words.visible_row_low = -0.1f;
    ball_words.visible_row_high = 0.1f;
    parameters.picture_line_width = 1.0e-7f;  // a walk step below one unit
    begin_picture_settings();
    OccluderList& occluders = cx.occluders;
    occluders.count[1] = 1;
    occluders.ball_entry_flag = 1;
    occluders.ball_atom[1] = 2;
    occluders.ball_sphere_flag[1] = 1;
    occluders.ball_radius[1] = 0.5f;
    occluders.ball_r2[1] = -0.25f;
    int32_t result = -1;
    // Only a few rows, each walked in steps of at least one unit: the test ends.
    ball_words.visible_row_low = -0.0000002f;
    ball_words.visible_row_high = 0.0000002f;
    CHKVER(cx, result);
    EXPECT_EQ(result, 0);  // the row is visible beside the covering ball
    ball_words.visible_row_low = 1.0f;
    ball_words.visible_row_high = 0.0f;
    CHKVER(cx, result);
    EXPECT_EQ(result, 1);  // empty row range: nothing tested
}

TEST_F(RenderSlots, DepthOrderedWireDrawsEachBondWithItsFartherAtom) {
    // Atom 2 is farthest; bonds 1-2 and 2-3 come with it, bond 1-3 with the nearer of 1 and 3.
    atom_table.atom_count = 3;
    const float z[] = {1.0f, -2.0f, 1.0f};
    for (int i = 1; i <= 3; ++i) {
        atom_table.element_code[i] = 6;
        atom_table.label_code[i] = 0;  // a label code of 0 must not matter
        atom_table.colour_code[i] = 1000;
        atom_table.x[i] = static_cast<float>(i);
        atom_table.y[i] = static_cast<float>(i * i);
        atom_table.z[i] = z[i - 1];
        atom_table.radius[i] = 0.3f;
    }
    bond_table.bond_count = 3;
    bond_table.bond_code[1] = make_bond_code(1, 2);
    bond_table.bond_code[2] = make_bond_code(2, 3);
    bond_table.bond_code[3] = make_bond_code(1, 3);
    for (int b = 1; b <= 3; ++b) bond_table.style_code[b] = 1000;
    parameters.model_code = 30;
    parameters.picture_line_width = 0.01f;
    parameters.stick_line_width = 1.0f;
    copy_model_for_picture();
    WIRE(pass_context());
    // Three single strokes: one move and one draw each.
    ASSERT_EQ(seen.size(), 6u);
    for (size_t k = 0; k < seen.size(); k += 2) {
        EXPECT_EQ(seen[k].second, 0);
        EXPECT_EQ(seen[k + 1].second, 1);
    }
    EXPECT_EQ(atom_table.label_code[1], 0);
    EXPECT_EQ(bond_table.style_code[1], 1000);
}

TEST_F(RenderSlots, LabelPlacementWordCompleted) {
    struct C { int32_t word, model_code, result; };
    const C cases[] = {{0, 0, 15}, {0, 1, 25}, {-300, 0, -315}, {123, 0, 123}, {400, 11, 425}};
    for (const C& c : cases) {
        parameters.label_placement_word = c.word;
        parameters.model_code = c.model_code;
        DETJWO();
        EXPECT_EQ(parameters.label_placement_word, c.result) << c.word;
    }
}

}  // namespace
}  // namespace gittron
