// Inside of a Dialog (for the backends and the headless script).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.hpp"

namespace gittron {

struct Dialog::State {
    std::string caption;
    const void* caption_variable = nullptr;
    std::function<std::string()> caption_getter;
    std::uint32_t background = 0;
    bool has_background = false;
    unsigned styles = 0;
    DialogIcon icon = DialogIcon::none;
    int x = -1, y = -1;
    bool style_3d = false;
    bool fixed_font = false;
    std::vector<DialogControl> controls;

    // Modifiers waiting for the next control.
    std::uint32_t next_button_colour = 0;
    bool has_next_button_colour = false;
    std::uint32_t text_colour = 0;
    bool has_text_colour = false;
    std::uint32_t next_area_background = 0;
    bool has_next_area_background = false;
    bool next_centre = false, next_right = false, next_focus = false;
    int next_min = 0, next_max = 0;
    bool next_limits = false;
    int next_step = 0;

    DialogCallback startup, on_close;
    bool open = false;
    bool modal = true;
    int* control = nullptr;
    std::shared_ptr<void> backend;  // the real backend's window

    DialogControl& add(ControlKind kind);
};

// Modal dialogs being shown, innermost last.
std::vector<Dialog*>& open_dialogs();

}  // namespace gittron
