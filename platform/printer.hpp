// The printer: a job with a page in printer pixels; drawing goes to it while region 3 is
// selected (select_region(3)). Closing with print turns the page into PostScript and hands
// it to `lp` (an argument vector, never a shell); headless, the PostScript is kept
// (headless::printed_jobs).
#pragma once

#include <string>

namespace gittron {

constexpr int printer_region = 3;

void set_printer_orientation(int orientation);  // 1 portrait, 2 landscape
// Opens a printer job (with the printer dialog in the real backend); false = none chosen.
bool open_printer(bool with_dialog = true);
bool printer_is_open();
// The page in pixels (the printer's resolution, 300 per inch).
bool get_graphical_resolution(int& width, int& height);
void set_line_width(int pixels);                 // for lines drawn on the printer
bool close_printer();                            // prints; false when printing failed
void close_printer_only();                       // discards the job

}  // namespace gittron
