// Installs the renderer's routines that lower layers call through shell/hooks.hpp.
#pragma once

namespace gittron {

void install_render_hooks();

}  // namespace gittron
