// Hooks: the routines of higher layers that lower layers call. Layers link downwards only
// (platform, common, shell, then structure and devices, then render, analysis and panel,
// then app), so a shell, structure or devices routine that must reach the text area, the
// screen device, the parameter changer or the control panel calls it through this table.
//
// Each layer that provides one of these routines installs it at start-up
// (install_device_hooks(), install_analysis_hooks(), ...; the program calls all of them through
// install_program_hooks() in app/). Until then a hook does the least: no text area (nothing
// saved, cleared or paged), no screen device, no parameter changer, no control panel, no
// picture scale or cursor point mapping.
//
// The table is wiring, not program state: reset_all_blocks() leaves it alone, and only the
// install routines write it. A test that wants the bare stand-ins back assigns Hooks{}.
// Every hook is always callable, so callers never test one first; the other hook tables
// (listing_hooks, rotation_hooks, panel_services) default to stand-ins the same way, and
// docs/architecture.md lists all four.
#pragma once

#include <cstdint>

#include "common/device_modes.hpp"
#include "shell/panel_codes.hpp"

namespace gittron {

inline void no_action() {}
inline void no_action(int) {}
inline void no_action(GraphicsService) {}
inline void no_action(PictureControl) {}
inline bool no_graphics() { return false; }
inline float at_rest() { return 0.0f; }
inline bool take_value(int, int, float) { return true; }
inline int32_t as_read(int32_t v) { return v; }
inline float as_read(float v) { return v; }

struct Hooks {
    // Text area (devices/text_area.hpp).
    void (*TXTWDW)(int k) = no_action;  // save, restore or clear the picture under the text area
    void (*TXTSV)(int k) = no_action;   // paging check before writing lines
    void (*PCERS)(int k) = no_action;   // clear the text lines
    void (*TCOLRS)(int k) = no_action;  // text colour for the background
    void (*RGBTST)() = no_action;       // measure how the screen shows the palette

    // Screen device (devices/device_layer.hpp, devices/device_selection.hpp).
    void (*GRAFTM)(GraphicsService k) = no_action;  // graphics services
    void (*INTEP)(PictureControl op) = no_action;   // picture control
    void (*SETDEV)() = no_action;       // select the current device
    // The graphics are on: a GRAFTM(on) has not been followed by its GRAFTM(off) yet.
    bool (*graphics_on)() = no_graphics;

    // Parameter changer (analysis/parameter_changer.hpp).
    void (*CHAPAR)(int code) = no_action;
    // Selection expression (analysis/selection.hpp), for the control panel's preview of a
    // selection typed into a parameter page.
    void (*DECAST)(int mode) = no_action;
    // Bounds of the parameter words (analysis/parameter_bounds.hpp) for the same words read
    // from a data set: whether a ZPAR field takes its value, and a CONN bond's style code and
    // radius as the commands that set them bound them. The stand-ins take values as read.
    bool (*zpar_value_taken)(int group, int field, float value) = take_value;
    int32_t (*bounded_style_code)(int32_t style) = as_read;
    float (*bounded_bond_radius)(float radius) = as_read;

    // Picture scale (structure/picture_scale.hpp): fix (1) and restore (2) the scale and origin.
    void (*FACBER)(int mode) = no_action;
    // The cursor point between the whole window and a page cell or the Echo scaling
    // (render/picture/model_slots.hpp).
    void (*RENCUR)(int mode) = no_action;

    // Control panel: status display and line input (never called while no panel is active).
    void (*SFINTA)(int code) = no_action;
    void (*SURFSE)() = no_action;
    void (*SURFAC)(int action) = no_action;  // lower layers: PanelAction::picture_background
    void (*panel_resized)() = no_action;     // lay the panel out again for the new window size
    // Paint the whole panel again (PanelRebuild::whole_panel: its layout stands, the colours
    // changed).
    void (*SURFIN)(int k) = no_action;
    // Paint the panel's first groups again (after the plot file went to the printer port).
    void (*SFREPA)() = no_action;
    // The on-screen rotation's current step (radians; 0 while it is at rest or not running).
    float (*rotation_step_word)() = at_rest;
};

extern Hooks hooks;

}  // namespace gittron
