// The device and colour words the renderer reads, under the renderer's names. All the
// mapping onto the devices subsystem's blocks is kept here in one place.
#pragma once

#include <cstdint>

#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"

namespace gittron {

struct ColourState;

inline float plot_scale() { return colour_tables.plot_scale; }
inline float plot_origin_x() { return colour_tables.plot_origin_x; }
inline float plot_origin_y() { return colour_tables.plot_origin_y; }
inline float& device_resolution() { return device_table.line_width; }  // cm per resolution step
inline int32_t& dot_width() { return device_table.raster_step; }       // device dots per shading dot
inline float picture_scale() { return device_table.picture_scale; }    // device units per cm
inline int32_t colour_capability() { return device_table.output_class; }
inline int32_t colour_class() { return device_table.palette_class; }
inline int32_t raster_printer_flag() { return device_table.dot_raster; }
inline int32_t main_colour_count() { return parameters.main_colour_count; }
inline int32_t colour_step_count() { return parameters.colour_steps; }

// Shading values of the current object under the renderer's names, taken from what the
// colour model's FARBE(2) leaves in the shading words of the given colour words.
struct ObjectShading {
    float base = 0.0f;            // b
    float factor = 0.0f;          // a
    float dark = 0.0f;            // dark intensity
    float shadow_value = 0.0f;
    int32_t shadow_mode = 1;
    float shadow_depth_factor = 0.0f;
    float reflection = 0.0f;      // reflection constant K (size of the highlight spot)
    float fall_off = 0.0f;        // highlight fall-off factor
    int32_t highlight_digit = 0;
    float highlight_exponent = 0.0f;
    float highlight_gap = 0.0f;
    float rim = 0.0f, rim_fall_off = 0.0f, rim_offset = 0.0f, rim_threshold = 0.0f;
};
ObjectShading current_object_shading(const ColourState& c);

}  // namespace gittron
