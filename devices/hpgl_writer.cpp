/*
 * Writes plot files of the HP-GL family and takes pictures out of them again. HPINI opens a file
 * with its prologue, HPMARK begins each picture, HPERS cuts pictures off the end, and HPEND adds
 * the trailer and closes. HPPLT, HPCLR, HPRAST and HPPCL5 write whole records at once, while PPLT,
 * PCLR and PPAL gather HP-GL/2 text in plot_file.output_line until PWR sends it. Both routes share
 * plot_file and hpgl, above all output_mode and pe_state, and the reader relies on the layout
 * written here. The writer classes at the end connect these routines to the device layer.
 */
#include "devices/hpgl_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/device_kind.hpp"
#include "devices/begin_file.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/hpgl_reader.hpp"
#include "devices/page_clip.hpp"
#include "devices/plot_file_io.hpp"
#include "devices/pen_plot.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/polyline_encoding.hpp"
#include "devices/windows_printer.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/messages.hpp"

namespace gittron {

// pe_state is 0 with no instruction open, 1 inside a PE, and 2 while palette entries wait in the
// output line. mark_offset is -1 until the file has a mark.
GITTRON_BLOCK(HpglWords, hpgl);

namespace {

constexpr int kFlushColumn = 68;  // the output line is written once it passes this column

int plot_unit() { return control_block.plot_file_unit; }
// The device the open file was begun for, 0 when none is open. It can differ from
// device_table.device_number once another device is selected, so closing code must go by this one.
int32_t open_device() { return parameters.open_plot_file_device; }
bool pe_device() { return open_device() == kHpgl2Device || open_device() == kWindowsPrinterDevice; }
bool file_open() {
    const int32_t d = open_device();
    return (d == kHpglDevice || d == kPcl5Device || pe_device()) && unit_is_open(plot_unit());
}
// An output_mode of -2 drops output after an erase or a reopening until the next mark; -1 forces
// the line out at the next PWR, and 1 is the normal state.
bool discarding() { return plot_file.output_mode < -1; }

void write_line(std::string_view line) {
    if (unit_is_open(plot_unit())) write_record(plot_unit(), line);
}

std::string esc(std::string_view rest) { return std::string(1, kEscape) + std::string(rest); }

void append(std::string_view s) { append_to_output_line(s); }

// The page of the writers: the selected entry's extent from the origin.
PageBox page() { return PageBox{0, 0, hpgl.x_max, hpgl.y_max}; }

// ---- Prologue and trailer ---------------------------------------------------------------

void write_prologue() {
    const DeviceTable& t = device_table;
    // The code carries two digits with separate meanings: 23 gives u = 3 and tens = 2.
    const int32_t r = t.resolution_code, u = r % 10, tens = r / 10;
    const int32_t s = t.shading_tens;
    const int32_t d = t.device_number;
    if (d == kHpglDevice) {
        if (s == 0) {
            write_line(esc(".(IN"));
            write_line(esc(".N;19:") + esc(".M:") + esc(".I100;;17:;"));
            write_line(u == 2 || u == 4 ? "PS3;VS9.;PU;SP1" : "VS9.;PU;SP1");
        } else {
            write_line(esc("%0A") + esc("%-1B"));
            RecordWriter w;
            w.lit("BP;IN;PS").i(5, hpgl.x_max).lit(",").i(5, hpgl.y_max).lit(";PW").f(4, 2, 11.0 * t.line_width);
            w.lit(s >= 2 ? ";NP7;MT1;TR0;SP1;" : ";NP7;TR0;SP1;");
            write_line(w.str());
        }
        return;
    }
    if (d == kPcl5Device) {
        float f = 2.0f;
        if (tens == 1) f = 1.0f;
        if (tens == 2) {
            f = 1.0f;
            // With tens = 2 the SC range is doubled: 3389 by 2180 becomes 6778 by 4360. HPPCL5
            // reads the same flag later, which is why HPINI clears it for each file.
            hpgl.pcl_doubling = 1;
        }
        const int g = hpgl.pcl_doubling + 1;
        RecordWriter w;
        if (u < 3) {
            write_line(esc("E") + esc("&l26a1O") + esc("%1B"));
            w.lit("IN;TR0;SP1;SC0,").i(4, 3389 * g).lit(",0,").i(4, 2180 * g).lit(";IP0,0,11477,7382;PW0");
        } else {
            write_line(esc("E") + esc("&l2a1O") + esc("%1B"));
            w.lit("IN;TR0;SP1;SC0,").i(4, 3180 * g).lit(",0,").i(4, 2250 * g).lit(";IP0,0,10769,7620;PW0");
        }
        w.f(6, 5, 0.08467 * f);
        write_line(w.str());
        return;
    }
    // HP-GL/2, also for the system printer.
    write_line(esc("%-1B"));
    RecordWriter w;
    // The page is 300 units wider than x_max because PPLT shifts each x by 300.
    w.lit("BP;IN;PS").i(5, hpgl.x_max + 300).lit(",").i(5, hpgl.y_max).lit(";PW").f(4, 2, 12.0 * t.line_width);
    std::string line = w.str() + ";NP256;TR0;RO0;SP1;";
    const int32_t sm = s % 10;
    // "SP1;" is the last four characters, so the insertion puts "MT1;" just before it.
    if (sm == 2 || sm == 3) line.insert(line.size() - 4, "MT1;");
    if (sm == 1 || sm == 3) line.replace(line.find("RO0;"), 4, "RO90;");
    write_line(line);
    if (s > 9) write_line("PU;SP1;");
}

void write_trailer() {
    const int32_t d = open_device();
    if (d == kHpglDevice) {
        // Uses the codes stored when the file was begun, since the selection may have changed. The
        // forms must match is_own_trailer in the reader.
        write_line(hpgl.file_resolution_code < 5 ? "SP0;" + esc(".)") : "PU;SP0;" + esc("%0A") + esc("E"));
    } else if (d == kPcl5Device) {
        write_line(esc("E"));
    } else {
        std::string line = "PU;SP0;" + esc("%0A") + esc("E");
        if (hpgl.file_shading_tens % 10 != 0) line += esc("%-12345X");
        write_line(line);
    }
}

// ---- HP-GL/2 output line ----------------------------------------------------------------

// The output line holds nothing but the "PE" that opens an instruction.
bool bare_pe() {
    const PlotFileState& p = plot_file;
    // line_position is the next free column, so 3 means exactly two characters are in the line.
    return hpgl.pe_state == 1 && p.line_position == 3 && p.output_line.slice(1, 2) == "PE";
}

// Closes the open PE instruction: ';' and the line written (dropped while discarding).
void close_pe() {
    PlotFileState& p = plot_file;
    // Tested before pe_state is cleared, because bare_pe depends on it. The clearing must in turn
    // precede PEMPTY, or PWR would add a second ';' and begin another PE.
    const bool bare = bare_pe();
    hpgl.pe_state = 0;
    if (discarding() || bare) {
        if (discarding()) p.output_mode = 1;
        p.line_position = 1;
    } else {
        append(";");
        PEMPTY(0);
    }
}

void open_pe() {
    append("PE");
    hpgl.pe_state = 1;
}

// PE data may follow: palette entries pending in the line are written first, and the PE
// instruction opened again at the last point (an absolute pen-up move), so the reader
// and the pen are where the data expects them.
void ensure_pe_open() {
    PlotFileState& p = plot_file;
    if (hpgl.pe_state == 1) return;
    // The waiting PC entries have to go out as a line of their own before "PE" is appended.
    if (hpgl.pe_state == 2) {
        p.output_mode = -1;
        PWR();
    }
    open_pe();
    if (p.mark_count > 0) {
        std::string point = "<=";
        append_pe_number(point, p.last_x);
        append_pe_number(point, p.last_y);
        append(point);
        p.relative_moves = 0;
    }
}

void write_pe_point(bool draw, int32_t x, int32_t y) {
    PlotFileState& p = plot_file;
    ensure_pe_open();
    p.relative_moves += 1;
    // Every so many steps a move is written absolute, so that a reader need not rely on
    // differences alone. From (1300, 200) a draw to (1350, 180) is written as 50 and -20, whereas
    // an absolute move carries 1350 and 180.
    const bool absolute = p.relative_moves > p.absolute_limit;
    std::string text;
    if (draw) {
        append_pe_number(text, x - p.last_x);
        append_pe_number(text, y - p.last_y);
    } else {
        text += '<';
        if (absolute) {
            text += '=';
            append_pe_number(text, x);
            append_pe_number(text, y);
        } else {
            append_pe_number(text, x - p.last_x);
            append_pe_number(text, y - p.last_y);
        }
    }
    p.last_x = x;
    p.last_y = y;
    append(text);
    PWR();
    // A draw is never written absolute: the count starts again without an absolute point.
    if (absolute) p.relative_moves = 0;
}

// Byte offset of the m-th mark line of the file; -1 when the file has fewer marks.
int64_t offset_of_mark(int32_t m) {
    int64_t found = -1;
    int32_t marks = 0;
    scan_plot_lines(plot_unit(), 0, [&](const PlotLine& line) {
        if (!is_mark_line(line.text)) return true;
        // Marks count from 1: with m = 3 the first two are passed over and the offset of the third
        // is returned.
        if (++marks < m) return true;
        found = line.offset;
        return false;
    });
    return found;
}

// Cuts the file at a byte offset; what is written next follows there.
void cut_at(int64_t offset) {
    // The file is ended only after the positioning succeeded; otherwise it would be cut at some
    // other place.
    if (position_unit(plot_unit(), offset) == Io::ok) endfile_unit(plot_unit());
}

}  // namespace

float palette_lightening(int32_t i) {
    const int32_t steps = std::max(parameters.colour_steps, 1);
    // Example with 10 steps: entries 2 and 12 both give m = 1 and a factor of 3. t is 6, so entry
    // 11 with m = 10 gives 3 + 0.1 * 16 = 4.6. The double remainder keeps m in 1 to steps for
    // entries 0 and 1 as well.
    const int32_t m = ((i - 2) % steps + steps) % steps + 1;
    const int32_t t = static_cast<int32_t>(0.667f * static_cast<float>(steps));
    if (m <= t) return 3.0f;
    const float d = static_cast<float>(m - t);
    return 3.0f + 0.1f * d * d;
}

void HPBEG() {
    const BeginBlock block = read_begin_block(true);
    // HPINI and HPEND test this count after the call: a block that was found replaces the built-in
    // prologue or trailer.
    plot_file.begin_block_lines = block.counted;
    for (std::string line : block.lines) {
        // Escape notation: each group of five characters that begins "<ES" is the escape
        // character ("<ESC>E" is written as ESC and 'E').
        for (std::size_t j = 0; j + 3 <= line.size(); ++j) {
            if (line.compare(j, 3, "<ES") == 0) line.replace(j, std::min<std::size_t>(5, line.size() - j), 1, kEscape);
        }
        write_line(line);
    }
}

void HPINI(int k) {
    PlotFileState& p = plot_file;
    // The open file is finished first, in the form it was begun in and with its own output
    // mode; only then does the new selection take over.
    if (!open_plot_file(k, HPEND)) return;
    p.output_mode = 0;
    hpgl.pcl_doubling = 0;
    // Kept for the trailer, which has to suit the file and not a later selection.
    hpgl.file_resolution_code = device_table.resolution_code;
    hpgl.file_shading_tens = device_table.shading_tens;
    const DeviceEntry& e = selected_entry();
    hpgl.x_max = limit_max(e.x_limit);
    hpgl.y_max = limit_max(e.y_limit);
    hpgl.pe_state = 0;
    hpgl.palette_run = 0;
    hpgl.mark_offset = -1;
    if (k < 0) {
        MONIT(0);
        HPRED(-1);  // closes the file again when it cannot be continued
        if (control_block.status != 0) return;
        // Nothing is written to a continued file before its next mark, so stray output cannot land
        // between the old pictures and the new.
        p.output_mode = -2;
    } else {
        shell_words.file_part_selector = device_table.device_number;
        MACH(4);
        control_block.status = 0;
        HPBEG();
        if (p.begin_block_lines == 0) write_prologue();
        reset_plot_writer();
    }
    // Set last: after a refused continuation this is not reached, and the drawing routines take no
    // file to be open.
    parameters.open_plot_file_device =
        device_table.windows_printer == 8 ? kWindowsPrinterDevice : device_table.device_number;
}

void HPEND() {
    if (parameters.open_plot_file_device == 0) return;
    // The pending HP-GL/2 line belongs to the last picture: written and its PE closed
    // before the trailer or a closing block.
    if (pe_device()) close_pe();
    HPBEG();
    if (plot_file.begin_block_lines == 0) write_trailer();
    // Ends the file here, so that what remains of a longer earlier content, such as the old
    // trailer of a continued file, is gone.
    if (unit_is_open(plot_unit())) endfile_unit(plot_unit());
    CLOSEF(plot_unit());
    CLOSEF(control_block.begin_file_unit);
    // Cleared at the end because pe_device and write_trailer still need it above. A second call
    // then returns at once.
    parameters.open_plot_file_device = 0;
}

void HPMARK() {
    PlotFileState& p = plot_file;
    if (!file_open()) return;
    if (pe_device()) {
        // The palette goes out before the first mark, so cutting the file at a mark does not
        // remove it.
        if (p.mark_count == 0) PPALST();
        close_pe();
    }
    if (discarding()) p.output_mode = 1;
    // Taken after the pending line is written and before the mark itself: HPERS cuts here, and the
    // mark goes with its picture.
    hpgl.mark_offset = unit_offset(plot_unit());
    write_line("PU;");
    p.mark_count += 1;
    pen.last_colour = -1;
    p.lines_since_mark = 0;
    p.last_pen = -9;
    p.move_pending = 1;
    if (pe_device()) {
        open_pe();
        // Puts the count beyond the limit, so the picture's first move is absolute as long as
        // absolute_limit is no higher than kAbsoluteMoveLimit. The picture then does not depend on
        // where the one before it ended.
        p.relative_moves = kAbsoluteMoveLimit + 1;
    }
    RESTCL(0);
}

void PPALST() {
    // While this is set, PPAL treats the entry palette_top as the end of the run and opens a PE
    // after it.
    hpgl.palette_run = 1;
    send_palette(1);
    hpgl.palette_run = 0;
}

void PPAL() {
    PlotFileState& p = plot_file;
    if (!file_open() || !pe_device()) return;
    const int32_t i = std::clamp(pen.entry_index, 0, kPaletteEntries - 1);
    int32_t rgb[3] = {pen.entry_r, pen.entry_g, pen.entry_b};
    if (device_table.shading_tens <= 9 && i != 1 && i != parameters.palette_size) {
        const float f = palette_lightening(i);
        // Moves a component towards 255 by 1/f of the distance: 100 with f = 3 becomes 151.
        // palette_line in the reader holds the inverse, so the two formulas and their exceptions
        // must stay in step.
        for (int32_t& c : rgb) c = std::clamp(static_cast<int32_t>(static_cast<float>(c) + (255.0f - c) / f), 0, 255);
    }
    const std::string entry = RecordWriter().lit("PC").i(3, i).lit(",").i(3, rgb[0]).lit(",").i(3, rgb[1]).lit(",").i(3, rgb[2]).str();
    if (discarding()) {
        // The pictures that follow use the colour: it is written even while discarding.
        write_line(entry);
        return;
    }
    // A palette change inside a picture: the PE instruction is closed first.
    if (hpgl.pe_state == 1) close_pe();
    append(entry);
    if (hpgl.palette_run != 0 && i == p.palette_top) {
        PEMPTY(0);
        open_pe();
        // The mark count is one higher for the PCLR call alone and is put back right after it.
        p.mark_count += 1;
        pen.pen_word = p.deferred_colour;
        PCLR();
        p.mark_count -= 1;
        return;
    }
    hpgl.pe_state = 2;
    // Entries are 17 columns wide, and a line ends after an index divisible by 4, so no line has
    // more than the four entries palette_line reads.
    if (i % 4 == 0) p.output_mode = -1;
    PWR();
    // PWR has written the line, so no entries are waiting any longer.
    if (p.line_position == 1) hpgl.pe_state = 0;
}

void PCLR() {
    if (!file_open()) return;
    if (!plot_colour_changes()) return;
    ensure_pe_open();
    std::string text = ":";
    append_pe_number(text, pen.pen_word);
    append(text);
    PWR();
}

void PPLT() {
    if (!file_open()) return;
    const bool draw = pen.pen_word == 0;
    // Clipping works in page coordinates; the shift of 300 is added afterwards, in the callback.
    // The reader takes it off again.
    clipped_pen_step(draw, draw ? pen.draw_x : pen.move_x, draw ? pen.draw_y : pen.move_y, page(),
                     [](bool d, int32_t x, int32_t y) { write_pe_point(d, x + 300, y); });
}

void PWR() {
    PlotFileState& p = plot_file;
    // Callers append a whole point, colour or palette entry before calling, so a line may run past
    // the limit but is never broken inside one.
    if (p.line_position > kFlushColumn || p.output_mode < 0) {
        // output_mode is left as it is, so dropping goes on until HPMARK or close_pe ends it.
        if (discarding()) {
            p.line_position = 1;
            return;
        }
        // An instruction without data is not written; its "PE" stays in the line for what comes
        // next.
        if (bare_pe()) {
            p.output_mode = 1;
            return;
        }
        // A PE instruction ends with its line (readers do not take line ends inside one)
        // and goes on in the next, relative to where the pen stands.
        const bool in_pe = hpgl.pe_state == 1;
        if (in_pe) append(";");
        write_line(p.output_line.slice(1, p.line_position - 1));
        ++p.lines_since_mark;
        p.line_position = 1;
        if (in_pe) append("PE");
    }
    p.output_mode = 1;
}

void PEMPTY(int k) {
    PlotFileState& p = plot_file;
    if (discarding()) {
        // Before a read-back (k = 1) a line being discarded is left in place.
        if (k == 0) p.line_position = 1;
        return;
    }
    if (p.line_position > 1) {
        // Inside a PE, PWR closes the instruction in the file and starts the next line with "PE",
        // so a reader finds the file complete while drawing can go on.
        p.output_mode = -1;
        PWR();
    }
}

void HPPLT() {
    if (!file_open() || discarding()) return;
    const bool draw = pen.pen_word == 0;
    clipped_pen_step(draw, draw ? pen.draw_x : pen.move_x, draw ? pen.draw_y : pen.move_y, page(),
                     [](bool d, int32_t x, int32_t y) {
                         // Each step is a record with absolute coordinates and no shift of x,
                         // which the reader's "PD" and "PU" branch draws as it stands.
                         write_line(RecordWriter().lit(d ? "PD" : "PU").i(5, x).lit(",").i(5, y).str());
                         ++plot_file.lines_since_mark;
                     });
}

void HPCLR() {
    PlotFileState& p = plot_file;
    if (!file_open() || discarding()) return;
    int32_t n = pen.pen_word;
    // -10 selects pen 0 and is written even if repeated; other numbers below 1 are ignored.
    if (n == -10) {
        n = 0;
    } else {
        if (device_table.device_number == kHpglDevice && device_table.resolution_code > 4) {
            if (n == 4) n = 5;
            else if (n == 5) n = 4;
            else if (n == 7) n = 6;
            else if (n == 8) n = 7;
        }
        // Compared after the renumbering, because last_pen holds the number as written to the
        // file.
        if (n <= 0 || n == p.last_pen) return;
    }
    write_line(RecordWriter().lit("PU;SP").i(1, n).lit(";").str());
    ++p.lines_since_mark;
    p.last_pen = n;
}

void HPRAST() {
    if (!file_open() || discarding()) return;
    const DotRaster& r = dot_raster;
    // The count has three columns, so 999 is the most the header can state.
    const int32_t n = std::clamp(r.row_byte_count, 0, 999);
    std::string line = RecordWriter()
                           .a(std::string_view(&kEscape, 1))
                           .lit("*p")
                           .i(4, r.origin_x)
                           .lit("x")
                           .i(4, hpgl.y_max - r.origin_y)
                           .lit("Y")
                           .a(std::string_view(&kEscape, 1))
                           .lit("*r1A")
                           .a(std::string_view(&kEscape, 1))
                           .lit("*b0m")
                           .i(3, n)
                           .lit("W")
                           .str();
    // The row bytes as they are: the reader takes exactly n bytes after "W".
    for (int32_t i = 1; i <= n; ++i) line += static_cast<char>(r.row[i]);
    line += esc("*rB");
    write_line(line);
    ++plot_file.lines_since_mark;
}

void HPPCL5(int k) {
    if (!file_open() || discarding()) return;
    if (k >= 0) {
        const int32_t dpi = dot_raster.pcl_resolution;
        RecordWriter w;
        // The reader knows a raster switch by this beginning, so the two sequences must stay first
        // and in this order.
        w.a(esc("%0A")).a(esc("*t")).i(3, dpi).lit("R");
        if (hpgl.pcl_doubling == 1) w.a(esc("&u")).i(3, dpi).lit("D");
        w.a(esc("*r0F")).a(esc("*v0N"));
        write_line(w.str());
    } else {
        write_line(esc("%0B"));
    }
    ++plot_file.lines_since_mark;
}

void HPERS(int32_t& word) {
    PlotFileState& p = plot_file;
    if (!file_open() || no_picture_to_erase(word)) return;
    if (word == 0) {
        flush_unit(plot_unit());
        const int32_t m = erase_target();
        const int64_t at = offset_of_mark(m);
        // With fewer marks than expected a message is shown and the file stays uncut.
        if (at < 0) {
            WRITS(kMessagePrinterFileReadError);
            return;
        }
        cut_at(at);
        p.mark_count = m - 1;
        p.lines_since_mark = 0;
        p.output_mode = -2;
        hpgl.pe_state = 0;
        return;
    }
    // Strokes still in the line must reach the file first: HPRED can then erase them on the
    // screen, and PWR counts them in lines_since_mark for the test below.
    if (pe_device()) PEMPTY(0);
    if (p.lines_since_mark == 0 || hpgl.mark_offset < 0) return;
    // Must come before the cut, since the picture is drawn in the background colour from the very
    // lines that are about to go.
    HPRED(word);
    cut_at(hpgl.mark_offset);
    p.mark_count -= 1;
    p.lines_since_mark = 0;
    // What follows is dropped until the next HPMARK, as it would belong to no picture. With
    // lines_since_mark at 0, a second erase of this kind does nothing.
    p.output_mode = -2;
    hpgl.pe_state = 0;
}

// ---- The formats behind the device layer -------------------------------------------------

void HpglFamilyWriter::replay() const { HPRED(0); }
void HpglFamilyWriter::mark() const { HPMARK(); }
void HpglFamilyWriter::open(int k) const { HPINI(k); }
void HpglFamilyWriter::close() const {
    // The file gets its trailer and is closed before the system printer is called.
    HPEND();
    if (system_printer_selected()) WINPRT(4);
}
void HpglFamilyWriter::erase_file(int32_t& word) const { HPERS(word); }

void HpglWriter::colour() const {
    // The file receives the pen number before GRAJ adjusts it; the adjusted number goes to
    // pen_word and colour_index.
    select_colour();
    int32_t n = pen.pen_word;
    GRAJ(n);
    pen.pen_word = n;
    device_layer.colour_index = pen.pen_word;
}
void HpglWriter::write() const { HPPLT(); }
void HpglWriter::select_colour() const { HPCLR(); }

void Pcl5Writer::dot() const { preview_dot(); }
void Pcl5Writer::raster(int op) const { HPPCL5(op); }
void Pcl5Writer::write() const { HPPLT(); }

// The preview dot is placed as the PCL 5 one, at the draw point's preview.
void Hpgl2Writer::dot() const { preview_dot(); }
void Hpgl2Writer::flush(bool for_read_back) const { PEMPTY(for_read_back ? 1 : 0); }
void Hpgl2Writer::palette_entry() const { PPAL(); }
void Hpgl2Writer::write() const { PPLT(); }
void Hpgl2Writer::select_colour() const { PCLR(); }

}  // namespace gittron
