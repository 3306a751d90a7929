// The printer: a job with a page in printer pixels; drawing goes to it while region 3 is
// selected (select_region(3)). Closing with print turns the page into PostScript and hands
// it to `lp` (an argument vector, never a shell); headless, the PostScript is kept
// (headless::printed_jobs) and nothing is sent.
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
void close_printer_only();                       // discards the job

// What became of a page closed with print.
enum class PrintOutcome {
    spooled,     // lp took the job
    kept,        // without a display: kept by the program, nothing sent
    no_spooler,  // no program lp on the PATH
    not_taken,   // lp failed, or the page could not be handed to it
    no_job,      // no printer job was open
};
PrintOutcome close_printer();                    // prints the page and ends the job

// Hands a PostScript page to the spooler: `lp` with the page's temporary file as its only
// argument, found on the PATH and started without a shell; waits for it.
PrintOutcome spool_postscript(const std::string& postscript);

}  // namespace gittron
