// State of the open plot file, shared by the plot-file writers and readers.
#pragma once

#include <cstdint>

#include "common/fixed_text.hpp"

namespace gittron {

inline constexpr int kPlotLineWidth = 84;
inline constexpr int kAbsoluteMoveLimit = 128;
// Room behind the last column of the output line: a writer may format a token in place
// there before it knows how much of it fits.
inline constexpr int kPlotLineSpill = 32;

struct PlotFileState {
    int32_t mark_count = 0;          // mark lines in the file (pictures begun)
    int32_t begin_block_lines = 0;   // non-comment lines read by the last begin-block copy
    int32_t lines_since_mark = 0;    // output lines written since the last mark line
    int32_t last_pen = -9;           // colour last written as a colour token; -9 none
    int32_t erase_count = 0;         // pictures an erase removes (set by the erase command)
    int32_t append_mark = 0;         // 1 when the plot-file command continued an existing file
    int32_t line_position = 1;       // next free column of the output line
    int32_t output_mode = 0;         // 0 begun, 1 normal, -1 write now, -2 discard until the next mark

    // Line state.
    int32_t last_x = 0, last_y = 0;  // last point written
    int32_t relative_moves = 129;    // writer calls since the last absolute move
    int32_t absolute_limit = kAbsoluteMoveLimit;
    int32_t palette_top = 249;
    int32_t deferred_colour = 0;     // colour selected before the first mark of a new file
    FixedText<kPlotLineWidth + kPlotLineSpill> output_line;  // columns beyond the width are never written out
    char operation = ' ';

    // PostScript: 0 plain page turned to landscape, 1 EPS turned by -90 degrees, -1 EPS
    // upright: the form of the file open (or last begun). Its orientation switch and
    // offsets are in the shift slots.
    int32_t postscript_form = 1;

    // Where things are in the file, counted in lines: the next line written, and the mark
    // line of the picture being drawn (an erase cuts there).
    int32_t record_count = 0;
    int32_t mark_record = 0;
    // The pen as handed in, before clipping to the page, and whether the next draw must
    // first move to where it enters the page.
    int32_t true_x = 0, true_y = 0;
    int32_t move_pending = 1;
    int32_t clip_x = 0, clip_y = 0;  // the last point handed to the writer after clipping

    // Whether the plot file's unit is open, as found at this version of the unit table
    // (0: not asked yet).
    std::uint64_t unit_check_version = 0;
    int32_t unit_check_unit = 0;
    bool unit_check_open = false;
};

extern PlotFileState plot_file;

}  // namespace gittron
