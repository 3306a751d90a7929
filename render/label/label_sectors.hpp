// Free directions around a labelled ball: the angle list of blocked directions and
// intervals (milliradians, tagged with 10000 x the atom they come from) and the search for
// the widest free sector, where a label beside the ball goes first.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int kAngleListCapacity = 3999;
inline constexpr int32_t kFullTurnMilliradians = 6283;

struct LabelSectors {
    int32_t count = 0;
    // A negative entry starts a blocked interval ending at the next entry (start >= end
    // wraps through 0); a positive entry not preceded by a start is one blocked direction.
    FixedArray<int32_t, kAngleListCapacity> entries{};
    float label_angle = 1.5707964f;  // radians
    int32_t no_free_sector = 0;
    // Working copy of the stripped entries.
    FixedArray<int32_t, kAngleListCapacity> stripped{};
};
extern LabelSectors label_sectors;

// Widest free sector: sets the label angle to its bisector (pi/2 for an empty list) and
// the no-free-sector flag when no gap is left.
void DELBER();
// Moves `cur` (milliradians, possibly beyond one turn) to the end of the first blocked
// interval that contains it; true when it moved.
bool DELBHR(int32_t& cur);

}  // namespace gittron
