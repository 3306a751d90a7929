// The parameter page of an item: up to six numeric slots (a value with its limits, step and
// stepping rule) and up to three choice columns. SURFPR sets the page up; the painter steps
// the values and the input loop writes them behind the command.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kSlots = 6;
inline constexpr int kChoiceRows = 10;

struct ParameterSlot {
    int32_t integer_value = 0;   // shown when the kind's units digit is 0
    float real_value = 0.0f;
    int32_t kind = 0;            // units: decimals shown; tens: stepping rule
    float min = 0.0f, max = 10000.0f, step = 1.0f;
    int32_t fast_factor = 10;    // multiple of the step of the fast arrows
};

struct ChoiceColumn {
    int32_t count = 0;           // 0 none, 1-10 rows, -1 a label only
    FixedArray<int32_t, kChoiceRows> codes{};
    FixedArray<FixedText<15>, kChoiceRows> texts{};
};

struct ParameterPage {
    FixedArray<ParameterSlot, kSlots> slots{};
    FixedArray<ChoiceColumn, 3> columns{};
    FixedArray<int32_t, 2> letters{};   // the item's command letters, character-table codes
    FixedArray<FixedText<6>, kSlots> texts{};  // the value texts last written
};

extern ParameterPage parameter_page;

// k = 0: the item was just chosen (defaults for every slot and column, then the command's
// page); other k refresh the page. Pages of single commands are not catalogued yet: every
// item gets the common defaults.
void SURFPR(int k);

// Applies slot action code `code` (s = |code| mod 10: -s down, s up, -10 - s and 10 + s the fast
// arrows, 100 + s only redraws) to slot s. `slot1` is the value of slot 1 (some stepping rules
// read it).
void step_slot(int32_t code);

// The 6-column text of slot s as it is shown and written into the line.
FixedText<6> slot_text(int32_t s);

// Where slot s of a page of n slots stands: grid row (2 or 3) and its first quarter column
// (15, 29 or 43); false when the page has no such slot.
bool slot_position(int32_t n, int32_t s, int32_t& row, int32_t& start);
// The slot and action of a click at quarter column q of grid row r on a page of n slots
// (0 when the click is on no slot).
int32_t slot_action(int32_t n, int32_t r, int32_t q);

// Appends the values of the page's slots to the line behind the command part; len not
// negative also echoes the line.
void SFPRWR(int32_t len);

}  // namespace gittron
