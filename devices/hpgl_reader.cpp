/*
 * Reads a plot file back line by line, either to draw it again or to find where new pictures may
 * be added. HPRED chooses the start offset and brackets the work with begin_read_back and
 * end_read_back; read_hpgl_file sets up a Reader, and scan_plot_lines cuts the bytes into lines
 * and hands them to Reader::take. That method sorts lines by their first columns and draws through
 * the shared pen block. Marks, the last mark's offset and the resume offset come back in the
 * result, and for a continued file HPRED copies them into plot_file and hpgl, where the writer
 * goes on from them.
 */
#include "devices/hpgl_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/hpgl_writer.hpp"
#include "devices/plot_file_io.hpp"
#include "devices/pen_plot.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/polyline_encoding.hpp"
#include "devices/text_area.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/hooks.hpp"
#include "shell/file_manager.hpp"
#include "shell/graphics_window.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kRasterHeader = 27;  // ESC "*p" x "x" y "Y" ESC "*r1A" ESC "*b0m" n "W"
constexpr int64_t kCoordinateLimit = 100000000;

// Buffered bytes of a source.
class ByteCursor {
public:
    // Keeps a reference to the source, not a copy, so the source must outlive the cursor.
    ByteCursor(const ByteSource& source, int64_t at) : source_(source), pos_(at) {}
    // Next byte into c; false at the end or on an error.
    bool get(char& c) {
        // The buffer holds length_ bytes from file offset base_. A short read is no end: after 100
        // bytes from offset 0, the get at position 100 asks the source again, and only a count of
        // 0 or less ends the data. After an error the source is not asked again.
        if (pos_ < base_ || pos_ >= base_ + static_cast<int64_t>(length_)) {
            if (failed_) return false;
            buffer_.resize(kChunk);
            const int64_t n = source_(pos_, buffer_);
            if (n < 0) failed_ = true;
            base_ = pos_;
            length_ = n > 0 ? static_cast<std::size_t>(n) : 0;
            if (length_ == 0) return false;
        }
        c = buffer_[static_cast<std::size_t>(pos_ - base_)];
        ++pos_;
        return true;
    }
    int64_t position() const { return pos_; }
    bool failed() const { return failed_; }

private:
    const ByteSource& source_;
    int64_t pos_;
    int64_t base_ = 0;
    std::size_t length_ = 0;
    std::vector<char> buffer_;
    bool failed_ = false;
};

