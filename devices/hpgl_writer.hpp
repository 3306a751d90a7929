// HP-GL family plot files: HP-GL for pen plotters (device 3), PCL 5 with HP-GL/2 lines and
// PCL raster rows (device 4), and HP-GL/2 with a 256-pen palette and polyline-encoded
// coordinates (device 5, also the file that the system printer prints). Begin, prologue and
// trailer, marks, erasing, pen moves and draws, pens and palette entries.
#pragma once

#include <cstdint>

namespace gittron {

inline constexpr char kEscape = 27;

struct HpglWords {
    int32_t x_max = 0, y_max = 0;  // maxima of the selected entry's limits, set at every begin
    int32_t pcl_doubling = 0;      // 1 for a PCL 5 file begun at 600 dots per inch
    // HP-GL/2 output line: 0 no PE instruction open, 1 PE data, 2 palette entries pending.
    int32_t pe_state = 0;
    int32_t palette_run = 0;       // 1 while the whole palette is sent at the first mark
    int64_t mark_offset = -1;      // byte offset of the mark line of the picture being drawn
};

extern HpglWords hpgl;

void HPINI(int k);           // k >= 0 begin a new plot file, k < 0 reopen and continue one
void HPEND();                // finish and close it
void HPBEG();                // copy the next begin-file block (escape notation applied)
void HPMARK();               // mark the start of a picture
void PPALST();               // HP-GL/2: the whole palette
void HPERS(int32_t& word);   // erase: 0 the last pictures, otherwise the picture being drawn
void HPPLT();                // HP-GL move (pen word 1) or draw (0), devices 3 and 4
void HPCLR();                // HP-GL pen select from the pen word
void HPRAST();               // one PCL raster row from the dot-raster words
void HPPCL5(int k);          // PCL raster on (k >= 0) or off (k < 0)
void PPLT();                 // HP-GL/2 encoded move or draw
void PCLR();                 // HP-GL/2 encoded pen select
void PPAL();                 // HP-GL/2 palette entry of the colour entry
void PWR();                  // write the output line when it is full or forced
void PEMPTY(int k);          // flush the output line (k != 0: not while discarding)

// Lightening factor of palette entry i (HP-GL/2 colours are moved towards white by 1/F).
float palette_lightening(int32_t i);

}  // namespace gittron
