// The on-screen rotation loop of display state 0: the model turns, shifts or zooms as a
// line drawing of its bonds (and optionally atom discs), one step at a time, while keys and
// rotation-panel clicks steer it.
#pragma once

#include <cstdint>

#include "shell/hooks.hpp"

namespace gittron {

// axis 1, 2, 3 turns about screen x, y, z; 0 draws once; -1 zooms; -2 viewing distance.
// Leaves the model's coordinates at the reached view.
void REALT(int axis);
// 0 sets up the step angle from the speed words and the command's step; 2 takes the three
// speed ratios from the command's real arguments.
void REALIN(int k);
// Composes the angle turned so far into the accumulated view transform.
void REALPR();
// 0 start view (rotate and step modes) or centring (shift mode); +1 / -1 a quarter turn
// about the motion axis; 11, 12, 13 alignment on a lattice axis.
void REALFL(int k);

// The stepped form's turn of every atom by angle a about axis (1, 2, 3), or its shift by
// a x 5.729578 along it when shift is set.
void turn_or_shift_model(int32_t axis, float a, bool shift);

// Routines of sibling layers the rotation calls; the program installs them at start-up
// (install_program_hooks() in app/). Until then each does nothing.
struct RotationHooks {
    void (*turn_to_direction)() = no_action;  // turns the model so the direction vector faces the viewer
    void (*run_drawn)() = no_action;          // a run's last step is on the screen (tests look at it)
};
extern RotationHooks rotation_hooks;

}  // namespace gittron
