/*
 * Gives the panel_light words declared in the header their storage.
 */
#include "devices/depth_cue_words.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(PanelLightWords, panel_light);

}  // namespace gittron
