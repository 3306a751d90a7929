// The model's atom table: per-atom arrays of capacity 39,999 (1-based).
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

struct AtomTable {
    int32_t atom_count = 0;
    // Element letters packed in base 100 (first letter lowest); 1 = unit-cell corner;
    // negative while the atom is a copy made during the current data set.
    FixedArray<int32_t, kAtomLimit> element_code{};
    // group x 1,000,000 + suffix letter x 10,000 + serial.
    FixedArray<int32_t, kAtomLimit> label_code{};
    // main colour x 1000 + shade; negative = not drawn.
    FixedArray<int32_t, kAtomLimit> colour_code{};
    // 90,000 + flag bits; sign = group-$ membership.
    FixedArray<int32_t, kAtomLimit> flag_word{};
    // Packed label placement; 0 = automatic.
    FixedArray<int32_t, kAtomLimit> label_position{};
    FixedArray<float, kAtomLimit> radius{};
    FixedArray<float, kAtomLimit> x{};
    FixedArray<float, kAtomLimit> y{};
    FixedArray<float, kAtomLimit> z{};
    // Model-building work arrays (bond tolerance factor and signed element radius of the
    // bond criterion).
    FixedArray<float, kAtomLimit> tolerance_factor{};
    FixedArray<float, kAtomLimit> element_radius{};
};

extern AtomTable atom_table;

}  // namespace gittron
