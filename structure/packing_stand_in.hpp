// STAND-IN for the packing routines, which are not built yet: CELLS packs the data set's
// atoms into the box of the card values. The packing issue replaces this file.
#pragma once

#include <cstdint>

namespace gittron {

// Packs atoms one by one (argument 0) or molecules as wholes; the stand-in adds nothing.
void CELLS(int32_t& packing_argument);

}  // namespace gittron
