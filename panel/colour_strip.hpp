// Colour strips of the slider page: a band that blends through seven colours, showing the
// hues (row 1), the saturations at the chosen hue (row 2) or the lightnesses at the chosen
// hue and saturation (row 3). The seven colours are borrowed from the last palette ramps of
// the screen and given back when the strip is hidden.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "panel/panel_geometry.hpp"

namespace gittron {

inline constexpr int kStripColours = 7;

// The palette entries a strip row has borrowed, as they were before.
struct ColourStripBlock {
    FixedArray<FixedArray<int32_t, kStripColours>, 3> index{};
    FixedArray<FixedArray<FixedArray<int32_t, 3>, kStripColours>, 3> rgb{};
};
extern ColourStripBlock colour_strips;

// Palette index of colour j (1-7) of strip row `row`, or 0 when the palette has no room for
// the strip: fewer main colours than the row number, or ramps too short for seven distinct
// entries.
int32_t strip_entry(int32_t main_colours, int32_t steps, int32_t row, int32_t j);

// Draws strip row `row` (1-3) into box with the slider hue and saturation; a negative row
// hides it, giving its borrowed colours back. Nothing is drawn when the box is narrower than
// six pixels or the palette has no room.
void colour_strip(int32_t row, const PixelBox& box);

}  // namespace gittron
