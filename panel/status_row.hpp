// The status row (row 4 of the panel) and the user fields: the answer keys of a waiting
// prompt, the "Save" / "Print" field, the backspace field, and the phase and progress bar
// of a long operation; status value -99 shows the user fields in rows 5-28. Described as
// lists of fields for the painter, like the rotation panel; the input loop finds the answer
// key under a click in the same list, so that what is shown and what a click gives agree.
#pragma once

#include <cstdint>
#include <vector>

#include "common/fixed_text.hpp"
#include "panel/rotation_panel.hpp"

namespace gittron {

// What the status row reads besides the status value.
struct StatusRowWords {
    int32_t saved_device = 1;        // device number kept while the panel paints
    int32_t status_state = 0;        // 10 and more while a nested prompt waits
    bool wildcard_set = false;       // the wildcard file name is not "*"
    bool equals_offered = false;     // the command's remembered name waits for an '='
    float progress = 0.0f;           // done / total of a long operation
    FixedText<13> answer_labels{"?0-<+=>99n*"};
    int32_t halves = 38;             // half columns of the window
    float user_field_limit = 0.0f;   // column widths up to the user-field limit
    float column_pixels = 64.0f;     // pixels of a column width (narrow user fields)
};

// The words as the program's blocks hold them now (the device number as it stands: the
// painter puts in the one it keeps while it paints).
StatusRowWords status_row_words();

// A field of row 4 over half columns first_half..last_half.
struct StatusField {
    int32_t first_half = 0, last_half = 0;
    int32_t colour = 2;
    float shade = 0.8f;
    int32_t body_style = 0;
    int32_t frame_style = 0;         // -1: the frame of a blank stretch
    FixedText<5> label;
    int32_t label_style = -2;
    int32_t key = 0;                 // answer key number, 0 for the other fields
    bool replaces = true;            // a key whose label replaces the line (else it is added)
};

// The fields of row 4 for a status value below 30 in magnitude, in painting order: the
// blank stretch and the "Save" / "Print" field, the blank digit-row stretch and "<--", and
// the answer keys. A file-name prompt (value 2) offers 'n' and '*', the wildcard name '#'
// while one is set and '=' while the command's remembered name waits, each a column wide.
std::vector<StatusField> status_row_fields(int32_t status, const StatusRowWords& w);

// The answer key of `keys` over half column h, or none.
const StatusField* answer_key_at(const std::vector<StatusField>& keys, int32_t h);

// The fields of the phase display (status 30 and up, reduced to its units digit with its
// sign, which is returned in `status`) or of the user fields (status -99).
std::vector<PanelCell> status_row_cells(int32_t& status, StatusRowWords& w);

}  // namespace gittron
