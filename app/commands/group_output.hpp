// Output command groups of the command reader: E (view or edit a user file), H (help and
// menu), K (screen, plot and built-in draw sequences), L (listings and output settings) and
// P (text window).
#pragma once

namespace gittron {

void run_e_group();
void run_h_group();
void run_k_group();
void run_l_group();
void run_p_group();

// The K group's screen switch (also run by the S group's one-colour command on a colour
// file device).
void screen_switch();

// The pending line of the redraw sequence (K R): "Y C:S C 0 -1:X R  :S C 1000" and a blank.
inline constexpr const char* kRedrawSequence = "Y C:S C 0 -1:X R  :S C 1000 ";

}  // namespace gittron
