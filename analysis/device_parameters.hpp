// Device parameters and the box extent: CHDVPR changes one device-table entry or one of
// the global device words; CHFRPR sets the box extent (the packing range of the data-set
// reader). Both read the current command arguments.
#pragma once

#include <cstdint>

namespace gittron {

// Global device words set through CHDVPR (device 0).
struct DeviceParameterWords {
    int32_t cursor_step_flag = 0;      // 1: the cursor moves by its own step rule
    float cursor_step = 1.0f;
    float interaction_step = 1.0f;
    float interaction_ratio = 1.0f;
    int32_t palette_mode = 1;          // 1: one ramp per colour step; 0: steps x main colours
    int32_t line_mode = 1;
    float line_factor = 0.015f;
    int32_t pcl_raster_dot_switch = 0;
};
extern DeviceParameterWords device_parameter_words;

// Selector i1 = device x 100 + sub (device limited to the device count; 0 = global words).
void CHDVPR();
// Box extent := real arguments 1..n (1, 1, 1 without arguments); the first made |first|.
void CHFRPR();

}  // namespace gittron
