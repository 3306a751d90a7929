// The embedded bitmap fonts (generated into font_data.cpp by tools/make_font_data.py).
#pragma once

#include <cstdint>

namespace gittron {

struct BitmapFont {
    int width, height;
    // (last_glyph - first_glyph + 1) glyphs of `height` rows; the leftmost pixel of a row
    // is bit 15.
    const std::uint16_t* rows;
};

constexpr int first_glyph = 32;
constexpr int last_glyph = 255;
constexpr int embedded_font_count = 10;
extern const BitmapFont embedded_fonts[embedded_font_count];

}  // namespace gittron
