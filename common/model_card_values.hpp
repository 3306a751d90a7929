// Card values (the numbers of the card being stored) and the operator work matrices.
// Items 1-12 form the card matrix and items 13-24 the result matrix: 3x4 operators,
// row by row, each row three rotation entries and the translation.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kCardValueCount = 60;

struct CardValues {
    FixedArray<float, kCardValueCount> item{};

    // Card matrix entry k (1..12) and result matrix entry k (1..12).
    float& card(int k) { return item[k]; }
    float& result(int k) { return item[12 + k]; }
    void clear() { item.fill(0.0f); }
};

struct OperatorMatrices {
    FixedArray<float, 12> second{};   // right operand of a product (applied first)
    FixedArray<float, 12> setting{};  // setting operator
};

extern CardValues card_values;
extern OperatorMatrices operator_matrices;

}  // namespace gittron
