/*
 * Cuts a segment to a rectangle in doubles and rounds the ends that remain to whole points on or
 * within its edges.
 */
#include "devices/page_clip.hpp"

#include <algorithm>
#include <cmath>

namespace gittron {

bool clip_segment(double& x1, double& y1, double& x2, double& y2, const PageBox& box) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    // Liang-Barsky: p t <= q for the four edges.
    const double p[4] = {-dx, -dy, dx, dy};
    const double q[4] = {x1 - box.x_min, y1 - box.y_min, box.x_max - x1, box.y_max - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: a negative q puts the whole line outside, otherwise the edge sets
        // no bound.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    // The new start is held aside because x2 and y2 are still computed from the old x1 and y1.
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

void clipped_point(double x, double y, const PageBox& box, int32_t& px, int32_t& py) {
    auto pin = [](double v, int32_t lo, int32_t hi) {
        const double r = std::round(v);
        if (!(r > lo)) return lo;
        if (!(r < hi)) return hi;
        return static_cast<int32_t>(r);
    };
    px = pin(x, box.x_min, box.x_max);
    py = pin(y, box.y_min, box.y_max);
}

}  // namespace gittron
