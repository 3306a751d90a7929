/*
 * Forwards the hooks of the ball drawer and the picture driver unchanged, so callers need no stick
 * drawer headers.
 */
#include "render/stick/stick_hooks.hpp"

#include "render/stick/stick_drawing.hpp"
#include "render/stick/stick_entries.hpp"

namespace gittron {

void collect_stick_entries(DrawingContext& cx, int mode, int32_t atom) { KUBIN(cx, mode, atom); }

void draw_sticks_of_atom(DrawingContext& cx, int32_t atom) { STAEBE(cx, atom); }

}  // namespace gittron
