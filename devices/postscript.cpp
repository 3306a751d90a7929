#include "devices/postscript.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/shift_slots.hpp"
#include "devices/begin_file.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/page_clip.hpp"
#include "devices/plot_file_io.hpp"
#include "devices/pen_plot.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/text_area.hpp"
#include "platform/record_format.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/file_manager.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(PlotFileState, plot_file);

namespace {


int plot_unit() { return control_block.plot_file_unit; }
int begin_unit() { return control_block.begin_file_unit; }
// Asks the unit table only when units were opened or closed since the last time: the
// writer asks for every point.
[[gnu::always_inline]] inline bool plot_unit_open() {
    PlotFileState& p = plot_file;
    const std::uint64_t version = unit_table_version();
    const int unit = plot_unit();
    if (p.unit_check_version != version || p.unit_check_unit != unit) {
        p.unit_check_version = version;
        p.unit_check_unit = unit;
        p.unit_check_open = unit_is_open(unit);
    }
    return p.unit_check_open;
}
[[gnu::always_inline]] inline bool file_open() { return parameters.open_plot_file_device == kPostScriptDevice && plot_unit_open(); }

int32_t trunc_int(float v) {
    if (!(v > -2.0e9f)) return -2000000000;
    if (!(v < 2.0e9f)) return 2000000000;
    return static_cast<int32_t>(v);
}

// Every line of the plot file goes through here, so the line count stays exact.
void write_line(std::string_view line) {
    if (!plot_unit_open()) return;  // unit_is_open(plot_unit()), asked again only after units changed
    write_record(plot_unit(), line);
    ++plot_file.record_count;
}

void write_lines(const RecordWriter& w) {
    for (const std::string& line : w.lines()) write_line(line);
}

// Positions the plot file before line n (counted from 0): what is written next replaces it.
void position_at(int32_t n) {
    rewind_unit(plot_unit());
    std::string line;
    int32_t read = 0;
    while (read < n && read_record(plot_unit(), line) == Io::ok) ++read;
    plot_file.record_count = read;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

const DeviceEntry& postscript_entry() { return device_table.entry[kPostScriptDevice]; }

// A PostScript offset of the shift slots, within what the translate line's field holds
// (9 m off the paper is farther than any page goes).
float page_offset(float v) {
    if (!(v == v)) return 0.0f;
    return std::clamp(v, -900.0f, 900.0f);
}

// An offset of the translate line in its field (Fw.d); a number that fills the field gets a
// blank in front, so that it never runs into the word before it.
std::string offset_field(int w, int d, float v) {
    std::string field = format_f(w, d, v);
    if (field.empty() || field.front() != ' ') field.insert(0, 1, ' ');
    return field;
}

// Turn and shift of the landscape forms, moved by the PostScript offsets x0, y0 (cm). The
// plain page keeps a 1 cm margin; the turned EPS maps the paper exactly onto its bounding
// box (0 0 H W).
void write_turn() {
    const DeviceEntry& e = postscript_entry();
    const float x0 = page_offset(postscript_offset_x()), y0 = page_offset(postscript_offset_y());
    float tx = x0 - (e.paper_width + 1.0f);
    float ty = y0 + 1.0f;
    if (plot_file.postscript_form != 0) {
        tx = x0 - e.paper_width;
        ty = y0 - e.y_margin;
    }
    // Three decimals on the turned EPS: the shift must not move the paper off its box.
    const int w = plot_file.postscript_form == 0 ? 6 : 8;
    const int d = plot_file.postscript_form == 0 ? 1 : 3;
    write_lines(RecordWriter()
                    .lit(" -90 rotate")
                    .a(offset_field(w, d, tx))
                    .lit(" cm")
                    .a(offset_field(w, d, ty))
                    .lit(" cm translate")
                    .slash()
                    .x(1));
}

void write_header() {
    DATCHK();
    if (plot_file.postscript_form == 0) {
        write_lines(RecordWriter().lit("%!PS-Adobe-3.0").slash().lit(" gsave").slash().lit("/cm { 72 mul 2.54 div } def"));
        write_turn();
        return;
    }
    const DeviceEntry& e = postscript_entry();
    const int w = trunc_int((e.paper_width - e.x_margin) * 28.3465f);
    const int h = trunc_int((e.paper_height - e.y_margin) * 28.3465f);
    RecordWriter r;
    r.lit("%!PS-Adobe-3.0 EPSF-3.0").slash().lit("%%BoundingBox:  0  0");
    if (plot_file.postscript_form > 0) r.i(5, h).i(5, w);
    else r.i(5, w).i(5, h);
    r.slash().lit("%%Title:").a(60, command_reader.title_buffer.slice(1, 60));
    r.slash().lit("%%Creator:  GITTRON 99").slash().lit("%%CreationDate: ");
    r.a(8, keyboard_block.date_text.full()).x(2).a(8, keyboard_block.time_text.full());
    r.slash().lit("%%EndComments").slash().x(1).slash().lit(" gsave").slash().x(1);
    r.slash().lit("/NSTACK count 1 sub def").slash().lit("/GTN99DICT  280 dict def").slash().lit(" GTN99DICT begin");
    r.slash().x(1).slash().lit("/B 0 def /G 0 def /R 0 def /X 0 def /Y 0 def /Z 0 def").slash();
    r.lit("/cm { 72 mul 2.54 div } def");
    write_lines(r);
    if (plot_file.postscript_form > 0) write_turn();
}

void write_prolog() {
    static constexpr const char* kProlog[] = {
        "/fac { 200 div cm } def",
        " ",
        "/C { /B exch def /G exch def /R exch def",
        "      R 255 div G 255 div B 255 div setrgbcolor } def",
        "/F { /G exch def G 255 div setgray } def",
        "/L { /Z exch def Z cm setlinewidth } def",
        " ",
        "/O { newpath X fac Y fac moveto } def",
        "/I { X fac Y fac lineto stroke } def",
        " ",
        "/P { /Y exch def /X exch def  O } def",
        "/M { /Y exch Y add def /X exch X add def  O } def",
        "/W { /X exch X add def  O } def",
        "/S { /Y exch Y add def  O } def",
        " ",
        "/D { /Y exch Y add def /X exch X add def  I  O } def",
        "/H { /X exch X add def  I  O } def",
        "/V { /Y exch Y add def  I  O } def",
        " ",
        " 1 setlinecap  1 setlinejoin",
        " ",
    };
    for (const char* line : kProlog) write_line(line);
}

std::vector<std::string> trailer_lines(int form) {
    if (form == 0) return {" ", " grestore showpage", " quit"};
    return {" ", " end", " count NSTACK sub { pop } repeat", " ", " grestore showpage", " ", "%%Trailer", "%%EOF"};
}

void write_trailer() {
    for (const std::string& line : trailer_lines(plot_file.postscript_form)) write_line(line);
}

// ---- The writer -------------------------------------------------------------------------

// Where the next token of the output line is formatted, in place: nullptr when the line
// position lies outside the line. Up to kPlotLineSpill characters may be written there;
// keep_token then keeps what fits in the line.
char* token_slot() {
    const int32_t at = plot_file.line_position;
    if (at < 1 || at > kPlotLineWidth) return nullptr;
    return plot_file.output_line.data() + (at - 1);
}
void keep_token(int32_t length) {
    PlotFileState& p = plot_file;
    p.line_position += std::min(length, kPlotLineWidth - p.line_position + 1);
}
static_assert(kPlotLineWidth + kPlotLineSpill <= decltype(PlotFileState::output_line)::capacity);

// Ends the output line: written out without its last blank, or dropped while the writer
// discards until the next mark (then false).
[[gnu::noinline]] bool end_output_line() {
    PlotFileState& p = plot_file;
    if (p.output_mode < -1) {
        p.line_position = 1;
        return false;
    }
    const int n = std::max(p.line_position - 2, 0);
    write_line(p.output_line.slice(1, n));
    ++p.lines_since_mark;
    p.line_position = 1;
    return true;
}

// A point token that would pass the line's end (numbers of eight digits and more, far off
// the page) is moved to a line of its own, so no token is cut.
[[gnu::noinline]] void keep_long_token(char* start, int32_t length) {
    PlotFileState& p = plot_file;
    char token[kPlotLineSpill];
    std::memcpy(token, start, static_cast<std::size_t>(length));
    end_output_line();
    std::memcpy(p.output_line.data(), token, static_cast<std::size_t>(length));
    keep_token(length);
}

// After each token: the line ends once it has passed column 68, or when told to (mode -1).
[[gnu::always_inline]] inline void PSWR() {
    PlotFileState& p = plot_file;
    if ((p.line_position > 68 || p.output_mode < 0) && !end_output_line()) return;
    p.output_mode = 1;
}

// The numbers 00 to 99, two digits each.
struct DigitPairs {
    char digits[200];
    constexpr DigitPairs() : digits{} {
        for (int i = 0; i < 100; ++i) {
            digits[2 * i] = static_cast<char>('0' + i / 10);
            digits[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// A number and its blank at `at`, as std::to_chars writes it; returns the end. Nearly all
// numbers of a picture are steps of one or two digits: written at once.
[[gnu::always_inline]] inline char* put_number(char* at, int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    if (v < 0) {
        *at++ = '-';
        u = 0u - u;
    }
    if (u < 10) {
        *at++ = static_cast<char>('0' + u);
    } else if (u < 100) {
        std::memcpy(at, kDigitPairs.digits + 2 * u, 2);
        at += 2;
    } else {
        at = std::to_chars(at, at + 10, u).ptr;
    }
    *at++ = ' ';
    return at;
}

// One move or draw to a point on the page (x, y >= 0), in the shortest form, appended to
// the output line in one piece. Inline: every move and draw of a picture writes one.
[[gnu::always_inline]] inline void put_point(bool draw, int32_t x, int32_t y) {
    PlotFileState& p = plot_file;
    p.relative_moves += 1;
    char op = ' ';
    if (draw) {
        op = y == p.last_y ? 'H' : x == p.last_x ? 'V' : 'D';
    } else if (p.relative_moves > p.absolute_limit) {
        op = 'P';
        p.relative_moves = 0;
    } else {
        op = y == p.last_y ? 'W' : x == p.last_x ? 'S' : 'M';
    }
    p.operation = op;
    // Two numbers of at most 11 characters, their spaces and the operator.
    static_assert(2 * 12 + 2 <= kPlotLineSpill);
    if (char* const start = token_slot()) {
        char* end = start;
        switch (op) {
            case 'P': end = put_number(put_number(end, x), y); break;
            case 'M':
            case 'D': end = put_number(put_number(end, x - p.last_x), y - p.last_y); break;
            case 'W':
            case 'H': end = put_number(end, x - p.last_x); break;
            default: end = put_number(end, y - p.last_y); break;
        }
        *end++ = op;
        *end++ = ' ';
        const auto length = static_cast<int32_t>(end - start);
        if (p.line_position + length - 1 <= kPlotLineWidth) {
            p.line_position += length;  // the token fits the line
        } else if (p.line_position > 1) {
            keep_long_token(start, length);
        } else {
            keep_token(length);
        }
    }
    PSWR();
    p.last_x = x;
    p.last_y = y;
}

// Palette entry names: two capital letters, 0 = AA.
struct ColourNames {
    char letters[kPaletteEntries][2];
    constexpr ColourNames() : letters{} {
        for (int i = 0; i < kPaletteEntries; ++i) {
            letters[i][0] = static_cast<char>('A' + i / 26);
            letters[i][1] = static_cast<char>('A' + i % 26);
        }
    }
};
constexpr ColourNames kColourNames;

void colour_name(int index, char name[2]) {
    const char* const letters = kColourNames.letters[std::clamp(index, 0, kPaletteEntries - 1)];
    name[0] = letters[0];
    name[1] = letters[1];
}

void PSPALS() { send_palette(0); }

// ---- Reading a file back -------------------------------------------------------------------

struct ReadBack {
    int32_t lines = 0;          // lines read
    int32_t marks = 0;
    int32_t content_end = 0;    // lines up to the last mark, palette or drawing line
    int32_t last_mark = 0;      // line index of the last mark line
    bool refused = false;
    bool prolog_seen = false;       // the prolog's last procedure was read
    bool last_complete = true;      // the last drawing line ends with an operator or colour
    std::vector<std::string> tail;  // the last lines, to recognise the trailer
};

void scan_drawing_line(std::string_view line, int k, int64_t& x, int64_t& y) {
    int64_t numbers[2] = {0, 0};
    int count = 0;
    int64_t value = 0;
    int digits = 0, letters = 0;
    bool negative = false;
    char c1 = ' ', c2 = ' ';
    constexpr int64_t kLimit = 100000000;
    auto finish = [&] {
        if (digits > 0) {
            if (count < 2) numbers[count] = negative ? -value : value;
            ++count;
        } else if (letters == 2) {
            const int index = (c1 - 'A') * 26 + (c2 - 'A');
            if (k <= 0 && c1 >= 'A' && c1 <= 'Z' && c2 >= 'A' && c2 <= 'Z' && index < kPaletteEntries) {
                pen.pen_word = index;
                NEWCOL();
            }
            count = 0;
        } else if (letters > 0) {
            const int64_t a = numbers[0], b = numbers[1];
            bool draw = false, known = true;
            switch (c2) {
                case 'P': x = a, y = b; break;
                case 'M': x += a, y += b; break;
                case 'W': x += a; break;
                case 'S': y += a; break;
                case 'D': x += a, y += b, draw = true; break;
                case 'H': x += a, draw = true; break;
                case 'V': y += a, draw = true; break;
                default: known = false; break;
            }
            x = std::clamp<int64_t>(x, -kLimit, kLimit);
            y = std::clamp<int64_t>(y, -kLimit, kLimit);
            if (known) {
                float sx = 0, sy = 0;
                preview_point(x, y, sx, sy);
                pen_to(draw, sx, sy);
            }
            count = 0;
        }
        value = 0;
        digits = 0;
        letters = 0;
        negative = false;
    };
    const std::string_view columns = line.substr(0, std::min<std::size_t>(line.size(), kPlotLineWidth));
    for (char c : columns) {
        if (c == ' ') {
            finish();
        } else if (c == '-') {
            negative = true;
        } else if (static_cast<unsigned char>(c) >= ':') {
            ++letters;
            c1 = c2;
            c2 = c;
        } else {
            const int d = c - '0';
            if (d >= 0 && d <= 9 && value < kLimit) {
                value = value * 10 + d;
                ++digits;
            }
        }
    }
    finish();
}

// Palette line of a continued file: the index comes from the name, never from a counter.
void read_palette_line(std::string_view line) {
    if (line.size() < 3) return;
    const char a = line[1], b = line[2];
    if (a < 'A' || a > 'Z' || b < 'A' || b > 'Z') return;
    const int index = (a - 'A') * 26 + (b - 'A');
    if (index >= kPaletteEntries) return;
    RecordReader reader(line);
    int32_t r = 0, g = 0, bl = 0;
    bool ok = false;
    if (line.size() > 4 && line[4] == '{') {
        reader.x(5);
        ok = reader.i(4, r) && reader.i(4, g) && reader.i(4, bl);
    } else {
        reader.x(6);
        ok = reader.i(4, r);
        g = bl = r;
    }
    if (!ok || r < 0 || r > 255 || g < 0 || g > 255 || bl < 0 || bl > 255) return;
    pen.entry_index = index;
    pen.entry_r = r, pen.entry_g = g, pen.entry_b = bl;
    GRAFTM(GraphicsService::palette_entry);
}

// A file cut inside a line does not end with a line end.
bool ends_with_line_end(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    const std::streamoff size = f.tellg();
    if (size <= 0) return false;
    f.seekg(size - 1);
    char last = 0;
    f.get(last);
    return last == '\n';
}

// Lines of the writer end with an operator or a colour name; anything else was cut.
bool ends_with_operator(std::string_view line) {
    line = trimmed(line);
    const std::size_t start = line.find_last_of(' ') == std::string_view::npos ? 0 : line.find_last_of(' ') + 1;
    const std::string_view token = line.substr(start);
    if (token.size() == 1) return std::string_view("PMWSDHV").find(token[0]) != std::string_view::npos;
    return token.size() == 2 && token[0] >= 'A' && token[0] <= 'Z' && token[1] >= 'A' && token[1] <= 'Z';
}

ReadBack read_file_back(int k) {
    ReadBack rb;
    std::string line;
    if (read_record(plot_unit(), line) != Io::ok) {
        rb.refused = k < 0;
        return rb;
    }
    rb.lines = 1;
    if (k < 0) {
        const bool eps = line.size() >= 19 && line.substr(15, 4) == "EPSF";
        if (line.rfind("%!PS", 0) != 0 || eps != (plot_file.postscript_form != 0)) {
            rb.refused = true;
            return rb;
        }
    }
    int64_t x = 0, y = 0;
    bool palette_loaded = false;
    for (;;) {
        if (read_record(plot_unit(), line) != Io::ok) break;
        const int32_t index = rb.lines;
        ++rb.lines;
        if (k <= 0) {
            if (rb.lines % 20 == 1) KEYCHK(key_check::escape_only);
            if (rb.lines % 100 == 1 && control_block.status == 0) WINFUN(WindowService::poll_escape);
            if (control_block.status == 1) {
                control_block.status = 0;
                break;
            }
        }
        if (k < 0) {
            rb.tail.push_back(line);
            if (rb.tail.size() > 8) rb.tail.erase(rb.tail.begin());
        }
        const char first = line.empty() ? ' ' : line[0];
        if (first == '%' || first == '@' || first == ' ') continue;
        if (line.rfind("00", 0) == 0) {
            ++rb.marks;
            rb.last_mark = index;
            rb.content_end = index + 1;
            rb.last_complete = true;
            continue;
        }
        if (first == '/') {
            rb.content_end = index + 1;
            rb.last_complete = true;
            if (line.rfind("/V {", 0) == 0) rb.prolog_seen = true;
            if (line.rfind("/NST", 0) == 0 || line.rfind("/GTN", 0) == 0) continue;
            if (k < 0 && line.size() >= 3 && line[2] >= 'A' && line[2] <= 'Z') read_palette_line(line);
            continue;
        }
        rb.content_end = index + 1;
        rb.last_complete = ends_with_operator(line);
        if (k < 0 && !palette_loaded) {
            GRAFTM(GraphicsService::load_palette);
            palette_loaded = true;
        }
        scan_drawing_line(line, k, x, y);
    }
    // A file cut before the end of its prolog or inside a line is not continued.
    if (k < 0 && (!rb.prolog_seen || !rb.last_complete)) rb.refused = true;
    return rb;
}

// Where new pictures of a continued file go: in place of the trailer when the file ends
// with the program's own; otherwise after the last line of the pictures.
int32_t continuation_point(const ReadBack& rb) {
    const std::vector<std::string> trailer = trailer_lines(plot_file.postscript_form);
    const std::size_t n = trailer.size();
    if (rb.tail.size() >= n) {
        bool same = true;
        for (std::size_t i = 0; i < n; ++i)
            same = same && trimmed(rb.tail[rb.tail.size() - n + i]) == trimmed(trailer[i]);
        if (same && rb.lines - static_cast<int32_t>(n) >= rb.content_end) return rb.lines - static_cast<int32_t>(n);
    }
    return rb.marks > 0 ? rb.content_end : rb.lines;
}

}  // namespace

void PSBEG() {
    const BeginBlock block = read_begin_block(false);
    plot_file.begin_block_lines = block.counted;
    for (const std::string& b : block.lines) write_line(b);
}

void PSINI(int k) {
    PlotFileState& p = plot_file;
    int32_t form = 1 - device_table.shading_tens;
    if (postscript_orientation_switch() > 0.5f) form = -form;
    // The open file is finished first, in the form it was begun in (its trailer must match
    // its header) and with its own output mode; only then does the new form take over.
    if (!open_plot_file(k, PSEND)) return;
    p.postscript_form = form;
    p.output_mode = 0;
    p.record_count = 0;
    if (k < 0) {
        MONIT(0);
        PSRED(-1);
        if (control_block.status != 0) return;
    } else {
        shell_words.file_part_selector = kPostScriptDevice;
        MACH(4);
        control_block.status = 0;
        PSBEG();
        if (p.begin_block_lines == 0) write_header();
        write_prolog();
        reset_plot_writer();
    }
    parameters.open_plot_file_device = kPostScriptDevice;
}

void PSEND() {
    PlotFileState& p = plot_file;
    if (parameters.open_plot_file_device == 0) return;
    // The pending line belongs to the last picture: written before any closing block.
    if (p.output_mode < -1) {
        p.output_mode = 1;
        p.line_position = 1;
    } else {
        PSEMPT(0);
    }
    PSBEG();
    if (p.begin_block_lines == 0) write_trailer();
    if (unit_is_open(plot_unit())) endfile_unit(plot_unit());
    CLOSEF(plot_unit());
    CLOSEF(begin_unit());
    parameters.open_plot_file_device = 0;
}

void PSMARK() {
    PlotFileState& p = plot_file;
    if (!file_open()) return;
    if (p.mark_count == 0) {
        PSPALS();
        p.mark_count = 1;
        pen.pen_word = p.deferred_colour;
        PSCLR();
        p.mark_count = 0;
    }
    if (p.output_mode < -1) {
        p.output_mode = 1;
        p.line_position = 1;
    } else {
        PSEMPT(0);
    }
    p.mark_record = p.record_count;
    write_line(RecordWriter().lit("00 00 P ").f(5, 3, 1.1 * device_table.line_width).lit(" L").str());
    p.mark_count += 1;
    pen.last_colour = -1;
    p.lines_since_mark = 0;
    p.last_pen = -9;
    p.relative_moves = kAbsoluteMoveLimit + 1;
    p.move_pending = 1;
    RESTCL(0);
}

void PSPAL() {
    if (!file_open()) return;
    char name[2];
    colour_name(pen.entry_index, name);
    const std::string_view letters(name, 2);
    if (device_table.shading_units != 0) {
        write_line(RecordWriter().lit("/").a(letters).lit("  {").i(4, pen.entry_r).lit(" F } def").str());
    } else {
        write_line(RecordWriter()
                       .lit("/")
                       .a(letters)
                       .lit(" {")
                       .i(4, pen.entry_r)
                       .i(4, pen.entry_g)
                       .i(4, pen.entry_b)
                       .lit(" C } def")
                       .str());
    }
}

namespace {

// The colour last written, once a picture is begun, changes nothing, open file or not.
[[gnu::always_inline]] inline bool same_colour_as_written() {
    return plot_file.mark_count != 0 && pen.pen_word == plot_file.last_pen;
}

// PSPLT for a move (draw false) or a draw to (x, y), the device_int of the pen words' point.
[[gnu::always_inline]] inline void plot_pen_point(bool draw, int32_t x, int32_t y) {
    if (!file_open()) return;
    // The page has no upper edge here: the paper is as large as a PostScript number allows,
    // so a point is on it when neither coordinate is negative.
    constexpr int32_t kFar = 2147483647;
    constexpr PageBox page{0, 0, kFar, kFar};
    PlotFileState& p = plot_file;
    if (draw && p.move_pending == 0 && (p.true_x | p.true_y | x | y) >= 0) {
        // A draw from a point on the page to another one, as nearly every draw is: the steps
        // clipped_pen_step takes for it, with the test of both points at once.
        p.true_x = x;
        p.true_y = y;
        put_point(true, x, y);
        p.clip_x = x;
        p.clip_y = y;
        return;
    }
    auto write = [](bool d, int32_t px, int32_t py) __attribute__((always_inline)) { put_point(d, px, py); };
    clipped_pen_step(draw, x, y, page, write);
}

// PSCLR: the colour of the pen word as a token of the output line.
[[gnu::always_inline]] inline void select_pen_colour() {
    if (same_colour_as_written()) return;
    if (!file_open()) return;
    if (!plot_colour_changes()) return;
    if (char* const name = token_slot()) {
        colour_name(pen.pen_word, name);
        name[2] = ' ';
        keep_token(3);
    }
    PSWR();
}

}  // namespace

void PSCLR() { select_pen_colour(); }

void PSPLT() {
    const bool draw = pen.pen_word == 0;
    plot_pen_point(draw, device_int(draw ? pen.draw_x : pen.move_x), device_int(draw ? pen.draw_y : pen.move_y));
}

void PSEMPT(int flag) {
    PlotFileState& p = plot_file;
    if (p.output_mode < -1) {
        // Discarding until the next mark: the pending line is dropped, never written.
        if (flag == 0) p.line_position = 1;
        return;
    }
    if (p.line_position > 1) {
        p.output_mode = -1;
        PSWR();
    }
}

void PSERS(int32_t& word) {
    PlotFileState& p = plot_file;
    if (!file_open() || no_picture_to_erase(word)) return;
    if (word == 0) {
        flush_unit(plot_unit());
        const int32_t m = erase_target();
        rewind_unit(plot_unit());
        std::string line;
        int32_t index = 0, marks = 0;
        bool found = false;
        while (read_record(plot_unit(), line) == Io::ok) {
            if (line.rfind("00", 0) == 0 && ++marks == m) {
                found = true;
                break;
            }
            ++index;
        }
        if (!found) {
            WRITS(kMessagePrinterFileReadError);
            position_at(index);
            return;
        }
        position_at(index);
        endfile_unit(plot_unit());
        p.mark_count = m - 1;
        p.lines_since_mark = 0;
        p.output_mode = -2;
        return;
    }
    PSEMPT(0);
    if (p.lines_since_mark == 0) return;
    position_at(p.mark_record);
    PSRED(word);
    position_at(p.mark_record);
    endfile_unit(plot_unit());
    p.mark_count -= 1;
    p.lines_since_mark = 0;
    p.output_mode = -2;
}

void PSRED(int k) {
    PlotFileState& p = plot_file;
    if (k == 0 && p.mark_count <= 0) return;
    if (!unit_is_open(plot_unit())) return;
    if (k <= 0) {
        hooks.SFINTA(PanelStatus::busy);
        flush_unit(plot_unit());
        rewind_unit(plot_unit());
    }
    const int32_t code = begin_read_back(k, device_table.screen_device);
    ReadBack rb = read_file_back(k);
    if (k < 0 && !rb.refused && !ends_with_line_end(unit_path(plot_unit()))) rb.refused = true;
    if (k < 0) {
        if (rb.refused) {
            // Not a file of this form: it is left exactly as it is.
            refuse_continuation();
        } else {
            position_at(continuation_point(rb));
            p.mark_count = rb.marks;
            p.mark_record = rb.last_mark;
            p.lines_since_mark = 0;
            p.line_position = 1;
            p.last_pen = -9;
            p.move_pending = 1;
        }
    } else if (k == 0) {
        position_at(p.record_count);
    }
    end_read_back(k, code, false);
}

// ---- The format behind the device layer --------------------------------------------------

void PostScriptWriter::replay() const { PSRED(0); }
void PostScriptWriter::mark() const { PSMARK(); }
void PostScriptWriter::flush(bool for_read_back) const { PSEMPT(for_read_back ? 1 : 0); }
void PostScriptWriter::palette_entry() const { PSPAL(); }
void PostScriptWriter::open(int k) const { PSINI(k); }
void PostScriptWriter::close() const { PSEND(); }
void PostScriptWriter::erase_file(int32_t& word) const { PSERS(word); }
void PostScriptWriter::write() const { PSPLT(); }
void PostScriptWriter::select_colour() const { PSCLR(); }

void PostScriptWriter::move() const {
    begin_move();
    const int32_t x = device_int(pen.move_x), y = device_int(pen.move_y);
    plot_pen_point(false, x, y);
    preview_move_at(x, y);
    surface_prefetch_around(device_layer.pen_x, screen_row(device_layer.pen_y));
}

void PostScriptWriter::draw() const {
    begin_draw();
    const int32_t x = device_int(pen.draw_x), y = device_int(pen.draw_y);
    plot_pen_point(true, x, y);
    preview_draw_at(x, y);
}

void PostScriptWriter::colour() const {
    select_pen_colour();
    preview_colour();
}

}  // namespace gittron
