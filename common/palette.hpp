// The palette and the colour tables: 256 palette entries (index 0 = background), the
// 13 main colours with their hues, saturations and lightness ramps.
#pragma once

#include <array>
#include <cstdint>

#include "common/fixed_array.hpp"

namespace gittron {

inline constexpr int kPaletteEntries = 256;
inline constexpr int kMainColourTable = 13;   // hue and saturation exist for 13 main colours
inline constexpr int kRampLength = 19;
inline constexpr int kMaxPaletteSteps = 250;  // colour steps * main colours may not exceed this
inline constexpr int kMaxRainbowEntries = 180;

// Palette arrays: element k + 1 belongs to palette index k.
struct PaletteBlock {
    FixedArray<int32_t, kPaletteEntries> red{};
    FixedArray<int32_t, kPaletteEntries> green{};
    FixedArray<int32_t, kPaletteEntries> blue{};
    FixedArray<int32_t, kPaletteEntries> packed{};    // RGB(red, green, blue) as the window shows it
    FixedArray<int32_t, kPaletteEntries> readback{};  // screen pixels kept during RGBTST
    // The palette in the form handed to the window system: R, G, B per index (0-based).
    std::array<std::uint8_t, 3 * kPaletteEntries> bytes{};
    int32_t version = 0;  // increased whenever a packed colour changes (colour-to-index map)
};

extern PaletteBlock palette;

// Hues, saturations and lightness ramps of the main colours, and the colour counts.
struct ColourTables {
    int32_t colour_flag = 1;  // 1 converts HLS to RGB; 0 leaves the colour entry unconverted
    FixedArray<int32_t, kMainColourTable> hue{};         // current, copied from the defaults by SETDEV
    FixedArray<int32_t, kMainColourTable> saturation{};
    FixedArray<int32_t, kMainColourTable> default_hue{{0, 115, 260, 340, 180, 155, 60, 150, 300, 170, 130, 260, 0}};
    FixedArray<int32_t, kMainColourTable> default_saturation{{0, 80, 60, 80, 80, 50, 80, 80, 50, 40, 25, 25, 25}};
    FixedArray2<int32_t, kMainColourTable, kRampLength> ramp{{
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 14, 8, 5,
        95, 91, 86, 81, 76, 71, 66, 61, 55, 49, 46, 43, 40, 36, 32, 28, 22, 16, 8,
        94, 88, 82, 77, 72, 67, 62, 57, 53, 48, 46, 43, 40, 37, 34, 30, 25, 19, 10,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 46, 42, 38, 33, 28, 24, 20, 14, 7,
        90, 81, 76, 71, 66, 61, 56, 51, 48, 45, 42, 39, 36, 32, 28, 24, 20, 16, 10,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 21, 16, 10, 5,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 46, 42, 39, 34, 29, 25, 20, 14, 7,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 47, 44, 41, 37, 33, 28, 23, 16, 10,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5,
        95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5,
    }};
    float plot_scale = 1.0f;              // device units per picture unit
    float plot_origin_x = 0.0f;
    float plot_origin_y = 0.0f;
    int32_t palette_argument = 1;         // palette argument of the last palette command
    int32_t rainbow_direction = 0;        // direction of the last rainbow build (0 = none yet)
};

extern ColourTables colour_tables;

// Main colour m (any positive value) folded into the 13 table entries.
constexpr int main_colour_row(int m) { return m < 1 ? 1 : (m - 1) % kMainColourTable + 1; }

}  // namespace gittron
