// Hooks of the ball drawer and the picture driver into the stick drawer: the stick entries
// of a ball (KUBIN) and the sticks of one atom after its ball (STAEBE).
#pragma once

#include <cstdint>

namespace gittron {

struct DrawingContext;

void collect_stick_entries(DrawingContext& cx, int mode, int32_t atom);

// The sticks of one atom after its ball (the stick drawer's STAEBE).
void draw_sticks_of_atom(DrawingContext& cx, int32_t atom);

}  // namespace gittron
