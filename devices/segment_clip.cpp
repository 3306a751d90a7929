/*
 * Cuts the plot layer's current segment to the clip rectangle in place, so a clipped segment loses
 * its original ends. Slanted segments are cut in x first, then in y, along y = k * x + b.
 */
#include "common/panel_state.hpp"
#include "devices/segment_clip.hpp"

#include <algorithm>
#include <cmath>

#include "common/blocks.hpp"
#include "devices/pen_plot.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(ClipRectangle, clip_rectangle);

namespace {

// Limits the coordinate pair (start a, end b) to [lo, hi] in the direction from a to b:
// the start to the near limit, the end to the far one.
void limit_along(float& a, float& b, float lo, float hi) {
    // Needs a range that meets [lo, hi]: 5 to 6 against [0, 3] would turn into 5 to 3.
    if (b >= a) {
        a = std::max(a, lo);
        b = std::min(b, hi);
    } else {
        a = std::min(a, hi);
        b = std::max(b, lo);
    }
}

}  // namespace

void CLIPSL(int mode, int32_t& result) {
    result = 0;
    if (panel_state.panel_active < 0) return;
    const ClipRectangle& c = clip_rectangle;
    PlotLayer& p = plot_layer;
    if (mode == 0) {
        result = (p.y < c.low_y || p.y > c.high_y) ? 1 : 0;
        return;
    }
    float& x1 = p.previous_x;
    float& y1 = p.previous_y;
    float& x2 = p.x;
    float& y2 = p.y;
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float bottom = std::min(y1, y2), top = std::max(y1, y2);
    // The test is strict, so a segment touching an edge goes on and can return -1 with its ends
    // unchanged.
    if (left > c.low_x && right < c.high_x && bottom > c.low_y && top < c.high_y) return;
    constexpr float kMargin = 1.0e-6f;
    if (left - c.high_x > kMargin || right - c.low_x < -kMargin || bottom - c.high_y > kMargin ||
        top - c.low_y < -kMargin) {
        result = 1;
        return;
    }
    result = -1;
    const float dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) < 0.0001f) {
        limit_along(y1, y2, c.low_y, c.high_y);
        return;
    }
    if (std::fabs(dy) < 0.0001f) {
        limit_along(x1, x2, c.low_x, c.high_x);
        return;
    }
    // Rectangle 0 to 10 both ways, segment (-5, 0) to (15, 20): k = 1, b = 5; the x cut gives (0,
    // 5) to (10, 15), the y cut (0, 5) to (5, 10).
    const float k = dy / dx, b = y1 - k * x1;
    limit_along(x1, x2, c.low_x, c.high_x);
    y1 = k * x1 + b;
    y2 = k * x2 + b;
    // A slanted segment can pass a corner although its bounding box overlaps the rectangle; its
    // points are already altered by then.
    if (std::max(y1, y2) < c.low_y || std::min(y1, y2) > c.high_y) {
        result = 1;
        return;
    }
    limit_along(y1, y2, c.low_y, c.high_y);
    x1 = (y1 - b) / k;
    x2 = (y2 - b) / k;
}

}  // namespace gittron
