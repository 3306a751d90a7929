// Pieces of FINDA shared between its files.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"

namespace gittron {

// Appends an atom to the found-atom list; past its 499 entries only the count goes on.
void append_found_atom(int32_t atom);
// Takes the set A and set B marks off every atom.
void remove_set_marks();
// FINDA 5 and 6: new bonds between set A and set B atoms by distance.
void distance_search();
// FINDA 7, 8, 9: toggles atoms, bonds, or both under the cursor.
void pick_with_cursor(int mode);

}  // namespace gittron
