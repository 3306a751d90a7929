/*
 * Turns the state of the rotation panel into a list of cells to draw, each with its place, colour,
 * shade and label. The status passed to rotation_panel_cells() decides between the whole panel and
 * the few cells an action changes. Cells of the left block are worked out from the panel words
 * alone. The value rows of the right block are compared with the texts and marks remembered from
 * the last call, so that only changed ones are put out; a full build fills that memory again.
 */
#include "panel/rotation_panel.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(RotationPanelMemory, rotation_panel_memory);

namespace {

// Default labels by row and column. left_label() replaces those that depend on the state, so a
// change here shows only where it has no case of its own.
constexpr const char* kLabels[4][6] = {
    {"R", "f", ">", "+", "w", "B"},
    {"M", "<", " ", ">", "$", "U"},
    {"U", "-", "<", "s", "n", "V"},
    {"D_1_", "Q", "L", "S", "C", "C"},
};
constexpr const char* kGroupLabels[4] = {"scale", "viewd", "depth", "stepw"};
constexpr int32_t kGroupColours[4] = {1, 3, 4, 1};

// Left and right edge (column widths) of half column h.
float half_left(int h) { return static_cast<float>(h - 1) / 2.0f; }
float half_right(int h) { return static_cast<float>(h) / 2.0f; }

int32_t motion_colour(const RotationPanelWords& w) { return w.motion_mode == 1 ? 5 : (w.motion_mode == 2 ? 2 : 3); }

std::string left_label(int r, int c, const RotationPanelWords& w) {
    if (r == 1 && c <= 2) {
        static constexpr const char* kMotion[3][2] = {{"R", "f"}, {"F", "a"}, {"T", "f"}};
        // The clamp keeps an unexpected motion mode inside the table.
        return kMotion[std::clamp(w.motion_mode, 0, 2)][c - 1];
    }
    if (r == 2 && c == 1) return w.continuous_mode == 1 ? "A" : (w.continuous_mode == 2 ? "S" : "M");
    if (r == 1 && c == 6) return w.model_code % 10 == 0 ? "B" : "C";
    if (r == 2 && c == 3) return w.motion_mode == 1 ? "b" : " ";
    if (r == 3 && c == 4) return w.motion_mode == 1 ? "c" : "s";
    if (r == 3 && c == 5) return w.quick_view_state % 2 == 1 ? "1" : "n";
    if (r == 4 && c == 1) return w.disc_mode != 0 ? "D_2_" : "D_1_";
    return kLabels[r - 1][c - 1];
}

PanelCell left_cell(int r, int c, const RotationPanelWords& w) {
    PanelCell cell;
    cell.row = r;
    cell.column = c;
    cell.first_row = cell.last_row = r;
    // Columns 1 to 5 take half columns 9 to 13, that is 4.0 to 6.5 column widths. Column 6 stands
    // apart at 12.5 to 13.0, to the right of the value rows.
    const int h = c <= 5 ? 8 + c : 26;
    cell.left = half_left(h);
    cell.right = half_right(h);
    cell.label = left_label(r, c, w);
    if (c == 3 && (r == 1 || r == 3)) cell.label_turn = 10;
    cell.label_style = 99;
    // Body style: -6 for the disc cell, -2 for row 4, column 5 outside row 3 and column 6
    // below row 1.
    if (r == 4 && c == 1) cell.body_style = -6;
    else if (r == 4 || (c == 5 && r != 3) || (c == 6 && r > 1)) cell.body_style = -2;

    // Starts from the colour of the motion mode; the cases below overwrite it, and where several
    // match the last one wins. A negative shade means none has been chosen yet.
    int32_t colour = motion_colour(w);
    float shade = -1.0f;
    if (r == 1 && c == 1) colour = 4;
    if (r == 1 && c == 2) colour = 1;
    if (r == 2 && (c == 1 || c == 3)) colour = w.motion_mode == 2 ? 5 : (w.continuous_mode != 0 ? 2 : 4);
    if (r == 3 && c == 1) {
        colour = 1;
        shade = 0.8f;
    }
    if (r == 3 && c == 4) colour = 1;
    if (r == 3 && c == 5) colour = 4;
    if (r == 4 && c <= 5) {
        // Display states 0 to 4 belong to columns 1 to 5, so state 2 highlights column 3.
        const bool current = c == w.display_state + 1;
        colour = current ? 3 : 1;
        shade = current ? 0.35f : 0.25f;
    }
    if (c == 5 && r <= 2) {
        const bool current = r == w.sequence_variant;
        colour = current ? 3 : 1;
        shade = current ? 0.35f : 0.25f;
    }
    if (c == 6) {
        if (r == 1) colour = 4;
        if (r == 2 && w.cell_display_mode != 0) {
            colour = 3;
            shade = 0.33f;
        }
        if (r == 3 && w.stereo_flag != 0) {
            colour = 3;
            shade = 0.33f;
        }
        if (r == 4) colour = 2;
    }
    // Placed after the other cases so that the disc mode overrides their colours.
    if (w.disc_mode != 0) {
        if (r == 2 && c == 3) colour = 2;
        if (r == 3 && c == 4) colour = 3;
    }
    cell.colour = colour;
    // Without a shade of its own, a cell in the motion colour gets the stronger 0.67. Example: in
    // motion mode 0 the motion colour is 3, so row 3, column 4 changes from 0.5 to 0.67 when the
    // discs are switched on.
    cell.shade = shade >= 0.0f ? shade : (colour == motion_colour(w) ? 0.67f : 0.5f);
    return cell;
}

// Tells whether action a changes the cell at row r, column c. The grouped codes have to be tested
// before the last line, which reads the tens as the row and the units as the column: 23 is row 2,
// column 3, but 21 redraws three cells.
bool wanted_left(int32_t a, int r, int c) {
    if (a == 11) return r <= 3 && c <= 4 && !(r == 3 && c == 1);
    if (a == 12 || a == 34) return c == 1 && (r == 2 || r == 3);
    if (a == 15) return c == 5 && r <= 2;
    if (a == 21) return r == 2 && c <= 3;
    // Row 4 holds the disc switch: the two cells coloured by the disc mode go with it.
    if (a / 10 == 4) return (r == 4 && c <= 5) || (r == 2 && c == 3) || (r == 3 && c == 4);
    if (a == 155) return r == 3 && c == 5;
    return a / 10 == r && a % 10 == c;
}

// The right-block row of group g.
void right_row(int g, bool full, RotationValueSource values, std::vector<PanelCell>& out) {
    RotationPanelMemory& m = rotation_panel_memory;
    const RotationGroupValue v = values(g);
    auto base = [g](int column, float left, float right) {
        PanelCell c;
        c.row = g;
        c.column = 10 + column;
        c.first_row = c.last_row = g;
        c.left = left;
        c.right = right;
        return c;
    };
    // The memory is indexed by the group number itself, the label and colour tables by group minus
    // one.
    const bool text_changed = full || !(v.text == m.value_texts[g]);
    const int32_t activity = v.inactive ? 1 : 0;
    const bool activity_changed = full || activity != m.activity[g];
    PanelCell label = base(1, 6.85f, half_left(17));
    label.body = false;
    label.label = kGroupLabels[g - 1];
    label.label_style = 2;
    // The name and the two arrows do not change, so only a full build puts them out.
    if (full) out.push_back(label);
    for (const auto& [column, h, text] : {std::tuple{2, 17, "<"}, std::tuple{4, 21, ">"}}) {
        PanelCell b = base(column, half_left(h), half_right(h));
        b.colour = kGroupColours[g - 1];
        b.shade = 0.67f;
        b.label = text;
        if (full) out.push_back(b);
    }
    // Slider and value are renewed together, and the text alone decides: a new fraction with the
    // same text draws nothing.
    if (text_changed) {
        PanelCell slider = base(3, half_left(18), half_right(20));
        slider.colour = kGroupColours[g - 1];
        slider.shade = 0.33f;
        slider.fill = std::clamp(v.fraction, 0.0f, 1.0f);
        out.push_back(slider);
        PanelCell value = base(5, half_left(22), half_right(23));
        value.colour = 2;
        value.shade = 0.8f;
        // The text is padded to five characters, so 2.5 becomes @2.5  @@ and covers a longer old
        // value. Texts must not exceed five characters, or the padding count turns negative.
        value.label = "@" + v.text.str() + std::string(5 - v.text.length(), ' ') + "@@";
        value.highlight = 1;
        out.push_back(value);
        // Stored only when the cells are put out, so the memory matches what was last handed over
        // for drawing.
        m.value_texts[g] = v.text;
    }
    if (activity_changed) {
        PanelCell a = base(6, half_left(24), half_right(24));
        // The blank label takes away an earlier star.
        a.label = v.inactive ? "*" : " ";
        out.push_back(a);
        m.activity[g] = activity;
    }
}

}  // namespace

