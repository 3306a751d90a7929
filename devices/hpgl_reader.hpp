// Reading HP-GL family plot files back: the whole file redrawn on the screen preview, the
// picture being erased drawn in the background colour, a file of an earlier run checked and
// positioned for continuing it (palette and marks restored), and an HP-GL/2 file replayed
// onto the system printer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace gittron {

// Bytes of a plot file: fills the span from a byte offset; the count read, 0 at the end,
// -1 on a read error.
using ByteSource = std::function<int64_t(int64_t offset, std::span<char> out)>;

// One line of the file: text lines end at a line end; a PCL raster row holds exactly the
// byte count named before its "W", whatever those bytes are.
struct PlotLine {
    int64_t offset = 0;      // byte offset of its first byte
    int64_t end = 0;         // byte offset after its line end
    std::string text;        // without the line end (at most kMaxPlotLine bytes kept)
    bool ended = true;       // false for a last line without a line end
};
inline constexpr std::size_t kMaxPlotLine = 4096;

// Calls visit for each line from byte `start` until it returns false or the data end;
// false on a read error.
bool scan_plot_lines(const ByteSource& source, int64_t start, const std::function<bool(const PlotLine&)>& visit);
bool scan_plot_lines(int unit, int64_t start, const std::function<bool(const PlotLine&)>& visit);

// A mark line: "PU;" then a blank or the end of the line.
bool is_mark_line(std::string_view line);

// What a read-back found.
struct HpglReadResult {
    int32_t lines = 0;
    int32_t marks = 0;
    int64_t last_mark = -1;         // byte offset of the last mark line
    int64_t resume = -1;            // where new pictures of a continued file go
    bool refused = false;           // not a file of this program, cut short, or unreadable
    bool stopped = false;           // ended early by Esc
};

// Reads and draws the file as HPRED(k) does, from the byte source (k = 10: the printer
// replay). The device code, the graphics bracket and the text area are the caller's.
HpglReadResult read_hpgl_file(const ByteSource& source, int64_t start, int k, bool printer);

// k = 0 redraw the file, k < 0 continue a reopened file, k = 1 or 2 draw the picture since
// the last mark in the background colour (1 inside a graphics on/off bracket), k = 10 replay
// onto the system printer (as 0 unless the printer is the device).
void HPRED(int k);

}  // namespace gittron
