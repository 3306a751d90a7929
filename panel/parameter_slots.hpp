// The numeric slots of an item's parameter page as the panel shows and steps them: where each
// slot stands, what a click on it does, the step of its arrows (with the stepping rules of
// digit-coded values) and the values written behind the command.
#pragma once

#include <cstdint>

#include "common/fixed_text.hpp"
#include "panel/parameter_page.hpp"

namespace gittron {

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
