/*
 * Sets the random-dot seed, marking it written so later reads don't count as carried.
 */
#include "devices/colour_state.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(ColourState, colour_state);

void RANSTT(ColourState& c, int n) {
    c.random_seed = n;
    c.wrote(kCarriedSeed);
}

}  // namespace gittron
