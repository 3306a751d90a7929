// The panel's status entry and its rebuild and reset routines: SFINTA (what the program is
// doing: waiting, busy, a prompt that needs the answer group ...), SURFIN (rebuild the whole
// panel), SFREPA (repaint the first groups), SFERAS (reset the page and the line).
#pragma once

#include "shell/panel_codes.hpp"

namespace gittron {

void SFINTA(int code);
// k = 0 reads the menu file and lays the panel out again; k > 0 repaints; k < 0 repaints only
// when a page or an input change is pending. Refused with 312 while a plot device is selected.
void SURFIN(int k);
void SFREPA();
void SFERAS(int k);
// 1: the rotation panel replaces the top strip (a full repaint); 2: the normal strip returns.
void SURFOR(int m);

// The window changed size: lay the panel out again and repaint it, whatever the device.
void panel_resized();

// Z M: 0 shows (or repaints) the panel, 1 switches it off.
void panel_command(int argument);

}  // namespace gittron
