// The rotation panel that replaces the top strip while the on-screen rotation runs: a left
// block of 4 x 6 command cells whose labels and colours follow the rotation words, and a
// right block of four parameter rows (label, arrows, slider, value, activity). The panel is
// described as a list of fields; the painter draws them, and the status value chooses how
// much of it a call repaints.
#pragma once

#include <cstdint>
#include <vector>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

// One field of the panel: rows first_row..last_row (1 the top row), from `left` to `right`
// column widths right of the window's left edge.
struct PanelCell {
    int32_t first_row = 1, last_row = 1;
    float left = 0.0f, right = 0.0f;
    int32_t colour = 1;
    float shade = 0.5f;
    bool body = true;               // a body and frame (false: only the label is drawn)
    int32_t body_style = 0;         // style of the body (negative: a dark divider)
    float fill = -1.0f;             // 0..1: a slider bar filled to this fraction
    FixedText<8> label;
    int32_t label_style = 99;       // 99 centred
    int32_t label_turn = 0;         // 10: the label turned a quarter
    int32_t highlight = 0;          // field highlight word of the label
    int32_t row = 0, column = 0;    // which cell of the panel this is (right block: 10 + group)
};

// The words the rotation panel shows.
struct RotationPanelWords {
    int32_t motion_mode = 0;        // 0 rotate, 1 fly, 2 translate
    int32_t display_state = 0;      // 0-4: the cell of row 4 shown current
    int32_t sequence_variant = 0;   // 0-2: the cell of column 5 shown current
    int32_t quick_view_state = 0;
    int32_t disc_mode = 0;
    int32_t continuous_mode = 0;    // 0, 1 or 2
    int32_t model_code = 0;
    int32_t cell_display_mode = 0;
    int32_t stereo_flag = 0;
};

// Value of parameter group g (1-4) for its row: slider fraction, value text, activity.
struct RotationGroupValue {
    float fraction = 0.0f;
    FixedText<5> text;
    bool inactive = false;
};
using RotationValueSource = RotationGroupValue (*)(int32_t g);

// What the last paint showed in the right block, so that a partial repaint draws only
// what changed.
struct RotationPanelMemory {
    FixedArray<FixedText<5>, 4> value_texts{};
    FixedArray<int32_t, 4> activity{{-1, -1, -1, -1}};
};
extern RotationPanelMemory rotation_panel_memory;

// The part of the strip the rotation panel covers (rows 1-4, the outer of its two
// background fields).
PanelCell rotation_panel_area();

// The fields to paint for status value `status` (|status| up to 10 and any value no rule
// names: everything; 11 the left block without row 4, columns 5-6 and row 3 cell 1;
// 12-99 the cell of row status div 10 and column status mod 10, with the ranges of 12, 15,
// 21, 34 and row 4 (with row 2 cell 3 and row 3 cell 4, which show the disc mode); 101-149 the right-block row of group status div 10 - 10, its column-6
// cell (left block) for operation 5; 155 row 3 cell 5).
std::vector<PanelCell> rotation_panel_cells(int32_t status, const RotationPanelWords& w, RotationValueSource values);

}  // namespace gittron
