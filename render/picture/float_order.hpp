// Smaller and larger of two floats, inline: the same results as std::fmin and std::fmax
// (a NaN argument gives the other one; of two equal values the second), without a call
// into the maths library, which the compiler makes for them unless NaNs are ruled out.
#pragma once

namespace gittron {

inline float min_of(float x, float y) { return (x < y || y != y) ? x : y; }
inline float max_of(float x, float y) { return (x > y || y != y) ? x : y; }

}  // namespace gittron
