// The screen selected as the program's start-up selects it, for sessions that draw.
#pragma once

#include "common/device_table.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "platform/window.hpp"

namespace gittron::testing_support {

inline void select_screen_as_at_start_up() {
    select_region(1);
    device_table.window_x_limit = graphics_width() - 1;
    device_table.window_y_limit = graphics_depth() - 1;
    device_table.entry[1].x_limit = graphics_width() - 1;
    device_table.entry[1].y_limit = graphics_depth() - 1;
    device_table.device_count = 8;
    SETDEV();
}

}  // namespace gittron::testing_support
