// The device layer: every move, draw, dot, colour change and palette entry of a picture
// passes through these routines, which hand it to the writer of the device code in the pen
// words (devices/device_writer.hpp): the screen, or a plot file and its preview.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/device_modes.hpp"
#include "common/device_table.hpp"
#include "common/fixed_array.hpp"
#include "common/palette.hpp"
#include "common/pen_words.hpp"
#include "devices/device_writer.hpp"
#include "devices/screen_surface.hpp"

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

// Test hook: told of every INTEP (with its operation), MOVEP, DRAWP, SDOTP and NEWCOL call
// before its writer runs; the pen words hold what the call reads.
enum class DeviceCall : char { control = 'I', move = 'M', draw = 'D', dot = 'S', colour = 'C' };
using DeviceCallObserver = void (*)(DeviceCall call, int op);
extern DeviceCallObserver device_call_observer;

// Picture control (common/device_modes.hpp names the operations). Values outside the
// table act as begin.
void INTEP(PictureControl op);
// The pen calls, inline: every point of a picture makes one or more of them.
inline void MOVEP() {  // pen up to the move point
    if (device_call_observer != nullptr) device_call_observer(DeviceCall::move, 0);
    current_writer().move();
}
inline void DRAWP() {  // line from the pen position to the draw point
    if (device_call_observer != nullptr) device_call_observer(DeviceCall::draw, 0);
    current_writer().draw();
}
inline void SDOTP() {  // one dot at the draw point
    if (device_call_observer != nullptr) device_call_observer(DeviceCall::dot, 0);
    current_writer().dot();
}
inline void NEWCOL() {  // select the colour in the pen word
    if (device_call_observer != nullptr) device_call_observer(DeviceCall::colour, 0);
    current_writer().colour();
}
// Graphics services (common/device_modes.hpp names them). Values outside the table act
// as on.
void GRAFTM(GraphicsService k);

// Puts colour entry (index, r, g, b) into the palette arrays and the byte table.
void store_palette_entry(int index, int r, int g, int b);

// Palette index (0-based) whose packed colour equals rgb; -1 when none. Uses a map that is
// rebuilt whenever the palette changes, so it never searches 256 entries.
int palette_index_of(std::uint32_t rgb);

// Screen row of device y on the screen (window y limit - y).
inline int screen_row(int y) { return window_y_max() - y; }

// ---- Screen drawing that the writers share ----------------------------------------------

// A device coordinate truncated toward zero (pinned far off the screen when it does not fit).
inline int32_t device_point(float v) {
    // Device coordinates fit an int; anything beyond (or NaN) is pinned to keep the
    // conversion defined: below -2e9 and NaN to -2000000000, from 2e9 on to 2000000000.
    if (std::fabs(v) < 2.0e9f) return static_cast<int32_t>(v);
    return v > 0.0f ? 2000000000 : -2000000000;
}
// Where a point of a file device shows on the monitor preview (screen pixels, y upwards),
// from the point (x, y) or from its device_point (xd, yd).
inline int32_t preview_x_of(int32_t xd) {
    const MonitorPreview& p = device_table.preview;
    return device_point(static_cast<float>(xd) / p.factor + static_cast<float>(p.x_min));
}
inline int32_t preview_y_of(int32_t yd) {
    const MonitorPreview& p = device_table.preview;
    return device_point(static_cast<float>(yd) / p.factor + static_cast<float>(p.y_min));
}
inline int32_t preview_x(float x) { return preview_x_of(device_point(x)); }
inline int32_t preview_y(float y) { return preview_y_of(device_point(y)); }
// Packed screen colour of a palette index (clamped into the palette).
inline std::uint32_t palette_rgb(int32_t index) {
    const int32_t i = index < 0 ? 0 : index > kPaletteEntries - 1 ? kPaletteEntries - 1 : index;
    return static_cast<std::uint32_t>(palette.packed[i + 1]);
}
// The pen position moves to a screen point; a line from it in the current colour, after
// which the pen stands at its end; one dot in the current colour. Every line of the
// preview of a plot file comes here, so the line is inline.
inline void screen_move_to(int32_t x, int32_t y) {
    device_layer.pen_x = x;
    device_layer.pen_y = y;
}
inline void screen_line_to(int32_t x2, int32_t y2) {
    surface_line(device_layer.pen_x, screen_row(device_layer.pen_y), x2, screen_row(y2),
                 palette_rgb(device_layer.colour_index));
    device_layer.pen_x = x2;
    device_layer.pen_y = y2;
}
void screen_dot(int32_t x, int32_t y);
// R, G, B of the colour entry's index from the palette byte table; for the background the
// substitutes for pure black and white read as they were given.
void read_palette_entry();

}  // namespace gittron
