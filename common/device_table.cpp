/*
 * Builds the start-up rows of the device table and holds the shared table itself. The default
 * initialiser of DeviceTable::entry calls the builder, so the rows are filled while device_table
 * is constructed.
 */
#include "common/device_table.hpp"

#include "common/blocks.hpp"

namespace gittron {

// Limits are packed words with minimum 0, so a plain 1279 means 0 to 1279. They go with paper size
// times units per cm: 35 * 36.557 gives about 1279. No row sets a resolution code, so each starts
// at 0, never initialised.
FixedArray<DeviceEntry, kDeviceEntries> initial_device_entries() {
    FixedArray<DeviceEntry, kDeviceEntries> t;
    t[1] = make_device_entry("MS-Win  ", 2, 19013, 1279, 1023, 0, 0, 35, 28, 0.025f, 1, 36.557144f);
    t[2] = make_device_entry("XXHR/110", 2, 19013, 1277, 1023, 0, 0, 35, 28, 0.025f, 1, 36.557144f);
    t[3] = make_device_entry("HP-GL A3", 1, 1006, 16158, 11040, 0, 0, 40.19f, 27.46f, 0.033f, 13, 402.06519f);
    t[4] = make_device_entry("PCL 5 A4", -1, 1001, 3389, 2180, 0.1f, 0.55f, 28.69f, 18.46f, 0.008467f, 1, 118.11024f);
    t[5] = make_device_entry("HPGL2 A4", -2, 19013, 11040, 7721, 0, 0, 27.46f, 19.21f, 0.025f, 10, 402.06519f);
    t[6] = make_device_entry("Postscr.", -2, 19013, 5491, 3841, 0, 0, 27.46f, 19.21f, 0.025f, 5, 200.0f);
    t[7] = make_device_entry("WinMF   ", -2, 19013, 10981, 7681, 0, 0, 0, 0, 0.025f, 10, 400.0f);
    t[8] = make_device_entry("WinPrint", -2, 19013, 4095, 4095, 0, 0, 24, 18.4f, 0.033f, 6, 170.66667f);
    t[9] = make_device_entry("        ", 1, 1001, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    return t;
}

GITTRON_BLOCK(DeviceTable, device_table);

}  // namespace gittron
