// Geometry of the control panel in the graphics window: 28 rows, one column per command
// group, the picture area right of the item column and below the top four rows. One object,
// built from the window's pixel extents on every resize, gives both the boxes the painter
// fills and the field a click falls in, in whole pixels, so that the two always agree.
#pragma once

#include <cstdint>

namespace gittron {

inline constexpr int kPanelRows = 28;

// A rectangle of whole pixels, edges included; y counted upward from the window's bottom.
struct PixelBox {
    int32_t left = 0, right = 0, bottom = 0, top = 0;
    bool contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= bottom && y <= top; }
};

// Where a click lies: row from the top (1-28), half and quarter column (1 .. 2N, 1 .. 4N)
// and the cell of 0.4 column widths used by the control words of rows 2-3.
struct PanelClick {
    int32_t row = 0, half = 0, quarter = 0, cell = 0;
};

struct PanelGeometry {
    int32_t x0 = 0, y0 = 0;            // window's lower pixel corner
    int32_t width = 0, height = 0;     // panel width and height in pixels
    int32_t group_count = 0;
    int32_t width_class = 0;           // 0 from 1200 pixels, 1 from 900, 2 below
    int32_t row_pixels = 0;            // INT(H / 28), at least 1
    int32_t column_pixels = 0;         // INT(W / N), at least 1
    float units_per_cm = 1.0f;
    float row_height = 0.0f, column_width = 0.0f, margin = 0.0f;  // cm of the screen
    float text_size = 0.0f;            // both text-size words while painting, cm
    float line_width = 0.0f;           // line width and the two label-shadow words
    float label_shadow_x = 0.0f, label_shadow_y = 0.0f;
    int32_t picture_bottom = 0;        // top pixel row of the picture area (mod 4 = 3)
    int32_t picture_left = 0;          // left pixel edge of the picture area (a multiple of 4)
    int32_t user_field_limit = 0;      // picture_left - 3
    int32_t text_first_column = 0;     // text window of the parameter block
    int32_t text_rows = 0;
    PixelBox cursor_exit;              // third column of row 4: ends a cursor wait

    // Pixels of row r (1 the top row) and half columns h1..h2.
    PixelBox box(int32_t row, int32_t first_half, int32_t last_half) const;
    // The field under window pixel (x, y); rows below the 28th count as row 28.
    PanelClick hit(int32_t x, int32_t y) const;
};

// The geometry of a window with pixel extents x0..x1, y0..y1 on a screen of u pixels per cm
// and a menu of group_count groups (at least 1).
PanelGeometry panel_geometry(int32_t x0, int32_t x1, int32_t y0, int32_t y1, float units_per_cm,
                             int32_t group_count);

}  // namespace gittron
