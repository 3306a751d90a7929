// HP-GL family plot files: HP-GL for pen plotters (device 3), PCL 5 with HP-GL/2 lines and
// PCL raster rows (device 4), and HP-GL/2 with a 256-pen palette and polyline-encoded
// coordinates (device 5, also the file that the system printer prints). Begin, prologue and
// trailer, marks, erasing, pen moves and draws, pens and palette entries.
#pragma once

#include <cstdint>

#include "devices/plot_file_io.hpp"

namespace gittron {

// The HP-GL family behind the device layer: one file, begun, marked, erased and read back
// the same way; the three formats differ in how they write points, colours and dots.
class HpglFamilyWriter : public PlotFileWriter {
public:
    void replay() const override;
    void mark() const override;

private:
    void open(int k) const override;
    void close() const override;  // the file closed; the printer's job too when the printer is the device
    void erase_file(int32_t& word) const override;
};

// HP-GL for pen plotters (device 3): pens by number.
class HpglWriter final : public HpglFamilyWriter {
public:
    void colour() const override;  // the pen selected, and shown in its screen colour

private:
    void write() const override;
    void select_colour() const override;
};

// PCL 5 (device 4): HP-GL/2 lines and PCL raster rows of dots.
class Pcl5Writer final : public HpglFamilyWriter {
public:
    void colour() const override {}  // the dot shaders choose the dots' colours
    void dot() const override;
    void raster(int op) const override;

private:
    void write() const override;
    void select_colour() const override {}
};

// HP-GL/2 (device 5, also the system printer's file): a palette and encoded points.
class Hpgl2Writer final : public HpglFamilyWriter {
public:
    void dot() const override;
    void flush(bool for_read_back) const override;
    void palette_entry() const override;

private:
    void write() const override;
    void select_colour() const override;
};

inline constexpr char kEscape = 27;

struct HpglWords {
    int32_t x_max = 0, y_max = 0;  // maxima of the selected entry's limits, set at every begin
    int32_t pcl_doubling = 0;      // 1 for a PCL 5 file begun at 600 dots per inch
    // HP-GL/2 output line: 0 no PE instruction open, 1 PE data, 2 palette entries pending.
    int32_t pe_state = 0;
    int32_t palette_run = 0;       // 1 while the whole palette is sent at the first mark
    int64_t mark_offset = -1;      // byte offset of the mark line of the picture being drawn
    // The resolution code and shading tens digit the open file was begun with: its trailer
    // follows them, whatever device has been selected since.
    int32_t file_resolution_code = 0;
    int32_t file_shading_tens = 0;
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
