// Bond specification list (filled from bond cards) and bond partner list (filled by BPART).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kBondSpecLimit = 25;
inline constexpr int32_t kPartnerLimit = 15;

struct BondSpecList {
    int32_t count = 0;
    // Atom type slots: spec k uses slots 2k-1 and 2k. Element code 0 in slot 2k joins
    // the first type with any atom; label part 0 = any label.
    FixedArray<int32_t, 2 * kBondSpecLimit> element_code{};
    FixedArray<int32_t, 2 * kBondSpecLimit> label_part{};
    // Squared distance limits.
    FixedArray<float, kBondSpecLimit> lower{};
    FixedArray<float, kBondSpecLimit> upper{};
};

struct BondPartnerList {
    int32_t count = 0;  // partners found; may exceed the 15 kept
    FixedArray<int32_t, kPartnerLimit> atom{};
    FixedArray<float, kPartnerLimit> dx{};
    FixedArray<float, kPartnerLimit> dy{};
    FixedArray<float, kPartnerLimit> dz{};
    FixedArray<int32_t, kPartnerLimit> bond{};
    FixedArray<float, kPartnerLimit> distance{};
};

extern BondSpecList bond_specs;
extern BondPartnerList bond_partners;

}  // namespace gittron
