// Shift slots: two arrays of reals, x and y, one slot per device number (0-9), filled by the
// command T O. Slot 1 shifts a restored raster picture (pixels); slot 6 holds the PostScript
// offsets x0, y0 (cm); y of slot 0 is the PostScript orientation switch (above 0.5: the
// PostScript form is negated, so EPS comes out upright).
#pragma once

#include <array>

namespace gittron {

inline constexpr int kShiftSlots = 10;

struct ShiftSlots {
    std::array<float, kShiftSlots> x{};
    std::array<float, kShiftSlots> y{};
};

extern ShiftSlots shift_slots;

// The PostScript orientation switch and offsets (cm) in the slots.
inline float postscript_orientation_switch() { return shift_slots.y[0]; }
inline float postscript_offset_x() { return shift_slots.x[6]; }
inline float postscript_offset_y() { return shift_slots.y[6]; }

}  // namespace gittron
