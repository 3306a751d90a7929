// Float-to-int conversion of device coordinates. Under perspective a point close to the
// eye can map far outside any device range, so every conversion saturates instead of
// overflowing (truncation toward zero, as everywhere in the renderer).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace gittron {

inline int32_t saturating_trunc(float v) {
    if (std::isnan(v)) return 0;
    constexpr float hi = 2147483520.0f;  // largest float below 2^31
    if (v >= hi) return std::numeric_limits<int32_t>::max();
    if (v <= -hi) return std::numeric_limits<int32_t>::min() + 1;
    return static_cast<int32_t>(v);
}

inline int32_t saturating_trunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483647.0) return std::numeric_limits<int32_t>::min() + 1;
    return static_cast<int32_t>(v);
}

// Integer division that truncates toward zero; 0 when d == 0.
inline int32_t int_div(int32_t a, int32_t d) { return d == 0 ? 0 : a / d; }

}  // namespace gittron
