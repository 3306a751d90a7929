// Actions of the rotation mode: every key and rotation-panel click becomes one action code
// in the status word, and ARRDEC acts on it.
#pragma once

#include <cstdint>

namespace gittron {

// Acts on the action code in the status word; while nothing moves it waits for the next
// key or click. Returns with the status word the rotation loop reacts to.
void ARRDEC();
// k = 0 polls the pointer on the rotation panel (1 at the start of the loop), k < 0 does
// not poll. The status word becomes the action code of a click, or 0.
void CURCHK(int k);
// Repaints the rotation panel.
void CHRMEN(int k);

// Without a display: no key, click or button release can come any more (a run that only
// a key could end then stops).
bool rotation_input_ended();

// Action code of a left press at half column c of row r of the rotation panel (0 none);
// code 1 for the leave fields.
int32_t rotation_field_code(int32_t row, int32_t half_column);

}  // namespace gittron
