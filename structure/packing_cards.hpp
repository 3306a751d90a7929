// Handlers of the data-set cards that set up packing: the packing cards BOX and PACK, the
// face card FA, the range-extension card and the central-atom card. Each sees the card's
// items in the item list (the card word removed). The packing body they end in,
// packing_body() (declared with the card handlers), is defined here too; the automatic
// packing at the end of a data set runs it with no items.
#pragma once

#include "structure/card_handlers.hpp"
#include "structure/card_table.hpp"

namespace gittron {

// BOX (packing argument 0 unless the packing option is set) and PACK (argument 1).
CardResult run_packing_card(CardKind kind);
// FA: a face form by its letter (and a form distance), or h k l [d1 [d2]]; continuation
// is true for a further value group after ';'.
CardResult run_face_card(bool continuation);
// Range extension: widens the packing range by margins in Angstrom.
CardResult run_range_extension_card();
// Central atom: a sphere about the origin, a point or an atom of the data set.
CardResult run_central_atom_card();

}  // namespace gittron
