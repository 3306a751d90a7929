/*
 * Provides the single shared slot block that the header declares extern.
 */
#include "common/shift_slots.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(ShiftSlots, shift_slots);

}  // namespace gittron
