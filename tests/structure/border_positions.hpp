// Positions for the duplicate-index tests: whole steps of the 0.0005 tolerance from an
// offset, moved by a rounding step or a little more, so that many pairs lie right at the
// tolerance and at grid-cell borders.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace gittron {

class BorderPositions {
public:
    BorderPositions(float offset, uint32_t seed) : offset_(offset), rng_(seed) {}

    float next() {
        const int s = step_(rng_);
        const int u = nudge_(rng_);
        return std::nextafter(offset_ + static_cast<float>(s) * 0.0005f, u < 0 ? -1e30f : 1e30f) +
               static_cast<float>(u) * 1.0e-7f;
    }
    // Layer k of 40, 0.01 apart; moved by up to half a tolerance either way when asked.
    float layer(int k, bool moved) {
        const float z = static_cast<float>(k % 40) * 0.01f;
        return moved ? z + static_cast<float>(nudge_(rng_)) * 0.00025f : z;
    }

private:
    float offset_;
    std::mt19937 rng_;
    std::uniform_int_distribution<int> step_{-6, 6};
    std::uniform_int_distribution<int> nudge_{-2, 2};
};

}  // namespace gittron
