// Installs every hook of the lower layers (shell/hooks.hpp): the whole program's wiring.
// GITTRON() calls it first; so does anything else that runs the command reader in-process
// (test programs of app/ and e2e/, the command-line fuzz target).
#pragma once

namespace gittron {

void install_program_hooks();

}  // namespace gittron
