// The device table: the nine output devices and the words of the current selection.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/fixed_array.hpp"
#include "common/fixed_text.hpp"

namespace gittron {

// Device numbers (entries of the table).
inline constexpr int32_t kScreenDevice = 1;
inline constexpr int32_t kSecondScreenDevice = 2;
inline constexpr int32_t kHpglDevice = 3;
inline constexpr int32_t kPcl5Device = 4;
inline constexpr int32_t kHpgl2Device = 5;
inline constexpr int32_t kPostScriptDevice = 6;
inline constexpr int32_t kMetafileDevice = 7;
inline constexpr int32_t kWindowsPrinterDevice = 8;
inline constexpr int32_t kNoDevice = 9;
inline constexpr int32_t kDeviceEntries = 9;

// Status word set by SETDEV when the device cannot be used (the caller shows no message).
inline constexpr int32_t kStatusDeviceNotInstalled = 4;

// Packed extents: minimum * 100000 + maximum.
inline constexpr int32_t kPackFactor = 100000;
constexpr int32_t pack_limits(int32_t lo, int32_t hi) { return lo * kPackFactor + hi; }
constexpr int32_t limit_min(int32_t packed) { return packed / kPackFactor; }
constexpr int32_t limit_max(int32_t packed) { return packed % kPackFactor; }

struct DeviceEntry {
    FixedText<8> name;
    int32_t kind = 1;            // 2 screen, 1 pen plotter, -1 dot-raster printer, -2 colour plot file
    int32_t colour_code = 1001;  // colour steps * 1000 + main colours; negative on the screen = rainbow
    int32_t x_limit = 0;         // packed device units
    int32_t y_limit = 0;
    float x_margin = 0.0f;       // cm
    float y_margin = 0.0f;
    float paper_width = 0.0f;    // cm
    float paper_height = 0.0f;
    float line_width = 0.0f;     // cm
    int32_t raster_step = 1;     // spacing of dot shading and fills in device units
    float units_per_cm = 1.0f;
    int32_t resolution_code = 0; // 0 never initialised, negative disabled
};

// Bounds of the current device in device units, with copies of its code and classes.
struct DrawingArea {
    int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    int32_t width = 0, height = 0;
    int32_t device_code = 0;
    int32_t output_class = 0;
    int32_t palette_class = 0;
};

// Picture frame in cm.
struct PictureFrame {
    float centre_x = 0.0f, centre_y = 0.0f;
    float lower_left_x = 0.0f, lower_left_y = 0.0f;
    float upper_right_x = 0.0f, upper_right_y = 0.0f;
    int32_t pixel_width = 0, pixel_height = 0;     // only for the enlarged screen picture
    float tile_shift_x = 0.0f, tile_shift_y = 0.0f;
    // Second copies of the corners, kept after the tile shift.
    float copy_lower_left_x = 0.0f, copy_lower_left_y = 0.0f;
    float copy_upper_right_x = 0.0f, copy_upper_right_y = 0.0f;
};

// Where a file device's picture is previewed on the screen.
struct MonitorPreview {
    float factor = 1.0f;         // device units per screen pixel
    float factor_copy = 1.0f;
    int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;  // screen rectangle in pixels
    int32_t edge_x = 0, edge_y = 0;                      // edge of the paper on the screen
};

inline DeviceEntry make_device_entry(const char* name, int32_t kind, int32_t colour, int32_t xl, int32_t yl,
                                     float xm, float ym, float pw, float ph, float lw, int32_t step, float units) {
    DeviceEntry e;
    e.name = name;
    e.kind = kind;
    e.colour_code = colour;
    e.x_limit = xl;
    e.y_limit = yl;
    e.x_margin = xm;
    e.y_margin = ym;
    e.paper_width = pw;
    e.paper_height = ph;
    e.line_width = lw;
    e.raster_step = step;
    e.units_per_cm = units;
    return e;
}

// The table as it stands at start.
FixedArray<DeviceEntry, kDeviceEntries> initial_device_entries();

struct DeviceTable {
    FixedArray<DeviceEntry, kDeviceEntries> entry = initial_device_entries();

    int32_t device_number = 1;          // selected entry; the caller sets it before SETDEV (negative: re-initialise)
    int32_t screen_device = kScreenDevice;
    int32_t device_count = 7;           // installed entries (start-up sets 8)
    int32_t resolution_code = 0;        // current code; the caller may set it before SETDEV
    int32_t device_set = 0;             // 0 until the first SETDEV has finished
    int32_t output_class = 0;           // 2 screen, 1 file or printer, 0 none
    int32_t palette_class = 0;          // 2 palette ramps, 1 pens
    int32_t dot_raster = 0;             // 1 when dots go into PCL raster rows
    int32_t windows_printer = 0;        // 8 while the Windows printer is the device
    int32_t window_x_limit = 0;         // graphics window extent in pixels, packed (minimum 0)
    int32_t window_y_limit = 0;
    int32_t screen_colour_code = 19013; // colour code of the screen entry at its last selection
    FixedText<8> device_name;           // current device name, shown in reports
    float line_width = 0.0f;            // cm, copy of the entry's
    int32_t raster_step = 1;
    float picture_scale = 1.0f;         // units per cm of the current device
    float centre_x = 0.0f, centre_y = 0.0f;  // centre of the paper in cm

    DrawingArea area;
    PictureFrame frame;
    MonitorPreview preview;

    int32_t selected_device = 1;        // device number of the last successful selection
    int32_t previous_file_device = 0;   // last file device selected (for the change mark)
    int32_t plot_picture_counter = 0;   // pictures in the plot file; 0 when a file device begins
    int32_t cursor_start_x = 0, cursor_start_y = 0;    // cursor start on the screen (pixels)
    int32_t cursor_device_x = 0, cursor_device_y = 0;  // cursor position in device units
    int32_t saved_shading_units = 0;    // shading units digit kept by the screen selection

    // Device fields shown and set by the control panel: the current shading tens and units
    // digits and the packed shading code (tens * 10 + units) per device.
    int32_t shading_tens = 0;
    int32_t shading_units = 0;
    FixedArray<int32_t, kDeviceEntries> shading_code{};
};

extern DeviceTable device_table;

// The entry of the selected device (its number kept inside the table).
inline DeviceEntry& selected_entry() {
    return device_table.entry[std::clamp(device_table.device_number, 1, kDeviceEntries)];
}

// The window's y extent in pixels (screen rows = this - y).
inline int32_t window_y_max() { return limit_max(device_table.window_y_limit); }

}  // namespace gittron
