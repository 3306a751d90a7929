// Shift slots: two arrays of reals, x and y, one slot per device number (0-9), filled by a
// command of the command reader. Slot 1 shifts a restored raster picture (pixels).
#pragma once

#include <array>

namespace gittron {

inline constexpr int kShiftSlots = 10;

struct ShiftSlots {
    std::array<float, kShiftSlots> x{};
    std::array<float, kShiftSlots> y{};
};

extern ShiftSlots shift_slots;

}  // namespace gittron
