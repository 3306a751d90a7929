// The model's bond table: per-bond arrays of capacity 39,999 (1-based).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

struct BondTable {
    int32_t bond_count = 0;
    // first atom x 40,000 + second atom; negative = not drawn; 0 = empty slot.
    FixedArray<int32_t, kAtomLimit> bond_code{};
    // Drawing style and colour of the stick; negative for cell and outline edges.
    FixedArray<int32_t, kAtomLimit> style_code{};
    FixedArray<float, kAtomLimit> bond_radius{};
    // 1 for bonds found by distance; from the card for bonds read from a data set.
    FixedArray<int32_t, kAtomLimit> kind_flag{};
};

extern BondTable bond_table;

inline constexpr int32_t make_bond_code(int32_t first, int32_t second) {
    return first * kBondCodeFactor + second;
}
inline constexpr int32_t bond_first_atom(int32_t code) {
    return (code < 0 ? -code : code) / kBondCodeFactor;
}
inline constexpr int32_t bond_second_atom(int32_t code) {
    return (code < 0 ? -code : code) % kBondCodeFactor;
}

// Number of bond slots in use, bounded by the table's capacity.
inline int32_t bond_slots_in_use() {
    return bond_table.bond_count < 0 ? 0 : (bond_table.bond_count > kAtomLimit ? kAtomLimit : bond_table.bond_count);
}

// Visits the bonds 1 .. bond count in order, skipping deleted slots (bond code 0), so
// that no loop decodes a deleted slot as a bond of atom 0. visit(b) gets the bond number.
template <class Visit>
void for_each_bond(Visit&& visit) {
    const int32_t n = bond_slots_in_use();
    for (int32_t b = 1; b <= n; ++b) {
        if (bond_table.bond_code[b] != 0) visit(b);
    }
}

}  // namespace gittron
