// The start dialog and the Window Size dialog.
#pragma once

#include <string>
#include <vector>

namespace gittron {

// Shows the start dialog with the banner. Returns true when start-up goes on (Continue,
// Full screen, a chosen window size), false for Quit.
bool show_start_dialog();

// Button callbacks: 0 closes the owning dialog, 2 keeps it open.
int SETW97();   // "Full screen": window mode 0
int SETWSZ();   // "Window Size"
int WSINFO();   // help of the Window Size dialog
int OBEQIT();   // "Oh, be quiet!" of the pixel warning

// Entries of the Window Size list for the current screen: "  WW  *  HH " texts.
std::vector<std::string> window_size_list();

}  // namespace gittron