// The byte count of a PCL raster row header (columns 24-26), or -1 when the header is not one.
int raster_count(std::string_view header) {
    if (header.size() < kRasterHeader || header[0] != kEscape || header.substr(1, 2) != "*p" ||
        header[kRasterHeader - 1] != 'W') {
        return -1;
    }
    int32_t n = 0;
    RecordReader r(header);
    // Skips the 23 columns before the count. A count of 0 is a valid header with an empty row, so
    // callers must tell it from -1.
    r.x(23);
    if (!r.i(3, n) || n < 0) return -1;
    return n;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Columns count from 1, and one past the end reads as a blank, so "PU;" and "PU; " look the same
// to the mark test.
char column(std::string_view s, std::size_t c) { return c >= 1 && c <= s.size() ? s[c - 1] : ' '; }

// Trailer lines the writer ends its files with.
bool is_own_trailer(std::string_view line) {
    // These are the forms write_trailer produces, and the two must change together. A trailer not
    // recognised here would stay in a continued file, with the new pictures placed by the other
    // rules of place_continuation.
    const std::string e(1, kEscape);
    const std::string closing = "PU;SP0;" + e + "%0A" + e + "E";
    return line == e + "E" || line == "SP0;" + e + ".)" || line == closing || line == closing + e + "%-12345X";
}

// Lines that belong to the pictures (the program's own lines after the prologue).
bool is_pcl_raster_switch(std::string_view line) {
    const std::string e(1, kEscape);
    return starts_with(line, e + "%0A" + e + "*t") || line == e + "%0B";
}

// State of one reading. A PE instruction may run over several lines, so pe_mode, pen_flag, the
// half-collected pair and the current point live here and not in pe_data. pen_flag is 0 for a
// draw, 1 when a pen number follows, 2 for a relative move and 3 for an absolute one.
struct Reader {
    int k = 0;   // as HPRED's, 10 counting as 0
    bool printer = false;
    bool continuation = false;
    HpglReadResult result;
    int64_t content_end = -1;
    int64_t data_end = 0;
    PlotLine last;
    int pe_mode = 0;
    int pen_flag = 0;
    std::array<int64_t, 2> numbers{};
    int count = 0;
    PeNumberReader number;
    int64_t x = 0, y = 0;
    bool inverse_lightening = true;
    bool palette_loaded = false;

    // A move or draw to a file point: on the preview, or unscaled on the printer page.
    void go(bool draw, int64_t fx, int64_t fy) const {
        float sx = static_cast<float>(fx), sy = static_cast<float>(fy);
        if (!printer) preview_point(fx, fy, sx, sy);
        pen_to(draw, sx, sy);
    }
    void select_pen(int64_t n) const {
        // While a picture is being erased (k above 0) the pens named in the file are ignored, so
        // it stays in the one colour set beforehand.
        if (k > 0 || n < 0 || n >= kPaletteEntries) return;
        pen.pen_word = static_cast<int32_t>(n);
        NEWCOL();
    }

    void pe_data(std::string_view line) {
        std::size_t start = 0;
        if (starts_with(line, "PE")) {
            pe_mode = 1;
            start = 2;
        }
        for (std::size_t i = start; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            if (c == ';') {
                pe_mode = 0;
                return;
            }
            if (c == ' ') return;
            if (c == ':') pen_flag = 1;
            else if (c == '<') pen_flag = 2;
            else if (c == '=') pen_flag = 3;
            // The flag characters ':', '<' and '=' lie below 63 too: they have set pen_flag by now
            // and must not reach the number reader.
            if (c < 63) continue;
            int64_t v = 0;
            if (!number.take(c, v)) continue;
            if (pen_flag == 1) {
                select_pen(v);
                pen_flag = 0;
                count = 0;
                continue;
            }
            numbers[static_cast<std::size_t>(count++)] = v;
            if (count < 2) continue;
            // Example: "<=" with 1300 and 200 moves to file point (1300, 200); a following 50 and
            // -20 without a flag draws to (1350, 180). In "<=" the later '=' replaces the '<', so
            // an absolute point is a pen-up move.
            if (pen_flag == 3) {
                x = numbers[0], y = numbers[1];
            } else {
                x += numbers[0], y += numbers[1];
            }
            x = std::clamp<int64_t>(x, -kCoordinateLimit, kCoordinateLimit);
            y = std::clamp<int64_t>(y, -kCoordinateLimit, kCoordinateLimit);
            // The writer adds 300 to each x. The running x keeps the file's value, because later
            // differences build on it, and the 300 comes off for drawing only.
            go(pen_flag == 0, x - 300, y);
            pen_flag = 0;
            count = 0;
        }
    }

    void palette_line(std::string_view line) {
        RecordReader r(line);
        for (int e = 0; e < 4; ++e) {
            int32_t n = 0, rgb[3] = {0, 0, 0};
            r.x(2);
            if (!r.i(3, n) || !r.x(1).i(3, rgb[0]) || !r.x(1).i(3, rgb[1]) || !r.x(1).i(3, rgb[2])) return;
            if ((n == 0 && e > 0) || n < 0 || n >= kPaletteEntries) continue;
            // Undoes the lightening of PPAL, which leaves entry 1 and the last one alone. With f =
            // 3 a component of 100 was written as 151, and (151 * 3 - 255) / 2 gives 99:
            // truncation can cost a step. palette_lightening is at least 3, so f - 1 cannot be
            // zero.
            if (inverse_lightening && n != 1 && n != parameters.palette_size) {
                const float f = palette_lightening(n);
                for (int32_t& c : rgb) c = static_cast<int32_t>((static_cast<float>(c) * f - 255.0f) / (f - 1.0f));
            }
            pen.entry_index = n;
            pen.entry_r = std::clamp(rgb[0], 0, 255);
            pen.entry_g = std::clamp(rgb[1], 0, 255);
            pen.entry_b = std::clamp(rgb[2], 0, 255);
            GRAFTM(GraphicsService::palette_entry);
        }
    }

    void raster_row(std::string_view line) {
        const int n = raster_count(line);
        if (n < 0) return;
        int32_t origin_x = 0, row_y = 0;
        RecordReader r(line);
        r.x(3);
        if (!r.i(4, origin_x) || !r.x(1).i(4, row_y)) return;
        // HPRAST wrote y_max minus the row's height, so the same subtraction gives the height
        // back. hpgl.y_max must therefore be set before the reading, as HPRED does.
        const int32_t yd = hpgl.y_max - row_y;
        const int32_t step = std::max(dot_raster.preview_step, 1);
        // Above code 9 only each step-th row is previewed: with step 3, the rows at yd 1, 4 and 7.
        // The second remainder keeps the test right for negative yd.
        if (device_table.resolution_code > 9 && ((yd - 1) % step + step) % step != 0) return;
        const MonitorPreview& p = device_table.preview;
        pen.draw_y = static_cast<float>(yd) / p.factor + static_cast<float>(p.y_min);
        const int32_t dx = std::max(device_table.raster_step, 1);
        // Starts one step to the left because the loop advances before it tests a bit. With origin
        // 100 and dx 2, the highest bit of the first byte falls on 100 and the next on 102.
        int64_t xd = static_cast<int64_t>(origin_x) - dx;
        // Bounded by the stated count, which leaves out the closing escape sequence, and by the
        // bytes at hand, as a row may be cut short.
        const std::size_t stop = std::min(line.size(), kRasterHeader + static_cast<std::size_t>(n));
        for (std::size_t b = kRasterHeader; b < stop; ++b) {
            const auto byte = static_cast<unsigned char>(line[b]);
            for (int bit = 128; bit >= 1; bit /= 2) {
                xd += dx;
                if ((byte & bit) == 0) continue;
                pen.draw_x = static_cast<float>(xd) / p.factor + static_cast<float>(p.x_min);
                SDOTP();
            }
        }
    }

    // One line; false ends the reading.
    bool take(const PlotLine& line) {
        const std::string_view s = line.text;
        ++result.lines;
        data_end = line.end;
        last = line;
        if (k <= 0) {
            if (result.lines % 20 == 1) KEYCHK(key_check::escape_only);
            if (result.lines % 100 == 1 && control_block.status == 0) WINFUN(WindowService::poll_escape);
            if (control_block.status == 1) {
                // The stop request is used up here, so it does not reach the caller as a status;
                // result.stopped carries it instead.
                control_block.status = 0;
                result.stopped = true;
                return false;
            }
        }
        // The built-in prologues all begin with an escape character, so another first character
        // means a file that cannot be continued.
        if (continuation && result.lines == 1 && column(s, 1) != kEscape) {
            result.refused = true;
            return false;
        }
        bool content = true;
        if (column(s, 1) == kEscape) {
            if (starts_with(s.substr(1), "*p")) raster_row(s);
            else content = is_pcl_raster_switch(s);
        } else if (starts_with(s, "PU;") && column(s, 4) == ' ') {
            ++result.marks;
            result.last_mark = line.offset;
            pe_mode = 0;
        } else if (pe_mode == 1 || starts_with(s, "PE")) {
            // Done once, at the first PE line of a continued file, after the PC lines before it
            // have set their entries.
            if (continuation && !palette_loaded) {
                GRAFTM(GraphicsService::load_palette);
                palette_loaded = true;
            }
            pe_data(s);
        } else if (starts_with(s, "PC")) {
            if (continuation) palette_line(s);
        } else if (starts_with(s, "PS")) {
            content = false;
        } else if (column(s, 1) == 'P' && column(s, 4) == 'S') {
            pen_select(s);
        } else if (column(s, 1) == 'P' && column(s, 3) == ';') {
            ++result.marks;
            result.last_mark = line.offset;
            pe_mode = 0;
        } else if (column(s, 1) == 'P') {
            int32_t fx = 0, fy = 0;
            RecordReader r(s);
            r.x(2);
            if (r.i(5, fx) && r.x(1).i(5, fy) && (column(s, 2) == 'D' || column(s, 2) == 'U')) {
                go(column(s, 2) == 'D', fx, fy);
            }
        } else {
            content = false;
        }
        // Prologue and trailer lines do not move this offset, so it can serve as the resume point
        // when the file has lost its trailer.
        if (content) content_end = line.end;
        return true;
    }

    void pen_select(std::string_view s) {
        if (k > 0) return;
        int32_t n = 0;
        RecordReader r(s);
        r.x(5);
        if (!r.i(1, n) || n == 0) return;
        if (device_table.device_number == kHpgl2Device && result.lines == 3) {
            inverse_lightening = false;  // a file begun for the system printer: no lightening
            return;
        }
        if (device_table.device_number == kHpglDevice && device_table.resolution_code > 4) {
            if (n == 4) n = 5;
            else if (n == 5) n = 4;
            else if (n == 7) n = 6;
            else if (n == 8) n = 7;
        }
        GRAJ(n);
        select_pen(n);
    }

    // Where new pictures of a continued file go: in place of the trailer when the file ends
    // with the program's own, else after the last line of its pictures, else at its end.
    void place_continuation() {
        // Empty, or cut short inside a line or a PE instruction.
        if (result.lines == 0 || !last.ended || pe_mode == 1) result.refused = true;
        if (result.refused) return;
        // New pictures overwrite the trailer from its first byte. HPEND writes a new one later.
        if (result.lines > 0 && is_own_trailer(last.text)) result.resume = last.offset;
        else if (result.marks > 0 && content_end >= 0) result.resume = content_end;
        else result.resume = data_end;
    }
};

}  // namespace

