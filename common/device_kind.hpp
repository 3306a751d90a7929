// What kind of output a device number or a device code stands for. The device table numbers
// its entries 1 to 9; the device code of the pen words names the output being drawn to with
// the same numbers, except that the screen entry 1 draws with code 0 (codes 1 and 2 draw on
// the screen too). The numbers are known here, beside the table, and in devices/; every other
// place asks for the kind.
#pragma once

#include <cstdint>

#include "common/device_table.hpp"
#include "common/pen_words.hpp"

namespace gittron {

enum class DeviceKind : int32_t {
    screen,      // entries 1 and 2 (the second screen is selected only as -2)
    hpgl,        // 3: HP-GL pen plotter
    pcl5,        // 4: PCL 5 printer (HP-GL/2 lines and raster rows)
    hpgl2,       // 5: HP-GL/2, also the file of the system printer
    postscript,  // 6: PostScript or EPS
    metafile,    // 7: Windows metafile
    printer,     // 8: the system printer; drawn on only while its HP-GL/2 file is printed
    none,        // 9: no output
    unknown,     // any other number or code
};
inline constexpr int kDeviceKinds = 9;

// Kind of a device code (the pen words' code), by the code.
inline constexpr DeviceKind kKindByCode[] = {
    DeviceKind::screen, DeviceKind::screen,     DeviceKind::screen,   DeviceKind::hpgl,    DeviceKind::pcl5,
    DeviceKind::hpgl2,  DeviceKind::postscript, DeviceKind::metafile, DeviceKind::printer, DeviceKind::none,
};
constexpr DeviceKind kind_of_device_code(int32_t code) {
    return code >= 0 && code <= kNoDevice ? kKindByCode[code] : DeviceKind::unknown;
}

// Kind of a device number (an entry of the device table).
constexpr DeviceKind kind_of_device_number(int32_t number) {
    return number >= 1 ? kind_of_device_code(number) : DeviceKind::unknown;
}

// Device number of a kind: the entry that holds it (the screen: entry 1; unknown: 0).
constexpr int32_t device_number_of(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::screen: return kScreenDevice;
        case DeviceKind::hpgl: return kHpglDevice;
        case DeviceKind::pcl5: return kPcl5Device;
        case DeviceKind::hpgl2: return kHpgl2Device;
        case DeviceKind::postscript: return kPostScriptDevice;
        case DeviceKind::metafile: return kMetafileDevice;
        case DeviceKind::printer: return kWindowsPrinterDevice;
        case DeviceKind::none: return kNoDevice;
        default: return 0;
    }
}

// What is drawn to now (the pen words' device code; the screen while a plot file is read
// back onto it, the system printer while it prints).
inline DeviceKind current_device_kind() { return kind_of_device_code(pen.device_code); }
// The device selected in the device table. The system printer is selected as the HP-GL/2
// entry, whose file it prints: see system_printer_selected().
inline DeviceKind selected_device_kind() { return kind_of_device_number(device_table.device_number); }

// The screen entry is the selected device (not the second screen, nor a file device).
inline bool screen_entry_selected() { return device_table.device_number == device_table.screen_device; }
// The selected device is the one of device number `number`, kept from an earlier selection
// (the repeat word keeps the number of the device its colour was chosen on).
inline bool selected_device_is(int32_t number) { return device_table.device_number == number; }

// The system printer is the device (its pictures go into an HP-GL/2 file).
inline bool system_printer_selected() { return device_table.windows_printer == kWindowsPrinterDevice; }
// The device number as the user chose it: 8 for the system printer, else the selected entry.
inline int32_t chosen_device_number() {
    return system_printer_selected() && selected_device_kind() == DeviceKind::hpgl2 ? kWindowsPrinterDevice
                                                                                    : device_table.device_number;
}

// Row of a plot-file device in the tables of texts kept per plot device (file extensions,
// printer ports): 1 HP-GL, 2 PCL 5, 3 HP-GL/2, 4 PostScript, 5 metafile; 0 for the others.
constexpr int32_t plot_device_row(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::hpgl: return 1;
        case DeviceKind::pcl5: return 2;
        case DeviceKind::hpgl2: return 3;
        case DeviceKind::postscript: return 4;
        case DeviceKind::metafile: return 5;
        default: return 0;
    }
}

}  // namespace gittron
