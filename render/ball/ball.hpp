// Ball of one atom: collects the occluders of the ball (and of its cast shadows) and
// draws it as outline, shaded ball or cup.
#pragma once

#include <cstdint>

namespace gittron {

struct BallWords;
struct DrawingContext;

// mode 0 draws the ball; modes 1..15 place and draw the atom's label of that kind.
void KUGEL(DrawingContext& cx, int mode, int32_t atom);

// The label passes: the label of kind `mode` of one atom.
void label_of_ball(DrawingContext& cx, int mode, int32_t atom);
// Outline copies, hatch spacing and half outline thickness of the atom's ball.
void set_outline_copies(DrawingContext& cx, int32_t atom);
// The current ball at the atom (centre, radius, perspective factor).
void set_up_label_ball(DrawingContext& cx, int32_t atom);
// The view-stage occluders of a label pass around the current ball (nested flag set when
// the ball lies inside another or the section plane misses it).
void collect_label_occluders(DrawingContext& cx, int mode, int32_t atom);

// Builds the ball grids of the view and light frames, with the light-frame radii, before the
// atom loop of a ball pass, so that its drawers only read them; the label passes build them
// as their first ball needs them.
void prepare_ball_grids();

// The occluder collection of one stage of KUGEL (exposed for the grid-versus-scan tests):
// light != 0 collects the shadow balls in the light frame.
void collect_ball_occluders(DrawingContext& cx, int32_t atom, int light);

}  // namespace gittron
