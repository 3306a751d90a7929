/*
 * Turns lists of panel cells into pixels. The rotation and status painters collect the current
 * state, get a cell list built from it and pass it to paint_cells, which draws each cell with the
 * field routines. Those take box, colour and shade from panel_block, so these are set before every
 * cell, and the last cell's values stay there afterwards.
 */
#include "panel/panel_cells_paint.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/device_table.hpp"
#include "common/panel_state.hpp"
#include "common/parameter_block.hpp"
#include "panel/display_parameters.hpp"
#include "panel/panel_block.hpp"
#include "panel/panel_fields.hpp"
#include "panel/panel_painter.hpp"
#include "panel/rotation_words.hpp"
#include "panel/status_row.hpp"

namespace gittron {

namespace {

RotationPanelWords rotation_panel_words() {
    const RotationWords& r = rotation_words;
    const ParameterBlock& p = parameters;
    RotationPanelWords w;
    w.motion_mode = r.motion_mode % 10;
    w.display_state = display_state();
    w.sequence_variant = r.sequence_variant;
    w.quick_view_state = r.quick_view_state;
    w.disc_mode = r.disc_mode;
    w.continuous_mode = r.continuous_mode;
    w.model_code = p.model_code;
    w.cell_display_mode = p.cell_display_mode;
    w.stereo_flag = p.stereo_code;
    return w;
}

// The value row of group g as the display parameters show it now.
RotationGroupValue rotation_group_value(int32_t g) {
    RotationGroupValue v;
    float out = 0.0f;
    ANIPAR(g, out);
    v.fraction = out;
    // The text is read from the shared rotation_words before ANIPAR runs again for -g, whose
    // result serves only as a flag.
    v.text = rotation_words.value_text;
    ANIPAR(-g, out);
    v.inactive = out < -0.5f;
    return v;
}

// Cell sides count in column widths. With x0 0, 50-pixel columns and a 2-pixel line, a cell from 2
// to 4 spans pixels 102 to 199. No margin is left at the window's left edge or above row 1.
PixelBox cell_box(const PanelCell& c) {
    const PanelGeometry& g = panel_block.geometry;
    const PixelBox top = g.box(std::clamp(c.first_row, 1, kPanelRows), 1, 1);
    const PixelBox bottom = g.box(std::clamp(c.last_row, 1, kPanelRows), 1, 1);
    const int32_t m = std::max(1, static_cast<int32_t>(g.line_width));
    PixelBox b;
    b.top = top.top - (c.first_row > 1 ? m : 0);
    b.bottom = bottom.bottom;
    b.left = g.x0 + static_cast<int32_t>(std::lround(c.left * static_cast<float>(g.column_pixels)));
    b.right = g.x0 + static_cast<int32_t>(std::lround(c.right * static_cast<float>(g.column_pixels))) - 1;
    if (b.left > g.x0) b.left += m;
    return b;
}

}  // namespace

void paint_cells(const std::vector<PanelCell>& cells) {
    PanelBlock& p = panel_block;
    for (const PanelCell& c : cells) {
        const PixelBox box = cell_box(c);
        if (box.right < box.left || box.top < box.bottom) continue;
        p.box = box;
        p.colour = c.colour;
        p.shade = c.shade;
        if (c.body) {
            FIELD(1, c.body_style);
            FIELD(2, 0);
        }
        // The bar is a plain body over the left part, limited to the full width: box 100 to 199
        // with fill 0.25 ends at 124. The whole box is put back because the label is placed from
        // it.
        if (c.fill > 0.0f) {
            p.box.right = box.left + static_cast<int32_t>(static_cast<float>(box.right - box.left) * std::min(c.fill, 1.0f));
            p.shade = 0.66f;
            if (p.box.right > p.box.left) FIELD(1, 0);
            p.box = box;
        }
        if (!c.label.blank()) {
            const int32_t turn = parameters.label_word_2;
            parameters.label_word_2 = c.label_turn;
            p.highlight = c.highlight;
            field_label(c.label.view(), 3, c.label_style);
            p.highlight = 0;
            parameters.label_word_2 = turn;
        }
    }
}

void paint_rotation_panel() {
    paint_cells(rotation_panel_cells(panel_state.status_value, rotation_panel_words(), rotation_group_value));
}

void clear_rotation_panel() {
    const PanelGeometry& g = panel_block.geometry;
    PixelBox area = cell_box(rotation_panel_area());
    // Takes back the margin cell_box leaves on the left, so that strip is cleared too.
    area.left -= std::max(1, static_cast<int32_t>(g.line_width));
    // Down to the picture: the labels of its last row reach below their fields.
    area.bottom = std::min(area.bottom, g.picture_bottom + 1);
    fill_background(area);
}

bool paint_status_cells() {
    const int32_t v = panel_state.status_value;
    // The size decides, so -40 is painted here just as 40 is.
    if (v != -99 && std::abs(v) < 30) return false;
    StatusRowWords w = status_row_words();
    int32_t status = v;
    paint_cells(status_row_cells(status, w));
    if (v != -99) panel_state.status_value = status;
    return true;
}

}  // namespace gittron
