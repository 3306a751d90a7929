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

// Window services by code (polling, updates, cursor, sleeper, pixel warning).
void WINFUN(int k);

// Text cell set by WSCALC(1).
struct TextCell {
    int32_t width = 7;
    int32_t height = 16;
    float font_scale = 1.0f;
    bool bold = false;
};
extern TextCell text_cell;

}  // namespace gittron
