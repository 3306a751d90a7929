#include "panel/panel_geometry.hpp"

#include <algorithm>

namespace gittron {

namespace {

// Smallest integer not below a / b, for a >= 0, b > 0.
int64_t ceiling(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Pixels first..last of part k of a column split into `parts` (k counted from 1).
void part_span(int64_t column, int64_t parts, int64_t k, int32_t& first, int32_t& last) {
    first = static_cast<int32_t>(ceiling((k - 1) * column, parts));
    last = static_cast<int32_t>(ceiling(k * column, parts) - 1);
}

}  // namespace

PanelGeometry panel_geometry(int32_t x0, int32_t x1, int32_t y0, int32_t y1, float units_per_cm,
                             int32_t group_count) {
    PanelGeometry g;
    g.x0 = x0;
    g.y0 = y0;
    g.width = std::max(x1 - x0 + 1, 1);
    g.height = std::max(y1 - y0 + 1, 1);
    g.group_count = std::max(group_count, 1);
    g.width_class = g.width < 900 ? 2 : g.width < 1200 ? 1 : 0;
    g.row_pixels = std::max(g.height / kPanelRows, 1);
    g.column_pixels = std::max(g.width / g.group_count, 1);
    g.units_per_cm = units_per_cm;
    const float u = units_per_cm;
    g.row_height = static_cast<float>(g.row_pixels) / u;
    g.column_width = static_cast<float>(g.column_pixels) / u;
    // Line width and label shadows in pixels: thinner in the narrower classes.
    const int32_t line = g.width_class == 2 ? 1 : 2;
    g.line_width = static_cast<float>(line);
    g.label_shadow_x = static_cast<float>(line);
    g.label_shadow_y = g.width_class == 0 ? 2.0f : 1.0f;
    g.margin = g.line_width / u;
    g.text_size = static_cast<float>(g.width) / u * 0.89f / 35.0f;

    // The picture lies below the top four rows and right of the item column (two columns
    // wide), its edges on whole groups of four pixels.
    int32_t yb = y1 - 4 * g.row_pixels - 3;
    if (yb % 4 != 3) yb = 4 * (yb / 4) - 1;
    g.picture_bottom = yb;
    const int32_t xa =
        x1 - static_cast<int32_t>(static_cast<int64_t>(yb - y0 + 1) * g.width / g.height);
    const int32_t xb = 2 * g.column_pixels + (line == 2 ? 2 : 1);
    int32_t xl = std::max(xa, xb);
    if (xl % 4 != 0) xl = 4 * (xl / 4) + 4;
    g.picture_left = xl;
    g.user_field_limit = xl - 3;
    g.text_first_column = xl / 8 + 1;
    g.text_rows = (y1 - yb) / 16 + 1;

    // The cursor exit field: the third column of row 4, inside its left and top rims.
    g.cursor_exit = g.box(4, 5, 6);
    g.cursor_exit.left += line;
    g.cursor_exit.top -= line;
    return g;
}

PixelBox PanelGeometry::box(int32_t row, int32_t first_half, int32_t last_half) const {
    PixelBox b;
    int32_t unused = 0;
    part_span(column_pixels, 2, first_half, b.left, unused);
    part_span(column_pixels, 2, last_half, unused, b.right);
    b.left += x0;
    b.right += x0;
    b.top = y0 + height - 1 - (row - 1) * row_pixels;
    b.bottom = row == kPanelRows ? y0 : b.top - row_pixels + 1;
    return b;
}

PanelClick PanelGeometry::hit(int32_t x, int32_t y) const {
    const int64_t px = std::clamp<int64_t>(x - x0, 0, width - 1);
    const int64_t py = std::clamp<int64_t>(y - y0, 0, height - 1);
    const int64_t n = group_count;
    const int64_t usable = static_cast<int64_t>(column_pixels) * n;
    PanelClick c;
    c.row = static_cast<int32_t>(std::min<int64_t>((height - 1 - py) / row_pixels + 1, kPanelRows));
    c.half = static_cast<int32_t>(std::min<int64_t>(2 * n * px / usable + 1, 2 * n));
    c.quarter = static_cast<int32_t>(std::min<int64_t>(4 * n * px / usable + 1, 4 * n));
    c.cell = static_cast<int32_t>(std::min<int64_t>(5 * n * px / (2 * usable) + 1, 5 * n / 2 + 1));
    return c;
}

}  // namespace gittron
