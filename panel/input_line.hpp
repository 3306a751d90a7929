// Helpers of the panel's input line: the echo of the line being built (SURFWR) and the
// 6-column text of a slot value that the panel appends to a command (SURFNO).
#pragma once

#include <cstdint>

#include "common/fixed_text.hpp"

namespace gittron {

// What the last echo wrote: its length and the text row it stood on.
struct PanelEchoWords {
    int32_t previous_length = 0;
    int32_t previous_row = 0;
};
extern PanelEchoWords panel_echo;

// Echoes message-line columns up to n (trailing blanks cut); on the row of the previous
// echo the columns a longer previous echo covered are blanked first.
void SURFWR(int32_t n);

// The 6 columns of a slot value. kind's units digit is the number of decimals the slot
// allows (0: an integer slot, `integer_value` is written); a real value gets as many
// decimals as fit, counted after rounding, so that the text never needs a seventh column.
// With range markers the first column is left for the '>' of slot 1 or the '<' of slot 2.
FixedText<6> SURFNO(int32_t kind, int32_t integer_value, float real_value, bool range_markers, int32_t slot);

}  // namespace gittron
