// The device layer: every move, draw, dot, colour change and palette entry of a picture
// passes through these routines, which dispatch on the device code to the screen and to
// the plot-file writers.
#pragma once

#include <cstdint>

#include "common/device_modes.hpp"
#include "common/fixed_array.hpp"
#include "common/pen_words.hpp"

namespace gittron {

// State of the device layer itself.
struct DeviceLayerState {
    int32_t pen_x = 0, pen_y = 0;          // where the next screen or preview line starts (y upwards)
    int32_t colour_index = 0;              // palette index of screen and preview drawing
    int32_t printer_x = 0, printer_y = 0;  // last move or draw on the Windows printer
    int32_t graphics_open = 0;             // set by graphics on, cleared by graphics off
    int32_t kept_background = 0;           // packed background kept for the soft redraw
    int32_t text_mode_calls = 0;           // times the window was switched to text mode
    int32_t lines_drawn = 0;               // DRAWP calls that drew (a count for checks)
};

extern DeviceLayerState device_layer;

// Picture control (common/device_modes.hpp names the operations). Values outside the
// table act as begin.
void INTEP(PictureControl op);
void MOVEP();   // pen up to the move point
void DRAWP();   // line from the pen position to the draw point
void SDOTP();   // one dot at the draw point
void NEWCOL();  // select the colour in the pen word
// Graphics services (common/device_modes.hpp names them). Values outside the table act
// as on.
void GRAFTM(GraphicsService k);

// Puts colour entry (index, r, g, b) into the palette arrays and the byte table.
void store_palette_entry(int index, int r, int g, int b);

// Palette index (0-based) whose packed colour equals rgb; -1 when none. Uses a map that is
// rebuilt whenever the palette changes, so it never searches 256 entries.
int palette_index_of(std::uint32_t rgb);

// Screen row of device y on the screen (window y limit - y).
int screen_row(int y);

}  // namespace gittron
