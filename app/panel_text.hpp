// The services the control panel takes from its sibling layers: its labels in the stroke
// font of the 2-D additions, and the formula's elements for the key grid.
#pragma once

namespace gittron {

void install_panel_services();

}  // namespace gittron
