// Drawing straight into the selected framebuffer: lines and dots of pictures are set in
// memory without a platform call per pixel; the window is presented at its next poll.
#pragma once

#include <cstdint>

namespace gittron {

// Line between two screen points (row 0 at the top), both ends drawn, clipped to the
// selected region.
void surface_line(int x1, int y1, int x2, int y2, std::uint32_t rgb);
// One dot.
void surface_dot(int x, int y, std::uint32_t rgb);
// Packed colour of a screen pixel; negative outside the selected region.
std::int32_t surface_pixel(int x, int y);
// Pixels of row y of the selected region (width pixels); nullptr outside the region.
std::uint32_t* surface_row(int y, int& width);

}  // namespace gittron
