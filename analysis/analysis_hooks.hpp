// Puts the parameter changer and the bounds of its words into the hooks of the lower layers
// (shell/hooks.hpp).
#pragma once

namespace gittron {

void install_analysis_hooks();

}  // namespace gittron
