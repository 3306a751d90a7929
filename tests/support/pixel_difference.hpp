// Pixels that differ between two pictures of one size, with the first of them described
// for a failure message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gittron::test {

struct PixelDifference {
    int count = 0;
    std::size_t first = 0;
    std::uint32_t was = 0, now = 0;
    std::string describe(int width) const {
        char text[96];
        std::snprintf(text, sizeof text, "%d pixels differ, the first at (%d, %d): %06x, now %06x", count,
                      static_cast<int>(first % static_cast<std::size_t>(width)),
                      static_cast<int>(first / static_cast<std::size_t>(width)), was, now);
        return text;
    }
};

inline PixelDifference pixel_difference(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
    PixelDifference d;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (d.count++ == 0) d.first = i, d.was = before[i], d.now = after[i];
    }
    return d;
}

}  // namespace gittron::test
