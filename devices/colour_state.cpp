#include "devices/colour_state.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(ColourState, colour_state);

}  // namespace gittron
