// The graphics window: its size, creation, callback, close box and window services.
#pragma once

#include <cstdint>

#include "platform/window.hpp"

namespace gittron {

// Standard window sizes offered by the Window Size dialog (after the screen size).
inline constexpr int kStandardSizes[5][2] = {{1600, 1200}, {1280, 1024}, {1024, 768}, {800, 600}, {640, 480}};

// k = 0: window size from the screen size, the start size and the window mode;
// k != 0: text cell and font scale.
void WSCALC(int k);

// Screen device limits and scale from the window size, mouse bounds, text attributes.
void SYSCHK();

// Creates the graphics window.
void GRAWIN();

// Callback of the graphics region (resize, keys, clicks); returns 2.
int CLBACK(const WindowEvent& event);

// Close box: finishes the picture and the Echo file; returns 2 (the program then stops).
int EXITPR();

// Window services by code (polling, updates, cursor, sleeper, pixel warning): WindowService.
void WINFUN(int k);

// Codes of WINFUN.
struct WindowService {
    // Long operations poll here: window events, then status 1 on Esc or a resize.
    static constexpr int poll_escape = 1;
    static constexpr int update = -1;  // show the graphics region on the screen now (0 alike)
    static constexpr int normal_cursor = 2;
    static constexpr int busy_cursor = -2;
    static constexpr int clear_key_code = 4;
    static constexpr int pixel_warning = 5;  // the dialog that some pixels read back wrong
    static constexpr int sleep_window = 6;   // the modal sleep window
    static constexpr int suspend_sleeper = 7;  // unless the sleeper is off
    static constexpr int arm_sleeper = -7;     // and the idle time starts now
    // The sleeper's clock is read every so many polls: fewer while the rotation runs.
    static constexpr int sleeper_polls_for_rotation = 8;
    static constexpr int sleeper_polls_normal = -8;
    // The palette is applied and the picture under the text area saved.
    static constexpr int apply_palette_save_under_text = 9;
    static constexpr int palette_test = 10;        // how the screen shows the palette (RGBTST)
    static constexpr int sleeper_indicator = 12;   // shown in indicator mode while nothing moves
};

// Text cell set by WSCALC(1).
struct TextCell {
    int32_t width = 7;
    int32_t height = 16;
    float font_scale = 1.0f;
    bool bold = false;
};
extern TextCell text_cell;

}  // namespace gittron
