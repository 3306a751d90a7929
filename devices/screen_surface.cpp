#include "devices/screen_surface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "devices/page_clip.hpp"
#include "platform/window.hpp"

namespace gittron {

SurfaceView surface_view;

void take_surface_view() {
    SurfaceView& v = surface_view;
    v.pixels = selected_region_pixels(v.width, v.height);
    v.changes = region_changes;
}

namespace {

struct Surface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

Surface selected_surface() {
    Surface s;
    s.pixels = selected_region_pixels(s.width, s.height);
    return s;
}

// Cohen-Sutherland outcode against [0, w-1] x [0, h-1].
int outcode(long x, long y, long w, long h) {
    int c = 0;
    if (x < 0) c |= 1;
    else if (x >= w) c |= 2;
    if (y < 0) c |= 4;
    else if (y >= h) c |= 8;
    return c;
}

// Lines longer than this in x or y are cut to the region (grown by a margin) before they
// are stepped, so that a line of a far-off point costs no more than one across the region.
// Shorter lines are stepped whole: their pixels never depend on the region.
constexpr long kLongLine = 1L << 15;
constexpr int kClipMargin = 16;

// The stepping of surface_line for a line whose ends (and so all its points) lie in the
// region and that is not a row (surface_line sets those): the same points, without a test
// per point. Along the longer axis every step moves, so only the shorter axis decides per
// step.
void step_inside(std::uint32_t* pixels, long w, long ax, long ay, long bx, long by, std::uint32_t rgb) {
    const long dx = std::labs(bx - ax), sx = ax < bx ? 1 : -1;
    const long dy = -std::labs(by - ay), sy = ay < by ? w : -w;
    long err = dx + dy;
    std::uint32_t* p = pixels + ay * w + ax;
    if (dx >= -dy) {
        for (long n = dx;; --n) {
            *p = rgb;
            if (n == 0) return;
            const long e2 = 2 * err;
            err += dy;
            p += sx;
            if (e2 <= dx) {
                err += dx;
                p += sy;
            }
        }
    }
    for (long n = -dy;; --n) {
        *p = rgb;
        if (n == 0) return;
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p += sx;
        }
        err += dx;
        p += sy;
    }
}

}  // namespace

void surface_dot(int x, int y, std::uint32_t rgb) {
    const Surface s = selected_surface();
    if (s.pixels == nullptr || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)] = rgb;
}

std::int32_t surface_pixel(int x, int y) {
    const Surface s = selected_surface();
    if (s.pixels == nullptr || x < 0 || y < 0 || x >= s.width || y >= s.height) return -1;
    return static_cast<std::int32_t>(
        s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)] &
        0xFFFFFFu);
}

std::uint32_t* surface_row(int y, int& width) {
    const Surface s = selected_surface();
    width = s.width;
    if (s.pixels == nullptr || y < 0 || y >= s.height) return nullptr;
    return s.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width);
}

namespace {

// A line with an end outside the region: stepped whole, points outside skipped. Lines far
// outside are first tested against the region so that a huge off-screen line costs nothing.
[[gnu::noinline]] void line_crossing_the_edge(const Surface& s, int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    if (s.width <= 0 || s.height <= 0) return;
    const long w = s.width, h = s.height;
    if (outcode(x1, y1, w, h) & outcode(x2, y2, w, h)) return;
    long ax = x1, ay = y1, bx = x2, by = y2;
    if (std::labs(bx - ax) > kLongLine || std::labs(by - ay) > kLongLine) {
        double cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
        const PageBox box{-kClipMargin, -kClipMargin, s.width - 1 + kClipMargin, s.height - 1 + kClipMargin};
        if (!clip_segment(cx1, cy1, cx2, cy2, box)) return;
        ax = std::lround(cx1), ay = std::lround(cy1), bx = std::lround(cx2), by = std::lround(cy2);
    }
    long x = ax, y = ay;
    const long dx = std::labs(bx - ax), sx = ax < bx ? 1 : -1;
    const long dy = -std::labs(by - ay), sy = ay < by ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        if (x >= 0 && y >= 0 && x < w && y < h) s.pixels[y * w + x] = rgb;
        if (x == bx && y == by) break;
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

bool in_region(int x, int y, const Surface& s) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(s.width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(s.height);
}

}  // namespace

// Any other line than one along a row of the region.
void surface_line_stepped(std::uint32_t* pixels, int width, int height, int x1, int y1, int x2, int y2,
                          std::uint32_t rgb) {
    const Surface s{pixels, width, height};
    // Bresenham; with both ends in the region every point is in it.
    if (in_region(x1, y1, s) && in_region(x2, y2, s)) {
        if (x1 == x2) {  // a column: the points the stepping gives, one a row
            const long w = s.width;
            std::uint32_t* p = s.pixels + std::min(y1, y2) * w + x1;
            for (int n = std::abs(y2 - y1); n >= 0; --n, p += w) *p = rgb;
            return;
        }
        step_inside(s.pixels, s.width, x1, y1, x2, y2, rgb);
        return;
    }
    line_crossing_the_edge(s, x1, y1, x2, y2, rgb);
}

}  // namespace gittron
