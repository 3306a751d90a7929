#include "shell/unbuilt_services.hpp"

#include "common/blocks.hpp"

namespace gittron {

GITTRON_BLOCK(StandInParameterWords, stand_in_parameters);
GITTRON_BLOCK(StandInPanelWords, stand_in_panel);

}  // namespace gittron
