// The status row (row 4 of the panel) and the user fields: the answer keys of a waiting
// prompt, the "Save" / "Print" field, the backspace field, and the phase and progress bar
// of a long operation; status value -99 shows the user fields in rows 5-28. Described as
// a list of fields for the painter, like the rotation panel.
#pragma once

#include <cstdint>
#include <vector>

#include "common/fixed_text.hpp"
#include "panel/rotation_panel.hpp"

namespace gittron {

// What the status row reads besides the status value.
struct StatusRowWords {
    int32_t saved_device = 1;        // device number kept while the panel paints
    bool wildcard_set = false;       // the wildcard file name is not "*"
    bool equals_offered = false;     // the command's "=" answer is offered
    float progress = 0.0f;           // done / total of a long operation
    FixedText<13> answer_labels{"?0-<+=>99n*"};
    float columns = 19.0f;           // column widths up to the window's right edge
    float user_field_limit = 0.0f;   // column widths up to the user-field limit
    float column_pixels = 64.0f;     // pixels of a column width (narrow user fields)
};

// The fields of the status row for `status` (status -99: the user fields). A phase code
// (30 and up) is reduced to its units digit with its sign, which is returned in `status`.
std::vector<PanelCell> status_row_cells(int32_t& status, StatusRowWords& w);

}  // namespace gittron
