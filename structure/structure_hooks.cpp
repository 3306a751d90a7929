/*
 * Stores FACBER in the hook table; until then that hook keeps its earlier value.
 */
#include "structure/structure_hooks.hpp"

#include "shell/hooks.hpp"
#include "structure/picture_scale.hpp"

namespace gittron {

void install_structure_hooks() { hooks.FACBER = FACBER; }

}  // namespace gittron
