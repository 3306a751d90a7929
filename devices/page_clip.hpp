// Pen moves of the plot-file writers, clipped to the page: a segment that leaves the page
// is cut where it crosses the edge (never bent onto it), and a move off the page waits for
// the next draw that comes back. The pen as handed in and the last point given to the
// writer are kept in the plot-file state.
#pragma once

#include <cmath>
#include <cstdint>

#include "devices/plot_file_state.hpp"

namespace gittron {

// The page in device units; points on its edges are inside.
struct PageBox {
    int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// Device coordinate of a real, pinned to the int range (truncated toward zero).
inline int32_t device_int(float v) {
    // Device coordinates fit an int; anything beyond (or NaN) is pinned to keep the
    // conversion defined: below -2e9 and NaN to -2000000000, from 2e9 on to 2000000000.
    if (std::fabs(v) < 2.0e9f) return static_cast<int32_t>(v);
    return v > 0.0f ? 2000000000 : -2000000000;
}

// Clips the segment (x1, y1) - (x2, y2) to the box; false when nothing of it is inside.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, const PageBox& box);

// Nearest whole point of the box to (x, y) (rounded, then pinned to the edges).
void clipped_point(double x, double y, const PageBox& box, int32_t& px, int32_t& py);

// The part of a draw that leaves the page or comes back onto it, for clipped_pen_step.
template <class Emit>
[[gnu::noinline]] void clipped_pen_draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, PageBox box, Emit& emit) {
    PlotFileState& p = plot_file;
    auto inside = [&](int32_t px, int32_t py) {
        return px >= box.x_min && px <= box.x_max && py >= box.y_min && py <= box.y_max;
    };
    auto give = [&](bool d, int32_t px, int32_t py) {
        emit(d, px, py);
        p.clip_x = px;
        p.clip_y = py;
    };
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (!clip_segment(ax, ay, bx, by, box)) {
        p.move_pending = 1;
        return;
    }
    int32_t sx = 0, sy = 0, ex = 0, ey = 0;
    clipped_point(ax, ay, box, sx, sy);
    clipped_point(bx, by, box, ex, ey);
    if (p.move_pending != 0 || sx != p.clip_x || sy != p.clip_y) give(false, sx, sy);
    give(true, ex, ey);
    p.move_pending = inside(x2, y2) ? 0 : 1;
}

// One pen move (draw false) or draw (true) to (x2, y2), the point already truncated to
// device units by device_int: calls emit(draw, x, y) for the moves and draws that the part
// on the page needs, in page coordinates. Inline: the writers call it for every point, and
// nearly every point is a move or draw on the page.
template <class Emit>
[[gnu::always_inline]] inline void clipped_pen_step(bool draw, int32_t x2, int32_t y2, const PageBox& box, Emit&& emit) {
    PlotFileState& p = plot_file;
    auto inside = [&](int32_t px, int32_t py) {
        return px >= box.x_min && px <= box.x_max && py >= box.y_min && py <= box.y_max;
    };
    if (!draw) {
        p.true_x = x2;
        p.true_y = y2;
        p.move_pending = 1;
        if (inside(x2, y2)) {
            emit(false, x2, y2);
            p.clip_x = x2;
            p.clip_y = y2;
            p.move_pending = 0;
        }
        return;
    }
    const int32_t x1 = p.true_x, y1 = p.true_y;
    p.true_x = x2;
    p.true_y = y2;
    if (p.move_pending == 0 && inside(x1, y1) && inside(x2, y2)) {
        emit(true, x2, y2);
        p.clip_x = x2;
        p.clip_y = y2;
        return;
    }
    clipped_pen_draw(x1, y1, x2, y2, box, emit);
}

// The same for the point (x, y) in device units.
template <class Emit>
[[gnu::always_inline]] inline void clipped_pen_step(bool draw, float x, float y, const PageBox& box, Emit&& emit) {
    clipped_pen_step(draw, device_int(x), device_int(y), box, emit);
}

}  // namespace gittron
