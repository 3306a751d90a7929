// Installs the structure layer's routines that sibling layers call through shell/hooks.hpp.
#pragma once

namespace gittron {

void install_structure_hooks();

}  // namespace gittron
