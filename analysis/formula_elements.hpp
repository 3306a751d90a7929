// The elements of the model in Hill order (FORMEL): carbon, hydrogen, then the other
// symbols alphabetically. The model listing and the panel's formula field show them.
#pragma once

#include <cstdint>

#include "common/blocks.hpp"
#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int32_t kFormulaLimit = 20;

struct FormulaList {
    // Atomic numbers (0 = symbol not in the element table), slots 1..count.
    FixedArray<int32_t, kFormulaLimit> atomic_number{};
    // Element codes found by the scan, before ordering.
    FixedArray<int32_t, kFormulaLimit> work_code{};
};

extern FormulaList formula_list;

// Scans the atoms (mode < 0: only those of the current data set) and leaves the distinct
// elements in Hill order in formula_list; count gets their number, at most 20. Pseudo atoms
// are left out.
void FORMEL(int32_t& count, int32_t mode);

}  // namespace gittron
