// The screen selected as the program's start-up selects it, for sessions that draw.
#pragma once

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/pen_words.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "platform/window.hpp"
#include "shell/graphics_window.hpp"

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

// A graphics window of width x height pixels with the screen selected in it.
inline void open_screen_window(int width, int height) {
    close_graphics_window();
    GraphicsWindowSpec spec;
    spec.width = width;
    spec.height = height;
    open_graphics_window(spec);
    select_screen_as_at_start_up();
}

// The graphics window as start-up opens it for window settings of start_width x start_height
// (the frame taken off as in window mode 3): its size (WSCALC), the screen's scale and line
// width (SYSCHK), the resizable window with the program's callback (GRAWIN), the text cell
// (WSCALC) and the screen selected (SETDEV). The framebuffer of such a session shows what
// the real window shows after the same lines.
inline void open_window_as_at_start_up(int start_width, int start_height) {
    close_graphics_window();
    ShellWords& s = shell_words;
    s.window_mode = 3;
    s.screen_width = screen_width();
    s.screen_depth = screen_depth();
    s.window_width = s.screen_width;
    s.window_depth = s.screen_depth;
    s.start_width = start_width;
    s.start_height = start_height;
    device_table.device_count = 8;
    WSCALC(0);
    SYSCHK();
    GRAWIN();
    select_region(1);
    WSCALC(1);
    SETDEV();
    pen.entry_index = 0;
    pen.entry_r = 0;
    pen.entry_g = 0;
    pen.entry_b = 0;
}

}  // namespace gittron::testing_support
