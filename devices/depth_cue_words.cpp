#include "devices/depth_cue_words.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(DepthCueWords, depth_cue);
GITTRON_BLOCK(PanelLightWords, panel_light);

void RANSTT(int n) { depth_cue.random_seed = n; }

}  // namespace gittron