PanelCell rotation_panel_area() {
    PanelCell back;
    back.first_row = 1;
    back.last_row = 4;
    back.left = 3.75f;
    back.right = 3.75f + 9.5f;
    back.colour = 5;
    return back;
}

// The sign of the status is ignored. Cells are listed from back to front and should be drawn in
// that order.
std::vector<PanelCell> rotation_panel_cells(int32_t status, const RotationPanelWords& w, RotationValueSource values) {
    const int32_t a = std::abs(status);
    std::vector<PanelCell> out;
    if (a >= 101 && a <= 149) {
        // A switch shows in the group's column-6 cell; every other operation in its row.
        const int g = a / 10 - 10;
        if (g >= 1 && g <= 4) {
            if (a % 10 == 5) out.push_back(left_cell(g, 6, w));
            else right_row(g, false, values, out);
        }
        return out;
    }
    // Codes 0 to 10, and those above 149 other than 155, build the whole panel.
    const bool partial = a == 11 || (a >= 12 && a <= 99) || a == 155;
    if (!partial) {
        PanelCell back = rotation_panel_area();
        out.push_back(back);
        // The inner area is inset by 0.125 column widths on both sides, which leaves the first one
        // visible as a border.
        back.left = 3.875f;
        back.right = 3.875f + 9.25f;
        back.colour = 2;
        back.shade = 0.8f;
        out.push_back(back);
    }
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 6; ++c) {
            if (!partial || wanted_left(a, r, c)) out.push_back(left_cell(r, c, w));
        }
    }
    if (!partial) {
        for (int g = 1; g <= 4; ++g) right_row(g, true, values, out);
    }
    return out;
}

}  // namespace gittron
