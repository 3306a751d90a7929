// A headless screen with the HP-GL/2 device selected, for the fuzz targets of the plot-file
// readers (they draw what they read onto the screen preview).
#pragma once

#include "app/program_hooks.hpp"
#include "common/blocks.hpp"
#include "common/device_table.hpp"
#include "devices/device_selection.hpp"
#include "platform/headless.hpp"
#include "platform/window.hpp"
#include "shell/command_reader.hpp"
#include "shell/text_lines.hpp"

namespace gittron::fuzzing {

inline bool set_up_preview_screen() {
    install_program_hooks();
    headless::reset(640, 480);
    reset_all_blocks();
    set_text_echo_to_stdout(false);
    GraphicsWindowSpec spec;
    spec.width = 640;
    spec.height = 480;
    open_graphics_window(spec);
    device_table.window_x_limit = 639;
    device_table.window_y_limit = 479;
    device_table.entry[1].x_limit = 639;
    device_table.entry[1].y_limit = 479;
    device_table.device_count = 8;
    SETDEV();
    return true;
}

}  // namespace gittron::fuzzing
