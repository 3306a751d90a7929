// PostScript/EPS plot files: begin, palette, moves and draws, marks, erase, read-back, end.
#pragma once

#include <cstdint>

namespace gittron {

void PSINI(int k);            // 0 or 3 begin a new file, -3 continue the existing one
void PSEND();                 // finish the file
void PSBEG();                 // copy the next block of the begin file
void PSERS(int32_t& word);    // erase the last picture (0), the current one (1) or all (2)
void PSRED(int k);            // replay the file onto the screen
void PSMARK();                // mark the end of a picture
void PSEMPT(int flag);        // flush the pending output line
void PSPLT();                 // move (pen word 1) or draw (pen word 0) to the pen words' point
void PSCLR();                 // colour change to the pen word
void PSPAL();                 // palette entry from the colour entry

}  // namespace gittron
