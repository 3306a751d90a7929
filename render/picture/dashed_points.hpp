// Dashes of lines and rings drawn point by point: point i of a row lifts the pen when
// (i mod period) > dash length. A row is rounded up to whole dash periods, and bounded.
#pragma once

#include <cstdint>

namespace gittron {

// Points of one dashed row at the most.
inline constexpr int64_t kMaxDashedPoints = 200000;

// A dashed row of points and the dash words it is drawn with.
struct DashedPoints {
    int32_t count;   // intervals of the row (a line has one point more; a ring's last closes it)
    int32_t period;  // dash period in points, 0 = solid
    int32_t length;  // dash length: the points i with (i mod period) > length lift the pen
};

// A row of n computed intervals, rounded up to whole dash periods. A long period would round
// it up to millions of points; the row then keeps its dashes with fewer points each: the
// period and the dash length shrink alike, so that every dash keeps its place on the row
// and its share of the period. Where not even two points a period fit, the row keeps the
// period and is cut off at the most points.
DashedPoints dashed_points(int32_t n, int32_t period, int32_t length);

}  // namespace gittron
