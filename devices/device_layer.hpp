// The device layer: every move, draw, dot, colour change and palette entry of a picture
// passes through these routines, which hand it to the writer of the device code in the pen
// words (devices/device_writer.hpp): the screen, or a plot file and its preview.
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

// Test hook: told of every INTEP (with its operation), MOVEP, DRAWP, SDOTP and NEWCOL call
// before its writer runs; the pen words hold what the call reads.
enum class DeviceCall : char { control = 'I', move = 'M', draw = 'D', dot = 'S', colour = 'C' };
using DeviceCallObserver = void (*)(DeviceCall call, int op);
extern DeviceCallObserver device_call_observer;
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

// ---- Screen drawing that the writers share ----------------------------------------------

// A device coordinate truncated toward zero (pinned far off the screen when it does not fit).
int32_t device_point(float v);
// Where a point of a file device shows on the monitor preview (screen pixels, y upwards).
int32_t preview_x(float x);
int32_t preview_y(float y);
// Packed screen colour of a palette index (clamped into the palette).
std::uint32_t palette_rgb(int32_t index);
// The pen position moves to a screen point; a line from it in the current colour, after
// which the pen stands at its end; one dot in the current colour.
void screen_move_to(int32_t x, int32_t y);
void screen_line_to(int32_t x, int32_t y);
void screen_dot(int32_t x, int32_t y);
// R, G, B of the colour entry's index from the palette byte table; for the background the
// substitutes for pure black and white read as they were given.
void read_palette_entry();

}  // namespace gittron
