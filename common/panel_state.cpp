/*
 * Gives panel_state, which its header declares extern, its GITTRON_BLOCK entry.
 */
#include "common/panel_state.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(PanelState, panel_state);

}  // namespace gittron
