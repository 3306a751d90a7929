/*
 * Forwards hook calls from the lower layers to the panel's own routines through small lambdas, so
 * those layers call the panel only through the hook table and need none of its headers.
 */
#include "panel/panel_install.hpp"

#include "panel/panel_input.hpp"
#include "panel/panel_painter.hpp"
#include "panel/panel_services.hpp"
#include "panel/panel_status.hpp"
#include "panel/rotation_words.hpp"
#include "shell/hooks.hpp"

namespace gittron {

PanelServices panel_services;

void install_panel_hooks() {
    hooks.SFINTA = [](int code) { SFINTA(code); };
    hooks.SURFSE = [] { SURFSE(); };
    hooks.SURFAC = [](int action) { SURFAC(action); };
    hooks.panel_resized = [] { panel_resized(); };
    hooks.SURFIN = [](int k) { SURFIN(k); };
    hooks.SFREPA = [] { SFREPA(); };
    hooks.rotation_step_word = [] { return current_rotation_step(); };
}

}  // namespace gittron
