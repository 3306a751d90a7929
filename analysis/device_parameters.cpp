/*
 * Carries the arguments of the current command into the device table, the global device words and
 * the box extent. CHDVPR splits its first argument into a device and a sub number, then passes the
 * other arguments to global_words for device 0 or to device_entry for a real device. CHFRPR works
 * apart from these and touches only the box extent. Both read the shared command reader directly,
 * so its arguments must be in place before the call.
 */
#include "analysis/device_parameters.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/blocks.hpp"
#include "common/device_kind.hpp"
#include "common/device_table.hpp"
#include "common/parameter_block.hpp"
#include "shell/command_reader.hpp"
#include "structure/dataset_reader.hpp"

namespace gittron {

GITTRON_BLOCK(DeviceParameterWords, device_parameter_words);

namespace {

// Packs two integer arguments as first x 100000 + last; false when that does not fit.
bool pack_range(int32_t first, int32_t last, int32_t& packed) {
    // The sum is formed in 64 bits so that it can be tested before narrowing: 20 and 500 pack to
    // 2000500, while 30000 and 0 do not fit. On failure packed keeps its old value, so
    // device_entry can ignore the result.
    const int64_t v = static_cast<int64_t>(first) * kPackFactor + last;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    packed = static_cast<int32_t>(v);
    return true;
}

void global_words(int32_t sub, int32_t i2, float r2, float r3) {
    DeviceParameterWords& w = device_parameter_words;
    switch (sub) {
        case 1:
            if (i2 >= 0) {
                w.cursor_step_flag = 0;
                w.cursor_step = std::max(static_cast<float>(i2), 1.0f);
            } else {
                w.cursor_step_flag = 1;
            }
            return;
        case 2:
            // Zero arguments become 1, so the ratio never divides by zero: 3 and -2 give step 2
            // and ratio 1.5.
            if (std::fabs(r2) < 0.000001f) r2 = 1.0f;
            if (std::fabs(r3) < 0.000001f) r3 = 1.0f;
            w.interaction_step = std::fabs(r3);
            w.interaction_ratio = std::fabs(r2 / r3);
            return;
        case 3: {
            const int32_t on = i2 != 0 ? 1 : 0;
            w.palette_mode = 1 - on;
            if (w.palette_mode == 1) {
                if (selected_device_kind() == DeviceKind::screen) parameters.colour_count = parameters.colour_steps + 1;
            } else {
                parameters.colour_count = parameters.colour_steps * parameters.main_colour_count + 2;
            }
            return;
        }
        case 4: {
            // Values beyond -1 to 1 count as 1, so line_mode ends as 2, 1 or 0 for -1, 0 or 1.
            const int32_t v = std::abs(static_cast<int64_t>(i2)) > 1 ? 1 : i2;
            w.line_mode = 1 - v;
            w.line_factor = r3 > 0.001f ? r3 * 0.015f : 0.015f;
            return;
        }
        default:
            return;
    }
}

void device_entry(int32_t d, int32_t sub, int32_t i2, int32_t i3, float r2, float r3) {
    DeviceEntry& e = device_table.entry[d];
    const bool raster_dot =
        device_parameter_words.pcl_raster_dot_switch != 0 && kind_of_device_number(d) == DeviceKind::pcl5;
    switch (sub) {
        case 0: {
            // A factor below 0.01, negative ones included, counts as 1 and changes nothing.
            // Otherwise lengths grow as units per cm shrink, so the paper size in device units
            // stays the same.
            const float f = r2 < 0.01f ? 1.0f : r2;
            e.units_per_cm /= f;
            e.line_width *= f;
            e.paper_width *= f;
            e.paper_height *= f;
            return;
        }
        case 1: e.kind = i2; return;
        case 2: {
            const int64_t v = static_cast<int64_t>(i2) * 1000 + i3;
            if (v >= INT32_MIN && v <= INT32_MAX) e.colour_code = static_cast<int32_t>(v);
            return;
        }
        case 3:
            e.line_width = r2;
            if (i3 != 0) e.raster_step = i3;
            return;
        case 4:
            // A device with no units per cm would make every length infinite.
            if (std::isfinite(r2) && r2 != 0.0f) e.units_per_cm = r2;
            return;
        case 5:
            e.x_margin = raster_dot ? std::max(r2, 0.1f) : r2;
            e.paper_width = r3;
            return;
        case 6:
            e.y_margin = raster_dot ? std::max(r2, 0.51f) : r2;
            e.paper_height = r3;
            return;
        case 7: pack_range(i2, i3, e.x_limit); return;
        case 8: pack_range(i2, i3, e.y_limit); return;
        // This switch is global although it is reached through a device number; margins already
        // stored are not raised by it.
        case 10: device_parameter_words.pcl_raster_dot_switch = i2; return;
        default: return;
    }
}

}  // namespace

void CHDVPR() {
    const CommandReaderBlock& r = command_reader;
    const int32_t i1 = r.integer_arguments[1];
    const int32_t sub = std::abs(i1 % 100);
    int32_t device = std::abs(i1 / 100);
    // A device number that is too high falls back to the last entry: with 3 devices, 705 sets sub
    // 5 of device 3.
    device = std::min({device, device_table.device_count, kDeviceEntries});
    const int32_t i2 = r.integer_arguments[2], i3 = r.integer_arguments[3];
    const float r2 = r.real_arguments[2], r3 = r.real_arguments[3];
    if (device <= 0) {
        global_words(sub, i2, r2, r3);
    } else {
        device_entry(device, sub, i2, i3, r2, r3);
    }
}

void CHFRPR() {
    const CommandReaderBlock& r = command_reader;
    FixedArray<float, 3>& box = fill_gradient.box_extent;
    const int32_t n = std::clamp(r.argument_count, 0, 3);
    if (n == 0) {
        box.fill(1.0f);
    } else {
        // Extents without an argument keep their earlier values.
        for (int32_t k = 1; k <= n; ++k) box[k] = r.real_arguments[k];
    }
    box[1] = std::fabs(box[1]);
}

}  // namespace gittron
