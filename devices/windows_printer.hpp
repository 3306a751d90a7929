// The system printer (device 8): its pictures go into an HP-GL/2 plot file, which is replayed
// onto a printer page and printed through the platform printer; and the drawing area copied
// to a BMP file or the clipboard and back.
#pragma once

#include <cstdint>

#include "devices/device_writer.hpp"

namespace gittron {

// The printer page behind the device layer (device code 8, only while the HP-GL/2 file is
// printed): lines in the palette colours, in the page's pixels; moves also move the preview pen.
class PrinterWriter final : public DeviceWriter {
public:
    bool end() const override;  // the HP-GL/2 file closed and the job closed without printing
    void move() const override;
    void draw() const override;
    void colour() const override;
    void palette_entry() const override;  // entry 0 (the background) is left as it is
};

struct PrinterWords {
    int32_t printer_open = 0;             // 1 while a printer job is open
    int32_t page_width = 0, page_height = 0;  // the page in pixels at the last set-up
    int32_t clipboard_filled = 0;         // 1 after the drawing area was put on the clipboard
};

extern PrinterWords printer_words;

// |k| = 1 printer set-up, 2 print the plot file, 4 close the job without printing (these
// only while the printer is the device); 5 the drawing area to a BMP file (k > 0) or the
// clipboard (k < 0); 6 a BMP file (k > 0) or the clipboard (k < 0) into the drawing area.
// Status word: 4 when no printer was opened, 1 when printing failed.
void WINPRT(int k);

}  // namespace gittron
