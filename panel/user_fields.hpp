// User fields of the control panel: each holds a command line and a two-character label,
// and a click on it runs the line. The user-field command (Z M with 5 and up) defines one.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

// Field j is defined by number j + 4 and painted in row j + 4, below the status row: 24
// fields fill rows 5 to 28.
inline constexpr int kUserFields = 24;
inline constexpr int32_t kFirstUserFieldNumber = 5;
inline constexpr int32_t kLastUserFieldNumber = kFirstUserFieldNumber + kUserFields - 1;
inline constexpr int kUserFieldTextWidth = 80;

struct UserField {
    FixedText<kUserFieldTextWidth> text;  // the command line to run
    FixedText<2> label;
    int32_t defined = 0;
    int32_t colour = 0;                   // main colour (the field number when 0)
    int32_t lightness = 0;                // colour step of the field's shade
};

struct UserFieldBlock {
    FixedArray<UserField, kUserFields> fields{};
    int32_t remembered_number = 0;        // the field number given last
    int32_t remembered_colour = 1;
    int32_t remembered_step = 0;
};
extern UserFieldBlock user_fields;

// Defines user field k - 4 from the command's integer arguments 2 and 3 (colour and
// lightness) and the text the user gives: a label in quote characters may come first,
// else the label is the first letters of the first two words. k below 5 does nothing.
void SFICON(int32_t k);

// Row of the panel that shows field j (1-24).
inline constexpr int32_t user_field_row(int32_t j) { return j + 4; }
// The field under a click in row r (0 when the row holds none).
inline constexpr int32_t user_field_of_row(int32_t r) {
    return r >= user_field_row(1) && r <= user_field_row(kUserFields) ? r - 4 : 0;
}

// The shade of a user field: its colour step over the step count (0.5 for step 0 and
// whenever the result is below 0.001).
float user_field_shade(const UserField& f, int32_t colour_steps);

}  // namespace gittron
