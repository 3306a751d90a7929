// Hooks of the ball drawer and the picture driver into the stick drawer: the stick entries
// of a ball (KUBIN) and the sticks of one atom after its ball (STAEBE).
#pragma once

#include <cstdint>

namespace gittron {

void collect_stick_entries(int mode, int32_t atom);

// The sticks of one atom after its ball (the stick drawer's STAEBE).
void draw_sticks_of_atom(int32_t atom);

}  // namespace gittron
