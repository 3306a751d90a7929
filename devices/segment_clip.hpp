// Clipping of one segment of the plot layer to the clip rectangle: the segment runs from
// the previous point (previous x, previous y) to the current point (x, y) of the plot
// layer, in whatever units the caller draws in.
#pragma once

#include <cstdint>

namespace gittron {

struct ClipRectangle {
    float low_x = 0.0f, low_y = 0.0f, high_x = 0.0f, high_y = 0.0f;
};
extern ClipRectangle clip_rectangle;

// mode 0: result 1 when the current point's y lies outside the rectangle's y range, else 0.
// mode 1: result 0 inside (unchanged), 1 wholly outside, -1 clipped in place.
// Nothing is done (result 0) while the control panel's active flag is negative.
void CLIPSL(int mode, int32_t& result);

}  // namespace gittron
