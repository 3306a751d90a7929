// Services of sibling layers that the panel uses: the stroke-font text of the 2-D additions
// for its labels and the formula's element codes for the key grid. The program installs them
// at start-up (install_panel_services() in app/); until then each is a stand-in that does
// the least: labels are not drawn, the key grid shows no elements, waiting does nothing.
#pragma once

#include <cstdint>

#include "common/fixed_array.hpp"
#include "shell/hooks.hpp"

namespace gittron {

inline void no_text(int32_t, int32_t, const char*, int32_t) {}
inline void no_text_extent(const char*, int32_t, float& left, float& right) { left = right = 0.0f; }
inline int32_t no_formula(int32_t*, int32_t) { return 0; }

struct PanelServices {
    // Draws text in the stroke font with its lower left at pixel (x, y) of the screen, in the
    // current colour and the parameter block's text sizes.
    void (*draw_text)(int32_t x, int32_t y, const char* text, int32_t length) = no_text;
    // How far the text that draw_text draws from pixel x reaches left (negative) and right of
    // x along its base line, in pixels.
    void (*text_extent)(const char* text, int32_t length, float& left, float& right) = no_text_extent;
    // Element codes of the model's formula in Hill order; returns the count (at most `room`).
    int32_t (*formula)(int32_t* codes, int32_t room) = no_formula;
    // Called while the panel waits with nothing to read (tests feed their next input here).
    void (*idle)() = no_action;
};

extern PanelServices panel_services;

}  // namespace gittron
