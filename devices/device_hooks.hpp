// Puts the text area and screen device routines into the hooks of the lower layers
// (shell/hooks.hpp).
#pragma once

namespace gittron {

void install_device_hooks();

}  // namespace gittron
