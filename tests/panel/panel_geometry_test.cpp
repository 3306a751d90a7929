// The panel's geometry: picture edges, width classes and the cursor exit field for three
// window widths, and boxes and clicks that agree on every field.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "panel/panel_geometry.hpp"

namespace gittron {
namespace {

constexpr float kScreenUnits = 36.557144f;

TEST(PanelGeometry, WidthClassesPictureEdgesAndCursorExitField) {
    struct Case {
        int32_t width, height;
        int32_t width_class, row_pixels, column_pixels, picture_bottom, picture_left;
        float line_width, shadow_y;
        PixelBox exit;
        int32_t text_first_column, text_rows;
    };
    const Case cases[] = {
        {1216, 840, 0, 30, 64, 715, 180, 2.0f, 2.0f, {130, 191, 720, 747}, 23, 8},
        {1199, 840, 1, 30, 63, 715, 176, 2.0f, 1.0f, {128, 188, 720, 747}, 23, 8},
        {899, 600, 2, 21, 47, 511, 132, 1.0f, 1.0f, {95, 140, 516, 535}, 17, 6},
    };
    for (const Case& c : cases) {
        const PanelGeometry g = panel_geometry(0, c.width - 1, 0, c.height - 1, kScreenUnits, 19);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(g.width_class, c.width_class);
        EXPECT_EQ(g.row_pixels, c.row_pixels);
        EXPECT_EQ(g.column_pixels, c.column_pixels);
        EXPECT_EQ(g.picture_bottom, c.picture_bottom);
        EXPECT_EQ(g.picture_bottom % 4, 3);
        EXPECT_EQ(g.picture_left, c.picture_left);
        EXPECT_EQ(g.picture_left % 4, 0);
        EXPECT_EQ(g.user_field_limit, c.picture_left - 3);
        EXPECT_FLOAT_EQ(g.line_width, c.line_width);
        EXPECT_FLOAT_EQ(g.label_shadow_x, c.line_width);
        EXPECT_FLOAT_EQ(g.label_shadow_y, c.shadow_y);
        EXPECT_FLOAT_EQ(g.margin, c.line_width / kScreenUnits);
        EXPECT_EQ(g.cursor_exit.left, c.exit.left);
        EXPECT_EQ(g.cursor_exit.right, c.exit.right);
        EXPECT_EQ(g.cursor_exit.bottom, c.exit.bottom);
        EXPECT_EQ(g.cursor_exit.top, c.exit.top);
        EXPECT_EQ(g.text_first_column, c.text_first_column);
        EXPECT_EQ(g.text_rows, c.text_rows);
        // The exit field lies in row 4, third column, as a click sees it.
        for (const auto& [x, y] : {std::pair{c.exit.left, c.exit.bottom}, std::pair{c.exit.right, c.exit.top}}) {
            const PanelClick k = g.hit(x, y);
            EXPECT_EQ(k.row, 4);
            EXPECT_TRUE(k.half == 5 || k.half == 6);
        }
    }
}

TEST(PanelGeometry, EveryPaintedBoxIsHitAsItsOwnFieldEdgeToEdge) {
    for (const auto& [w, h, n] : {std::tuple{1216, 840, 19}, std::tuple{899, 600, 19}, std::tuple{1000, 701, 16}}) {
        const PanelGeometry g = panel_geometry(0, w - 1, 0, h - 1, kScreenUnits, n);
        for (int row = 1; row <= kPanelRows; ++row)
            for (int half = 1; half <= 2 * n; ++half) {
                const PixelBox b = g.box(row, half, half);
                for (const auto& [x, y] : {std::pair{b.left, b.bottom}, std::pair{b.right, b.top}}) {
                    const PanelClick k = g.hit(x, y);
                    ASSERT_EQ(k.row, row) << w << " " << x << "," << y;
                    ASSERT_EQ(k.half, half) << w << " " << x << "," << y;
                }
                // Neighbouring boxes touch without a gap.
                if (half < 2 * n) {
                    EXPECT_EQ(g.box(row, half + 1, half + 1).left, b.right + 1);
                }
                if (row < kPanelRows) {
                    EXPECT_EQ(g.box(row + 1, half, half).top, b.bottom - 1);
                }
            }
    }
}

TEST(PanelGeometry, ClickRowsStayWithinTheTwentyEightRows) {
    // 840 = 28 x 30: the bottom pixel row is row 28, the top one row 1.
    PanelGeometry g = panel_geometry(0, 1215, 0, 839, kScreenUnits, 19);
    EXPECT_EQ(g.hit(10, 0).row, 28);
    EXPECT_EQ(g.hit(10, 839).row, 1);
    EXPECT_EQ(g.hit(10, 810).row, 1);
    EXPECT_EQ(g.hit(10, 809).row, 2);
    // Pixels right of the last whole column belong to the last half and quarter.
    EXPECT_EQ(g.hit(1215, 500).half, 38);
    EXPECT_EQ(g.hit(1215, 500).quarter, 76);
    EXPECT_EQ(g.hit(0, 500).cell, 1);
    EXPECT_EQ(g.hit(26, 500).cell, 2);  // cells of 0.4 column width: 25.6 pixels
    // 850 leaves ten rows of pixels below the 28th row: they count as row 28.
    g = panel_geometry(0, 1215, 0, 849, kScreenUnits, 19);
    EXPECT_EQ(g.hit(10, 0).row, 28);
    EXPECT_EQ(g.hit(10, 9).row, 28);
    EXPECT_EQ(g.box(28, 1, 1).bottom, 0);
    // A window lower than 28 pixels: one pixel per row, no division by zero.
    g = panel_geometry(0, 199, 0, 19, kScreenUnits, 19);
    EXPECT_EQ(g.row_pixels, 1);
    EXPECT_EQ(g.hit(10, 19).row, 1);
    EXPECT_EQ(g.hit(10, 0).row, 20);
}

}  // namespace
}  // namespace gittron