bool is_mark_line(std::string_view line) { return starts_with(line, "PU;") && column(line, 4) == ' '; }

bool scan_plot_lines(const ByteSource& source, int64_t start, const std::function<bool(const PlotLine&)>& visit) {
    ByteCursor in(source, start);
    PlotLine line;
    char c = 0;
    for (;;) {
        line.offset = in.position();
        line.text.clear();
        line.ended = false;
        bool any = false;
        int raster = -2;  // -2 undecided, -1 a text line, else the row's byte count
        int64_t raw_left = 0;
        while (in.get(c)) {
            any = true;
            // Row bytes are taken by count before the line-end test, since a byte of value 10
            // among them is data. After them the closing sequence and the line end are read in the
            // ordinary way.
            if (raw_left > 0) {
                --raw_left;
                if (line.text.size() < kMaxPlotLine) line.text += c;
                continue;
            }
            if (c == '\n') {
                line.ended = true;
                break;
            }
            if (line.text.size() < kMaxPlotLine) line.text += c;
            // The header is judged once, when the line is exactly 27 bytes long; shorter lines
            // stay undecided and count as text.
            if (raster == -2 && line.text.size() == kRasterHeader) {
                raster = raster_count(line.text);
                if (raster > 0) raw_left = raster;
            }
        }
        if (in.failed()) return false;
        if (!any) return true;
        // Text lines ending in CR LF lose the CR, because the trailer test compares whole lines.
        if (raster < 0 && line.ended && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        line.end = in.position();
        if (!visit(line)) return true;
        if (!line.ended) return true;
    }
}

bool scan_plot_lines(int unit, int64_t start, const std::function<bool(const PlotLine&)>& visit) {
    // Output still held by the unit would otherwise be missing from the bytes read.
    flush_unit(unit);
    const ByteSource source = [unit](int64_t offset, std::span<char> out) { return read_unit_bytes(unit, offset, out); };
    return scan_plot_lines(source, start, visit);
}

HpglReadResult read_hpgl_file(const ByteSource& source, int64_t start, int k, bool printer) {
    Reader r;
    r.k = k == 10 ? 0 : k;
    r.printer = printer;
    r.continuation = r.k < 0;
    const bool read = scan_plot_lines(source, start, [&r](const PlotLine& line) { return r.take(line); });
    if (!read) r.result.refused = true;
    if (r.continuation) r.place_continuation();
    return r.result;
}

void HPRED(int k) {
    PlotFileState& p = plot_file;
    const int kk = k == 10 ? 0 : k;
    const int unit = control_block.plot_file_unit;
    // The early returns come before begin_read_back, so its counterpart end_read_back is never
    // owed when they are taken.
    if (kk == 0 && p.mark_count <= 0) return;
    if (!unit_is_open(unit)) return;
    const bool printer = k == 10 && device_table.windows_printer == 8;
    if (kk <= 0 && !printer) hooks.SFINTA(PanelStatus::busy);
    const int32_t code = begin_read_back(kk, printer ? kCodePrinter : device_table.screen_device);
    hpgl.y_max = limit_max(device_table.entry[std::clamp(device_table.device_number, 1, kDeviceEntries)].y_limit);
    if (kk < 0) p.lines_since_mark = 0;
    flush_unit(unit);
    const ByteSource source = [unit](int64_t offset, std::span<char> out) { return read_unit_bytes(unit, offset, out); };
    // Erasing reads from the last mark only; redrawing, continuing and replaying start at byte 0.
    const HpglReadResult rb = read_hpgl_file(source, kk > 0 ? std::max<int64_t>(hpgl.mark_offset, 0) : 0, k, printer);
    if (kk < 0) {
        // The order counts: position_unit runs only if the file was accepted and read to its end,
        // so a refused file's position is not moved.
        if (rb.refused || rb.stopped || position_unit(unit, rb.resume) != Io::ok) {
            // Not a file this program can go on with: it is left exactly as it is.
            refuse_continuation();
        } else {
            p.mark_count = rb.marks;
            hpgl.mark_offset = rb.last_mark;
            p.lines_since_mark = 0;
            p.line_position = 1;
            // No pen has the number -9, so the next pen selection is written out even if it
            // repeats the last one in the file.
            p.last_pen = -9;
            p.move_pending = 1;
        }
    }
    end_read_back(kk, code, printer);
}

}  // namespace gittron
