// Sticks that pass the current ball: in front of it in the view stage (occluder outlines
// and end ellipses; a section stick clipped where its axis crosses the ball's sphere), or
// casting a shadow on it in the light stage (shadow sticks and their end ellipses). One
// step of the stick entries of a ball (KUBIN), which also sets up what the bonds share.
#pragma once

#include <cstdint>

namespace gittron {

struct DrawingContext;

// What every bond visited for one ball shares.
struct BallStickPass {
    int mode = 0;
    int32_t atom = 0;
    int32_t element = 0;            // element code of the atom (negative: hidden)
    bool light = false;             // light stage: sticks that cast shadows on the ball
    bool perspective = false;
    float viewing_distance = 0.0f;
    float eps = 0.0f;               // least extent of a stick in x and z (line width / 100)
    bool ring = false;              // label pass with the ring: sticks block label directions
    float margin = 0.0f;            // hiding margin, or the label's halo in a label pass
    float box = 0.0f;               // margin + ball radius: half side of the ball's box
    int32_t units = 0;              // units digit of the model code
};

// One visited bond: its far end F (smaller depth) and near end E, style and stick radii.
struct VisitedStick {
    int32_t bond = 0;
    int32_t far_atom = 0, near_atom = 0;
    int32_t style = 0;
    float plain_radius = 0.0f;      // fraction of |bond radius|
    float radius = 0.0f;            // with perspective and line width applied
};

// Centre and radius of the ball in the frame of the stage.
struct BallCentre {
    float x = 0.0f, y = 0.0f, z = 0.0f, r = 0.0f;
};

// True when enter_passing_stick surely enters nothing for a stick that is not the ball's own
// (it lies behind the ball, outside its box, or misses it): a test of the geometry alone,
// which threads may make ahead of the drawer. False for the ball's own sticks.
bool passing_stick_misses(const BallCentre& ball, const BallStickPass& p, const VisitedStick& v,
                          float shadow_depth_limit);

// True when the ball takes passing sticks at all: a shown ball outside a nested picture, in
// the view stage only when sticks hide.
bool passing_sticks_enter(DrawingContext& cx, const BallStickPass& p);

// Enters a stick that is not the atom's own stick of the view stage, when it passes in
// front of the ball (the renderer's current ball) or (light stage) casts a shadow on it;
// only for a pass whose ball takes passing sticks.
void enter_passing_stick(DrawingContext& cx, const BallStickPass& p, const BallCentre& ball, const VisitedStick& v);

}  // namespace gittron
