// The outline polygon: the point list of a 2-D addition or the outline of an atom group,
// in device units, that the polygon fill reads. The caller keeps the number of points; it
// may count beyond the capacity, but only the first kOutlinePolygonCapacity are stored.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kOutlinePolygonCapacity = 500;

struct OutlinePolygon {
    FixedArray<float, kOutlinePolygonCapacity> x{};
    FixedArray<float, kOutlinePolygonCapacity> y{};
};
extern OutlinePolygon outline_polygon;

}  // namespace gittron
