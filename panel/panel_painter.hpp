// The panel painter: SURFAC paints every part of the control panel. Callers bracket each
// sequence of paint actions with action 1 (enter: the screen device's settings) and action 2
// (leave: the picture's settings come back). Action 0 reads the menu file and lays the
// panel out; action 29 switches the panel off.
#pragma once

#include <cstdint>

#include "panel/panel_geometry.hpp"
#include "shell/panel_codes.hpp"

namespace gittron {

// Actions: PanelAction (shell/panel_codes.hpp); besides them 10-14 paint the choice and
// slider page and 20-23 the value fields, which their own routines also paint.
void SURFAC(int action);

// Action 0 and whether it succeeded (false: no usable menu file, the panel stays off).
bool lay_out_panel();

// Boxes of the panel grid as the painter fills them (inset by the margin): row r, half
// columns h1..h2, or quarter columns q1..q2; and one field painted as body and frame.
PixelBox panel_field(int32_t row, int32_t h1, int32_t h2);
PixelBox panel_quarter_field(int32_t row, int32_t q1, int32_t q2);
void paint_field(const PixelBox& box, int32_t colour, float shade, int style, int frame_style = 0);

// Fills the box (window pixels, y upwards) with the window's background colour.
void fill_background(const PixelBox& box);

// The value field of numeric slot s (and the text of its choice) as it stands now.
void paint_slot_value(int32_t s);

// Runs `f` with the program's own parameter block, device table and pen words in place
// while the panel paints (outside painting they are in place already): what `f` reads is
// the user's values, and what it writes stays when painting ends.
void with_program_words(void (*f)(int32_t), int32_t k);

// Device condition d2 of an item code: true when the item is shown on the current device.
bool item_shown(int32_t code);

}  // namespace gittron
