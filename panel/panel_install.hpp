// Installs the control panel's routines into the hooks of the lower layers: the status
// entry, the input method, the picture background and the resize handling.
#pragma once

namespace gittron {

void install_panel_hooks();

}  // namespace gittron
