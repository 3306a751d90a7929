// The outline polygon: the point list of a 2-D addition or the outline of an atom group,
// in device units, that the polygon fill reads. The caller keeps the number of points; it
// may count beyond the capacity, but only the first kOutlinePolygonCapacity are stored.
// Also the position or outline of the atoms the current command selected.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kOutlinePolygonCapacity = 500;
inline constexpr int32_t kExtremeAtomCapacity = 180;

struct OutlinePolygon {
    FixedArray<float, kOutlinePolygonCapacity> x{};
    FixedArray<float, kOutlinePolygonCapacity> y{};
    // Extreme atoms of a convex outline; an entry is negated once it is output.
    int32_t extreme_count = 0;
    FixedArray<int32_t, kExtremeAtomCapacity> extreme_atoms{};
};
extern OutlinePolygon outline_polygon;

// A page position in cm to device units, as the picture maps it.
float cm_to_device_x(float x);
float cm_to_device_y(float y);

// x = y = n = 0; then, for the atoms the command selected: without the command variant
// (x, y) = their centroid in cm on the page, and real arguments 1 and 2 (the caller's
// offset from it) turned by the label choice word's quarter turns; with it and integer
// argument 1 = 0 the outline polygon holds the found-atom list's atoms; with another
// argument their convex outline (the extreme atoms in 2-degree steps, ordered by angle
// about the centroid); n = points.
void XLRATM(float& x, float& y, int32_t& n);
// n := n + 1; point n of the outline polygon := device units of the page position (x, y)
// in cm when n is within the capacity.
void ATOMXR(float x, float y, int32_t& n);

}  // namespace gittron
