// Whole numbers read as reals. Cards and command lines carry every number as a real; where
// a whole number is meant, the real is rounded away from zero by 0.234 and truncated, and a
// whole number stored back as a card value carries the same 0.234, so that it reads back
// unchanged.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gittron {

inline constexpr double kCardRounding = 0.234;
inline constexpr double kCardIntegerLimit = 2.0e9;

// v rounded away from zero by 0.234 and truncated, kept within +-2,000,000,000; an
// infinite value or not a number gives 0.
inline int32_t card_integer(double v) {
    if (!std::isfinite(v)) return 0;
    const double r = std::trunc(v + (v < 0 ? -kCardRounding : kCardRounding));
    return static_cast<int32_t>(std::clamp(r, -kCardIntegerLimit, kCardIntegerLimit));
}

// The code of a word item: |v| + 0.234 truncated; 0 when that is 2,000,000,000 or more or
// not a number.
inline int32_t card_word_code(double v) {
    const double r = std::fabs(v) + kCardRounding;
    return r < kCardIntegerLimit ? static_cast<int32_t>(r) : 0;
}

// The card value that stands for the whole number v.
inline float card_value_of(int32_t v) {
    return static_cast<float>(v) + (v < 0 ? -static_cast<float>(kCardRounding) : static_cast<float>(kCardRounding));
}

}  // namespace gittron
