// Device selection: SETDEV chooses an entry of the device table, applies its presets and
// limits, and initialises it; SETXYP derives the drawing area, frame and monitor preview.
#pragma once

#include <cstdint>

namespace gittron {

// What a device selection is asked for.
struct DeviceChoice {
    // What the command gave with the device: only its number (a file device keeps its own
    // resolution code and plot-file form), the resolution code too, or the resolution and
    // shading codes (a resolution code of 0 then keeps the device's own).
    enum class Typed { number, resolution, codes };

    int32_t number = 1;      // as typed: its sign asks to begin the device again; 0 and 2 are the screen
    int32_t resolution = 0;  // resolution code
    // Shading digits: the tens digit chooses the plot-file form (plain PostScript, upright
    // EPS, HP-GL+ pens, HP-GL/2 turned or MT1), the units digit the grey palette. Unless
    // the codes were typed a file device takes its own tens digit.
    int32_t shading_tens = 0, shading_units = 0;
    Typed typed = Typed::number;
};

// What a command's argument count says was typed: 1 the number only, 3 or more the codes.
DeviceChoice::Typed typed_codes(int32_t argument_count);
// The choice as the selection words hold it (device number, resolution code, shading
// digits), with what was typed.
DeviceChoice choice_in_force(DeviceChoice::Typed typed);

// Selects a device: checks that it is installed, applies its presets, derives its limits,
// sets the device code and colour capacity, and begins the device (opens its plot file)
// when anything that matters changed; otherwise shows what it holds. Status word 4 when the
// device is not installed (the previous selection stays in force).
void select_device(const DeviceChoice& choice);
// Selects the device that the selection words name, with the command reader's argument
// count saying what was typed.
void SETDEV();
// Puts the picture origin at the centre of the selected page, where the report of a device
// choice says that a picture of a fixed scale stands. The first selection and every device
// the user chooses do so; "S O" moves the origin from there.
void centre_picture_origin();

// While it lives the screen is the device, whatever device is selected (a colour file
// device counts as a screen), so that screen colours are set up on the screen; the selected
// device comes back when it goes.
class ScreenDeviceScope {
public:
    ScreenDeviceScope();
    ~ScreenDeviceScope();
    ScreenDeviceScope(const ScreenDeviceScope&) = delete;
    ScreenDeviceScope& operator=(const ScreenDeviceScope&) = delete;

private:
    int32_t device_number_ = 0, device_code_ = 0, output_class_ = 0;
};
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
