// PostScript/EPS plot files: begin, palette, moves and draws, marks, erase, read-back, end.
#pragma once

#include <cstdint>

#include "devices/plot_file_io.hpp"

namespace gittron {

// PostScript and EPS plot files (device 6) behind the device layer.
class PostScriptWriter final : public PlotFileWriter {
public:
    void replay() const override;
    void mark() const override;
    void flush(bool for_read_back) const override;
    void palette_entry() const override;
    // Moves, draws and colours straight to PSPLT and PSCLR, without the virtual write and
    // select_colour of every plot file.
    void move() const override;
    void draw() const override;
    void colour() const override;

private:
    void open(int k) const override;
    void close() const override;
    void erase_file(int32_t& word) const override;
    void write() const override;
    void select_colour() const override;
};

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
