#include "render/stick/stick_hooks.hpp"

#include "render/stick/stick_drawing.hpp"
#include "render/stick/stick_entries.hpp"

namespace gittron {

void collect_stick_entries(int mode, int32_t atom) { KUBIN(mode, atom); }

void draw_sticks_of_atom(int32_t atom) { STAEBE(atom); }

}  // namespace gittron
