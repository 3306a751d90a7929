/*
 * RANSTT only stores its argument as the depth cue block's random seed; BROADV does nothing.
 */
#include "devices/render_stand_ins.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(DepthCueWords, depth_cue);
GITTRON_BLOCK(PanelLightWords, panel_light);

void BROADV(int) {}
void RANSTT(int n) { depth_cue.random_seed = n; }

}  // namespace gittron
