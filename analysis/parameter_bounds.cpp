/*
 * Brings parameter words into ranges that can be drawn and written: packed codes and bond radii
 * are split, bounded part by part and joined again with their sign, while line-width factors are
 * accepted or refused, not altered.
 */
#include "analysis/parameter_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/messages.hpp"

namespace gittron {

bool line_width_factor_fits(float factor) { return std::fabs(factor) <= kWidestLineFactor; }

int64_t bounded_main_colour(int64_t main) { return std::min<int64_t>(std::llabs(main), kLargestMainColour); }

int32_t bounded_style_code(int32_t style) {
    const int64_t c = std::llabs(static_cast<int64_t>(style));
    // The code -1234056 splits into main colour 1234 and shade 56, and comes back as -999056.
    const int64_t bounded = bounded_main_colour(c / 1000) * 1000 + c % 1000;
    return static_cast<int32_t>(style < 0 ? -bounded : bounded);
}

float bounded_stick_style_count(float count) {
    if (!std::isfinite(count)) return 0.0f;
    return std::clamp(count, -kLargestStickStyleCount, kLargestStickStyleCount);
}

float bounded_stick_radius(float fraction) {
    if (!std::isfinite(fraction)) return 0.001f;
    return std::clamp(fraction, 0.001f, 0.5f);
}

float bounded_bond_radius(float radius) {
    const float m = std::isfinite(radius) ? std::fabs(radius) : 0.0f;
    const float fraction = std::fmod(m, 1.0f);
    // A radius of -120.75 gives 99 + 0.5 and returns -99.5; 2.0 has no fraction, so it becomes
    // 2.001.
    const float v = bounded_stick_style_count(m - fraction) + bounded_stick_radius(fraction);
    return radius < 0.0f ? -v : v;
}

bool zpar_value_taken(int group, int field, float value) {
    // ZPAR 5 fields 1-4: the ball and stick line-width factors and the line-width cue end
    // values, which B B, B S and B W set.
    if (group == 5 && field >= 1 && field <= 4 && !line_width_factor_fits(value)) {
        WRITS(kMessageLineWidthRefused);
        return false;
    }
    return true;
}

}  // namespace gittron
