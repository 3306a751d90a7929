/*
 * Fits a row of dashes to whole periods, thinning its points when they would exceed the limit.
 */
#include "render/picture/dashed_points.hpp"

namespace gittron {

DashedPoints dashed_points(int32_t n, int32_t period, int32_t length) {
    if (period <= 0) return {n, period, length};
    const int64_t periods = int64_t{n} / period + 1;
    if (periods * period <= kMaxDashedPoints) return {static_cast<int32_t>(periods * period), period, length};
    const int64_t points = kMaxDashedPoints / periods;
    if (points < 2) return {static_cast<int32_t>(kMaxDashedPoints), period, length};
    // With n 300000, period 100000 and length 50000, four periods get 50000 points each and the
    // length becomes 25000.
    const int64_t scaled = length < 0 ? length : (int64_t{length} * points + period / 2) / period;
    return {static_cast<int32_t>(periods * points), static_cast<int32_t>(points), static_cast<int32_t>(scaled)};
}

}  // namespace gittron
