// Maximum sizes of the renderer's eight work lists, with a "needed" counter per list.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/limits.hpp"

namespace gittron {

inline constexpr int kWorkLists = 8;

struct WorkLists {
    // Set by the first SETDEV from the base N: 2N, 2N, 9, 9, N, N/2, 3N, 30.
    FixedArray<int32_t, kWorkLists> limit{};
    // Largest size each list needed during the last picture (the warning after it).
    FixedArray<int32_t, kWorkLists> needed{};
};

extern WorkLists work_lists;

// Fills the limits from the base N.
void set_work_list_limits(int32_t base);

}  // namespace gittron
