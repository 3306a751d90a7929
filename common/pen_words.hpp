// The pen words: the device code of the current output and the move, draw and colour
// targets that the renderers hand to the device layer.
#pragma once

#include <cstdint>

namespace gittron {

// Device codes.
inline constexpr int32_t kCodeScreen = 0;
inline constexpr int32_t kCodeHpgl = 3;
inline constexpr int32_t kCodePcl5 = 4;
inline constexpr int32_t kCodeHpgl2 = 5;
inline constexpr int32_t kCodePostScript = 6;
inline constexpr int32_t kCodeMetafile = 7;
inline constexpr int32_t kCodePrinter = 8;
inline constexpr int32_t kCodeNone = 9;

// Pen words, shared with the renderers.
struct PenWords {
    float draw_x = 0.0f, draw_y = 0.0f;  // target of DRAWP, SDOTP and of the GRAFTM fill
    float move_x = 0.0f, move_y = 0.0f;  // target of MOVEP; start corner of the GRAFTM fill
    int32_t pen_word = 0;                // colour number for NEWCOL; pen state for the writers
    int32_t last_colour = -1;            // colour last selected through PLOTTD; -1 forces a selection
    // Colour entry: palette index (0-based) and R, G, B (H, L, S before conversion).
    int32_t entry_index = 0;
    int32_t entry_r = 0, entry_g = 0, entry_b = 0;
    int32_t device_code = 0;             // 0-2 screen, 3 HP-GL, 4 PCL 5, 5 HP-GL/2, 6 PostScript,
                                         // 7 metafile, 8 Windows printer, 9 none
};

extern PenWords pen;

}  // namespace gittron
