// The packed stroke font: glyph words and shape words (see data/stroke_font.txt and
// tools/make_stroke_font.py, which writes stroke_font_table.cpp).
#pragma once

#include <cstdint>

namespace gittron {

inline constexpr int kStrokeShapeWordCount = 166;
inline constexpr int kStrokeGlyphWordCount = 1452;

extern const int32_t kStrokeShapeWords[kStrokeShapeWordCount];
extern const int32_t kStrokeGlyphWords[kStrokeGlyphWordCount];

}  // namespace gittron
