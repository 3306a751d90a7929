/*
 * Sets the shell's RENCUR hook to the renderer's own RENCUR.
 */
#include "render/picture/render_hooks.hpp"

#include "render/picture/model_slots.hpp"
#include "shell/hooks.hpp"

namespace gittron {

void install_render_hooks() { hooks.RENCUR = RENCUR; }

}  // namespace gittron
