// The length of (x, y) for the stick drawers, inline: for finite x and y the C library's
// hypotf works it out as the square root, in double, of the sum of the squares in double,
// rounded to float; that is done here the same way, without the call. Anything else (an
// infinity or a NaN) goes to the library.
#pragma once

#include <cfloat>
#include <cmath>

namespace gittron {

inline float stick_hypot(float x, float y) {
    if (std::fabs(x) <= FLT_MAX && std::fabs(y) <= FLT_MAX)
        return static_cast<float>(std::sqrt(static_cast<double>(x) * static_cast<double>(x) +
                                            static_cast<double>(y) * static_cast<double>(y)));
    return std::hypot(x, y);
}
// Only for floats: a double length stays with std::hypot.
double stick_hypot(double, double) = delete;

}  // namespace gittron
