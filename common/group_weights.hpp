// Group weights: one real per group number, set by the molecule completion and read by the
// listings: 1 a kept molecule, 0 a group joined into another or removed, 10 + a + 2b + 4c
// a molecule with atoms on the cell faces along a, b or c. Every data-set read resets them.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kGroupLimit = 2147;

struct GroupWeights {
    GroupWeights() { weight.fill(1.0f); }
    FixedArray<float, kGroupLimit> weight{};
};

extern GroupWeights group_weights;

// Weight of group g; 1 for a group number outside the table.
inline float group_weight(int32_t g) { return g < 1 || g > kGroupLimit ? 1.0f : group_weights.weight[g]; }

}  // namespace gittron
