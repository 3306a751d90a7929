// Drawing straight into the selected framebuffer: lines and dots of pictures are set in
// memory without a platform call per pixel; the window is presented at its next poll.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window.hpp"

namespace gittron {

// Line between two screen points (row 0 at the top), both ends drawn, clipped to the
// selected region. Every line of a preview comes here: inline, and a line along one row
// of the region, as most of them are, set at once.
void surface_line_stepped(std::uint32_t* pixels, int width, int height, int x1, int y1, int x2, int y2,
                          std::uint32_t rgb);
// The selected region's pixels as selected_region_pixels gave them, kept while the regions
// do not change (region_changes): a preview asks for them on every line.
struct SurfaceView {
    std::uint64_t changes = 0;  // region_changes when taken (0: never)
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};
extern SurfaceView surface_view;
void take_surface_view();
inline const SurfaceView& selected_surface_view() {
    if (surface_view.changes != region_changes) take_surface_view();
    return surface_view;
}
inline void surface_line(int x1, int y1, int x2, int y2, std::uint32_t rgb) {
    const SurfaceView& view = selected_surface_view();
    std::uint32_t* const pixels = view.pixels;
    if (pixels == nullptr) return;
    const int width = view.width, height = view.height;
    const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    if (y1 == y2 && static_cast<unsigned>(y1) < h && static_cast<unsigned>(x1) < w && static_cast<unsigned>(x2) < w) {
        std::uint32_t* const row = pixels + static_cast<std::size_t>(y1) * w;
        for (int x = x1 < x2 ? x1 : x2, end = x1 < x2 ? x2 : x1; x <= end; ++x) row[x] = rgb;
        return;
    }
    surface_line_stepped(pixels, width, height, x1, y1, x2, y2, rgb);
}
// The pen moved to (x, y): the lines that follow mostly lie in this row and the rows beside
// it, so their pixels are asked for now and are in the cache when the lines come.
inline void surface_prefetch_around(int x, int y) {
    const SurfaceView& view = selected_surface_view();
    const int w = view.width;
    if (view.pixels == nullptr || x < 0 || x >= w || y < 2 || y + 2 >= view.height) return;
    const std::uint32_t* const at = view.pixels + static_cast<std::ptrdiff_t>(y) * w + x;
    for (const int rows : {-2, -1, 0, 1, 2}) __builtin_prefetch(at + static_cast<std::ptrdiff_t>(rows) * w, 1);
}
// One dot.
void surface_dot(int x, int y, std::uint32_t rgb);
// Packed colour of a screen pixel; negative outside the selected region.
std::int32_t surface_pixel(int x, int y);
// Pixels of row y of the selected region (width pixels); nullptr outside the region.
std::uint32_t* surface_row(int y, int& width);

}  // namespace gittron
