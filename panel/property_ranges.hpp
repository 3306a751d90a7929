// Ranges and averages of atom and bond properties for the parameter pages: the range of a
// property over the model gives an atom-property page its limits; while a selection is
// typed into a page, the average over the picked atoms and bonds previews its value.
#pragma once

#include <cstdint>

namespace gittron {

// k = 2: average over the selection typed into the page (pages of the atom attribute
// commands only) into the page's slots, every mark cleared afterwards; k = 3: nothing;
// any other k: the range over the model into the page memory (low above high when no
// atom or bond has the property).
void SFELPR(int32_t& k);

}  // namespace gittron
