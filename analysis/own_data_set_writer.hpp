// The program's own data set on the output data-set file: TITL, CELL, JVRS, GRUP and ATOM
// cards (LIST 1), then CONN, ZPAR and END (LIST 4). A negative code writes the older
// layout 92.
#pragma once

#include <cstdint>

namespace gittron {

// 0 when the model can be written in the layout, else the message that refuses it: 336
// when a bond touches an atom above 9,999 in layout 92 (its packed bond code would be
// ambiguous), -336 when a value does not fit its card field.
int32_t own_data_set_refusal(bool old_layout);

// The cards of LIST(±1) and LIST(±4); each writes nothing when the model does not fit.
void write_own_atom_cards(bool old_layout);
void write_own_bond_and_parameter_cards(bool old_layout);

}  // namespace gittron
