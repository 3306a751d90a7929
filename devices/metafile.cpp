/*
 * Turns pen moves, draws and colour changes into Windows metafile records and edits the file in
 * place when pictures are erased or the file is continued. Points gather in a pending polyline,
 * pass through the put functions into a 1024-byte buffer and go to disk as direct-access records,
 * with the state shared in metafile. Drawing, colour, mark and erase calls do nothing until WMFINI
 * has begun a file, and WMFEND finishes it. To go back, the file is written out, read with
 * read_metafile, and the writer is moved to a byte offset.
 */
#include "devices/metafile.hpp"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/parameter_block.hpp"
#include "devices/colour_state.hpp"
#include "devices/colour_steps.hpp"
#include "devices/device_layer.hpp"
#include "devices/device_selection.hpp"
#include "devices/page_clip.hpp"
#include "devices/plot_file_io.hpp"
#include "devices/pen_plot.hpp"
#include "devices/plot_file_state.hpp"
#include "devices/text_area.hpp"
#include "platform/byte_stream.hpp"
#include "platform/runtime_units.hpp"
#include "shell/hooks.hpp"
#include "shell/file_manager.hpp"
#include "shell/messages.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(MetafileWords, metafile);

namespace {

// Length in 16-bit words: 2 for the size, 1 for the function, 1 each for escape number and byte
// count, 4 for the eight letters. WMFERS steps back by twice this many bytes.
constexpr int32_t kMarkWords = 9;

using Block = std::array<uint8_t, kMetafileRecordBytes>;

int plot_unit() { return control_block.plot_file_unit; }
bool file_open() { return parameters.open_plot_file_device == kMetafileDevice && unit_is_open(plot_unit()); }

void write_block(int32_t number, const Block& b) {
    write_direct(plot_unit(), number, b);
    metafile.highest = std::max(metafile.highest, number);
}

// Between calls position stays below 1024: the byte that fills the buffer also sends it to disk as
// record number record + 1 and starts an empty one.
void put_byte(uint8_t b) {
    MetafileWords& m = metafile;
    m.buffer[static_cast<std::size_t>(m.position)] = b;
    if (++m.position < kMetafileRecordBytes) return;
    write_block(m.record + 1, m.buffer);
    ++m.record;
    m.position = 0;
    m.buffer.fill(0);
}

void put_word(int32_t v) {
    const auto u = static_cast<uint32_t>(v) & 0xFFFFu;
    put_byte(static_cast<uint8_t>(u & 255u));
    put_byte(static_cast<uint8_t>(u >> 8));
}

void put_dword(uint32_t v) {
    put_word(static_cast<int32_t>(v & 0xFFFFu));
    put_word(static_cast<int32_t>(v >> 16));
}

// Sizes count 16-bit words and include the size itself: 2 for the size, 1 for the function and 1
// per parameter, so a move with y and x is 5 words.
void put_record(uint16_t function, std::initializer_list<int32_t> params) {
    const auto size = static_cast<int32_t>(3 + params.size());
    metafile.largest = std::max(metafile.largest, size);
    put_dword(static_cast<uint32_t>(size));
    put_word(function);
    for (int32_t p : params) put_word(p);
}

// The mark record: a comment escape that no drawing writes and readers of the format skip.
constexpr char kMarkText[8] = {'G', 'T', 'N', ' ', 'M', 'A', 'R', 'K'};
void put_mark() {
    metafile.largest = std::max(metafile.largest, kMarkWords);
    put_dword(kMarkWords);
    put_word(kWmfEscape);
    put_word(kWmfCommentEscape);
    put_word(8);
    for (char c : kMarkText) put_byte(static_cast<uint8_t>(c));
}

int64_t write_offset() { return static_cast<int64_t>(metafile.record) * kMetafileRecordBytes + metafile.position; }

// Goes to a byte offset: what is written next replaces what stands there.
void position_writer(int64_t offset) {
    // Offset 2058 gives record 2 and position 10; record number 3 is loaded so that the 10 bytes
    // ahead survive when the block is rewritten. Bytes held only in the old buffer are dropped, so
    // WMFERS writes out first.
    MetafileWords& m = metafile;
    m.record = static_cast<int32_t>(offset / kMetafileRecordBytes);
    m.position = static_cast<int32_t>(offset % kMetafileRecordBytes);
    m.buffer.fill(0);
    if (read_direct(plot_unit(), m.record + 1, m.buffer) != Io::ok) m.buffer.fill(0);
}

// Writes the file out as it stands, closed by an end record and zeros to the end of its
// record, so that the file on disk is complete; the writer stays where it was, and what
// it writes next replaces the end record. Returns the byte offset after the end record.
int64_t write_out() {
    // Works on copies, so the writer's buffer and position are not touched. With position 1020,
    // four bytes of the end record go into first and two into second, which becomes the following
    // record.
    const MetafileWords& m = metafile;
    Block first = m.buffer;
    Block second{};
    const uint8_t end_record[6] = {3, 0, 0, 0, 0, 0};
    int32_t at = m.position;
    bool spill = false;
    for (uint8_t b : end_record) {
        if (at < kMetafileRecordBytes) first[static_cast<std::size_t>(at)] = b;
        else second[static_cast<std::size_t>(at - kMetafileRecordBytes)] = b, spill = true;
        ++at;
    }
    // Needed after position_writer, when the buffer may still hold old records behind position.
    std::fill(first.begin() + std::min(at, kMetafileRecordBytes), first.end(), 0);
    write_block(m.record + 1, first);
    if (spill) write_block(m.record + 2, second);
    metafile.largest = std::max(metafile.largest, 3);
    return write_offset() + 6;
}

// Device point (as handed in) to file coordinates.
int32_t file_y(int32_t y) { return metafile.y_max - y; }

void write_polyline() {
    MetafileWords& m = metafile;
    // Nothing is pending, or only a carried end point that is already in the file. A lone point
    // from a move is not carried and is still written.
    if (m.points == 0 || (m.points == 1 && m.carried != 0)) return;
    const int32_t size = 2 * m.points + 4;
    m.largest = std::max(m.largest, size);
    put_dword(static_cast<uint32_t>(size));
    put_word(kWmfPolyline);
    put_word(m.points);
    for (int32_t i = 0; i < m.points; ++i) {
        put_word(m.point_x[static_cast<std::size_t>(i)]);
        put_word(m.point_y[static_cast<std::size_t>(i)]);
    }
    // The next draw goes on from where this polyline ended.
    m.point_x[0] = m.point_x[static_cast<std::size_t>(m.points - 1)];
    m.point_y[0] = m.point_y[static_cast<std::size_t>(m.points - 1)];
    m.points = 1;
    m.carried = 1;
}

// With colour steps on, each point goes out at once as its own record, y before x. Otherwise
// points gather until a move, a flush or the limit: at 200 points the polyline is written and its
// last point starts the next one, so point 201 joins on without a gap.
void add_point(bool draw, int32_t x, int32_t y) {
    MetafileWords& m = metafile;
    const int32_t fy = file_y(y);
    if (colour_state.colour_step_switch != 0) {
        put_record(draw ? kWmfLine : kWmfMove, {fy, x});
        return;
    }
    if (!draw) {
        write_polyline();
        m.points = 0;
    } else if (m.points >= kPolylinePoints) {
        write_polyline();
    }
    m.point_x[static_cast<std::size_t>(m.points)] = x;
    m.point_y[static_cast<std::size_t>(m.points)] = fy;
    ++m.points;
    m.carried = 0;
}

void write_headers() {
    const DrawingArea& a = device_table.area;
    const int32_t box[4] = {a.x_min, a.y_min, a.x_max, a.y_max};
    // The checksum is the exclusive or of the ten words ahead of it; the zero words change nothing
    // and are left out.
    uint32_t checksum = (kPlaceableKey & 0xFFFFu) ^ (kPlaceableKey >> 16) ^ 1016u;
    for (int32_t v : box) checksum ^= static_cast<uint32_t>(v) & 0xFFFFu;
    put_dword(kPlaceableKey);
    put_word(0);
    for (int32_t v : box) put_word(v);
    put_word(1016);
    put_dword(0);
    put_word(static_cast<int32_t>(checksum));
    put_word(1);       // type: in a file
    put_word(9);       // header words
    put_word(0x0300);  // version
    // The standard header starts at byte 22, so this field stands at byte 28 and the
    // largest-record field at byte 34, the offsets that finish_file patches.
    put_dword(0);      // file size in words, patched at the end
    put_word(2);       // objects
    put_dword(0);      // largest record, patched at the end
    put_word(0);
    put_record(kWmfWindowOrigin, {a.y_min, a.x_min});
    put_record(kWmfWindowExtent, {a.y_max - a.y_min, a.x_max - a.x_min});
    put_record(kWmfDrawingMode, {13});
    put_record(kWmfPen, {0, 1, 0, 0, 0});
    put_record(kWmfSelectObject, {0});
}

// Finishes the file: the end record, stale records behind it zeroed, the header patched.
void finish_file() {
    MetafileWords& m = metafile;
    const int64_t end = write_out();
    // Rounds up to the record holding the last byte: an end of 2054 gives 3, so with a highest of
    // 5, records 4 and 5 are zeroed.
    const int32_t last = static_cast<int32_t>((end + kMetafileRecordBytes - 1) / kMetafileRecordBytes);
    const Block zero{};
    for (int32_t n = last + 1; n <= m.highest; ++n) write_direct(plot_unit(), n, zero);
    m.highest = last;
    // Read from disk only now, because write_out may itself have just written record 1.
    Block first{};
    if (read_direct(plot_unit(), 1, first) != Io::ok) return;
    auto patch = [&first](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) first[static_cast<std::size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Counted in words without the 22-byte placeable header: an end of 1022 gives 500.
    patch(28, static_cast<uint32_t>((end - 22) / 2));
    patch(34, static_cast<uint32_t>(m.largest));
    write_direct(plot_unit(), 1, first);
}

// Records in the file on disk.
int32_t records_in_file() {
    int64_t size = 0;
    int32_t error = 0;
    FILE_SIZE(unit_path(plot_unit()), size, error);
    if (error != 0 || size <= 0) return 0;
    return static_cast<int32_t>(std::min<int64_t>((size + kMetafileRecordBytes - 1) / kMetafileRecordBytes, 1 << 30));
}

RecordSource unit_records() {
    const int unit = plot_unit();
    return [unit](int32_t number, Block& out) { return read_direct(unit, number, out) == Io::ok; };
}

}  // namespace

void WMFINI(int k) {
    MetafileWords& m = metafile;
    PlotFileState& p = plot_file;
    p.output_mode = 0;
    if (!open_plot_file(k, WMFEND)) return;
    m.mark_in_place = 0;
    m.points = 0;
    m.carried = 0;
    // Set before WMFRED runs, because the reader turns file y back into device y with it.
    m.y_max = limit_max(selected_entry().y_limit);
    p.move_pending = 1;
    if (k < 0) {
        MONIT(0);
        WMFRED(-1);
        if (control_block.status != 0) return;
    } else {
        m.position = 0;
        m.record = 0;
        m.highest = 0;
        m.largest = 0;
        m.buffer.fill(0);
        send_palette(0, false);
        write_headers();
        p.mark_count = 0;
        p.last_pen = -9;
        m.mark_offset = write_offset();
    }
    // Stored last, since file_open() needs it; a continuation that leaves a nonzero status returns
    // before this.
    parameters.open_plot_file_device = kMetafileDevice;
}

// WMFEMP checks file_open(), so the file is finished while the device number is still set, and the
// number is cleared last.
void WMFEND() {
    if (parameters.open_plot_file_device == 0) return;
    if (unit_is_open(plot_unit())) WMFEMP(-1);
    CLOSEF(plot_unit());
    parameters.open_plot_file_device = 0;
}

void WMFPLT() {
    if (!file_open()) return;
    if (pen.pen_word < 0) {
        write_polyline();
        return;
    }
    const DrawingArea& a = device_table.area;
    const PageBox page{a.x_min, a.y_min, a.x_max, a.y_max};
    const bool draw = pen.pen_word == 0;
    clipped_pen_step(draw, draw ? pen.draw_x : pen.move_x, draw ? pen.draw_y : pen.move_y, page, add_point);
}

void WMFCLR() {
    if (!file_open()) return;
    if (!plot_colour_changes()) return;
    // The pending points belong to the old pen, so they must be in the file before the new one is
    // selected.
    if (colour_state.colour_step_switch == 0) write_polyline();
    // The palette lookup uses the shared entry words, so the caller's entry is saved here and put
    // back below. The clamp serves the lookup only: pen word 300 looks up entry 255.
    const int32_t index = pen.entry_index, r = pen.entry_r, g = pen.entry_g, b = pen.entry_b;
    pen.entry_index = std::clamp(pen.pen_word, 0, 255);
    GRAFTM(GraphicsService::read_back);
    // Red 255, green 128 and blue 64 give 0x4080FF, written as low word 0x80FF and high word
    // 0x0040.
    const uint32_t colour = static_cast<uint32_t>(pen.entry_r) | static_cast<uint32_t>(pen.entry_g) << 8 |
                            static_cast<uint32_t>(pen.entry_b) << 16;
    pen.entry_index = index, pen.entry_r = r, pen.entry_g = g, pen.entry_b = b;
    put_record(kWmfDeleteObject, {0});
    // The pen word travels in the y part of the pen width, which the format ignores; read_metafile
    // takes the colour from there, not from the RGB words.
    put_record(kWmfPen, {0, device_table.raster_step, pen.pen_word, static_cast<int32_t>(colour & 0xFFFFu),
                         static_cast<int32_t>(colour >> 16)});
    put_record(kWmfSelectObject, {0});
}

void WMFMRK() {
    MetafileWords& m = metafile;
    PlotFileState& p = plot_file;
    if (!file_open()) return;
    // The deferred colour goes ahead of the first mark. The count is 1 only during that call and
    // is put back because it is stepped up below.
    if (p.mark_count == 0) {
        p.mark_count = 1;
        pen.pen_word = p.deferred_colour;
        WMFCLR();
        p.mark_count = 0;
    }
    // After a redraw or an erase the writer may already stand right behind a mark. That mark is
    // used again, as a second one would count as an empty picture.
    if (m.mark_in_place != 0) {
        m.mark_in_place = 0;
    } else {
        WMFEMP(0);
        put_mark();
    }
    m.points = 0;
    m.carried = 0;
    m.mark_offset = write_offset();
    p.mark_count += 1;
    pen.last_colour = -1;
    p.last_pen = -9;
    p.move_pending = 1;
    RESTCL(0);
}

void WMFEMP(int k) {
    if (!file_open()) return;
    if (colour_state.colour_step_switch == 0) write_polyline();
    if (k == 0) return;
    if (k > 0) write_out();
    else finish_file();
}

void WMFERS(int32_t& word) {
    MetafileWords& m = metafile;
    PlotFileState& p = plot_file;
    if (!file_open() || no_picture_to_erase(word)) return;
    // The reader works from disk, so the pending points and an end record must be there first.
    WMFEMP(1);
    m.points = 0;
    m.carried = 0;
    if (word == 0) {
        // With pictures left, only the count changes here, and WMFRED(0) later moves the writer.
        // With none left WMFRED(0) returns at once, so the cut is made below.
        p.mark_count = erase_target() - 1;
        if (p.mark_count == 0) {
            // Every picture goes: the file is cut back to its set-up records.
            const MetafileReadResult r = read_metafile(unit_records(), 0, true, 0, 1, true);
            if (r.ended == MetafileReadResult::End::mark) {
                // The reading stopped right behind the first mark, so 18 bytes are taken off to
                // drop the mark too; the next WMFMRK writes a new one.
                position_writer(r.stop - 2 * kMarkWords);
                m.mark_in_place = 0;
                m.mark_offset = write_offset();
            }
        }
        return;
    }
    position_writer(m.mark_offset);
    WMFRED(word);
    // Erasing picture 3 leaves a count of 2 with its mark in place; the next WMFMRK brings the
    // count back to 3.
    p.mark_count -= 1;
}

void WMFRED(int k) {
    MetafileWords& m = metafile;
    PlotFileState& p = plot_file;
    if (k == 0 && p.mark_count <= 0) return;
    // Tests the unit rather than file_open(), because WMFINI calls this before it stores the
    // device number.
    if (!unit_is_open(plot_unit())) return;
    if (k <= 0) hooks.SFINTA(PanelStatus::busy);
    const int32_t code = begin_read_back(k, device_table.screen_device);
    // With 2 pictures to redraw, reading stops behind mark 3, where the first dropped picture
    // began, or at the end record when there is no such mark.
    const int32_t stop_mark = k == 0 ? p.mark_count + 1 : 0;
    const int64_t start = k > 0 ? m.mark_offset : 0;
    const MetafileReadResult r = read_metafile(unit_records(), start, k <= 0, k, stop_mark);
    using End = MetafileReadResult::End;
    if (k < 0) {
        if (!r.placeable || r.ended != End::end_record) {
            // Not a file this program can go on with: it is left exactly as it is.
            refuse_continuation();
        } else {
            // Old records may lie behind the end record, so the highest number comes from the file
            // size and not from where reading stopped.
            m.highest = records_in_file();
            m.largest = std::max(r.largest, 9);
            position_writer(r.stop);
            p.mark_count = r.marks;
            p.last_pen = -9;
            m.mark_in_place = 0;
            m.mark_offset = r.stop;
        }
    } else if (k == 0) {
        // Only a redraw that reached its mark or the end record moves the writer; after a stop or
        // a bad record it keeps its place.
        if (r.ended == End::end_record || r.ended == End::mark) {
            position_writer(r.stop);
            m.mark_in_place = r.ended == End::mark ? 1 : 0;
            if (r.ended == End::mark) m.mark_offset = r.stop;
        }
    } else {
        position_writer(m.mark_offset);
        m.mark_in_place = 1;
    }
    end_read_back(k, code, false);
}

// ---- The format behind the device layer --------------------------------------------------

void MetafileWriter::replay() const { WMFRED(0); }
void MetafileWriter::mark() const { WMFMRK(); }
// An ordinary flush does nothing, so the pending polyline goes on growing.
void MetafileWriter::flush(bool for_read_back) const {
    if (for_read_back) WMFEMP(1);
}
void MetafileWriter::read_back() const { read_palette_entry(); }
void MetafileWriter::open(int k) const { WMFINI(k); }
void MetafileWriter::close() const { WMFEND(); }
void MetafileWriter::erase_file(int32_t& word) const { WMFERS(word); }
void MetafileWriter::write() const { WMFPLT(); }
void MetafileWriter::select_colour() const { WMFCLR(); }

}  // namespace gittron
