/*
 * Fills the shell's hook table by plain assignment, so a repeated call stores the same routines
 * again; the graphics_on hook reads the open flag afresh when asked.
 */
#include "devices/device_hooks.hpp"

#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/text_area.hpp"
#include "shell/hooks.hpp"

namespace gittron {

void install_device_hooks() {
    hooks.TXTWDW = TXTWDW;
    hooks.TXTSV = TXTSV;
    hooks.PCERS = PCERS;
    hooks.TCOLRS = TCOLRS;
    hooks.RGBTST = RGBTST;
    hooks.GRAFTM = GRAFTM;
    hooks.INTEP = INTEP;
    hooks.SETDEV = SETDEV;
    hooks.graphics_on = [] { return device_layer.graphics_open != 0; };
}

}  // namespace gittron
