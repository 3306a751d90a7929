// Device selection: SETDEV chooses an entry of the device table, applies its presets and
// limits, and initialises it; SETXYP derives the drawing area, frame and monitor preview.
#pragma once

#include <cstdint>

namespace gittron {

// Selects the device in device_table.device_number (with device_table.resolution_code).
// Status word 4 when the device is not installed (the previous number is kept).
void SETDEV();
// 1 drawing-area bounds, 2 paper and frame, 3 monitor preview; other k act as 1.
void SETXYP(int k);
// 0 monitor frame (file device); 1 restore the text area / reset and clear; 2 background.
void MONIT(int k);
// 0 redraw after a size change, 1 only set the graphics mode word, 2 redraw, 3 as 0 without panel.
void TWSIZE(int k);
// Restores the drawing colour (0 from the picture marks and the monitor frame).
void RESTCL(int k);

// Device limit in device units for a length in cm: trunc(cm * units), computed in double
// and rounded to 1/1000 first, so the result does not depend on float rounding.
int32_t device_units(float cm, float units_per_cm);

}  // namespace gittron
