/*
 * Saves the drawing area of the current device to a picture file in the own format, PCX or TIFF,
 * and draws such a file back. SAVRES is the way in: it sets defaults, measures the area and calls
 * save (mode 2) or restore (mode 1). Both keep their state in raster_transfer and pass one row at
 * a time through raster_rows, with RWLINE moving rows between buffer and window. Files are written
 * and read strictly in sequence. control_block.status tells the caller of a failure or an
 * interruption, and is put back after the closing calls.
 */
#include "common/panel_state.hpp"
#include "devices/raster/transfer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "common/device_table.hpp"
#include "common/palette.hpp"
#include "common/parameter_block.hpp"
#include "common/shift_slots.hpp"
#include "devices/device_layer.hpp"
#include "devices/raster/own_format.hpp"
#include "devices/text_area.hpp"
#include "platform/runtime_units.hpp"
#include "shell/command_reader.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/unbuilt_services.hpp"
#include "shell/write_failures.hpp"

namespace gittron {

GITTRON_BLOCK(RasterTransfer, raster_transfer);

namespace {

constexpr const char* kIncompleteFile = " Incomplete File !! -- will not be restored";
constexpr const char* kCannotPack = " Colour > 253 detected; picture cannot be packed !";

int raster_unit() { return control_block.foreign_file_unit; }
bool rotation_off() { return control_block.rotation_state == 0; }

// The drawing area of the current device in window pixels, and the tile window.
void take_area(RasterTransfer& t) {
    // A device number outside the table is moved to its nearest end, so that the entry exists.
    const DeviceEntry& e = device_table.entry[std::clamp(device_table.device_number, 1, kDeviceEntries)];
    const int32_t ym = window_y_max();
    t.x_min = limit_min(e.x_limit);
    t.x_max = limit_max(e.x_limit);
    // Rows longer than the row buffers are cut.
    t.x_max = std::min(t.x_max, t.x_min + kRasterRowPixels - 1);
    // Device y grows upwards and window rows downwards, so the upper limit gives the top row. With
    // limits 0 to 499 and a last window y of 599 the rows run from 100 to 599, a height of 500.
    t.top_row = ym - limit_max(e.y_limit);
    t.bottom_row = ym - limit_min(e.y_limit);
    t.area_width = t.x_max - t.x_min + 1;
    t.area_height = t.bottom_row - t.top_row + 1;
    // Corner of the tile in file pixels. In tile column 1 of an area 800 wide the offset is 800,
    // so file pixel 801 becomes pixel 1 of the row.
    t.x_offset = panel_state.tile_column * t.area_width;
    t.y_offset = panel_state.tile_row * t.area_height;
    RasterRowWords& rows = raster_rows;
    rows.first_row = t.top_row;
    rows.last_row = t.bottom_row;
    rows.first_column = 1;
    rows.last_column = t.area_width;
}

void show_elapsed(int32_t start) {
    // Brings the clock up to date before the difference is taken; a difference of 2500 is reported
    // as 2.5.
    TIMCHK(0);
    message_block.message_reals[1] = static_cast<float>(control_block.clock - start) / 1000.0f;
    WRITS(kMessageComplete);
}

// Progress step: the panel's bar and the window's events; true when the user interrupted.
bool progress_interrupted(float fraction) {
    panel_state.progress_fraction = fraction;
    raster_transfer.progress = fraction;
    // The panel is called only while rotation is off, but events are polled either way, so an
    // interruption gets through during rotation too.
    if (rotation_off()) hooks.SFINTA(PanelStatus::progress);
    WINFUN(WindowService::poll_escape);
    return control_block.status != 0;
}

void observe_row(int32_t done) {
    if (raster_transfer.row_observer != nullptr) raster_transfer.row_observer(done);
}

// ---- Saving ---------------------------------------------------------------------------

int32_t save_type(int code) {
    code = std::abs(code);
    // The last digit picks the format, whatever the sign. With pcx_default_flag set, the one-digit
    // codes 0 and 1 change places: 0 gives PCX and 1 gives TIFF, while 10 and 11 keep the usual
    // TIFF and PCX.
    const int d = code % 10;
    int32_t type = d == 1 ? kRasterPcx : d == 2 ? kRasterOwnPacked : d == 3 ? kRasterOwn : kRasterTiff;
    if (panel_state.pcx_default_flag != 0 && code < 10 && (d == 0 || d == 1)) {
        type = d == 0 ? kRasterPcx : kRasterTiff;
    }
    return type;
}

// An interrupted or failed save: record 1 begins with "ERROR", so the file is never restored.
void mark_incomplete(RasterTransfer& t) {
    // Built from whatever the stream buffer holds now, so the header in record 1 is lost. That
    // does no harm, since restore tests the five letters before it looks at anything else.
    std::array<std::uint8_t, kRecordBytes> first = t.stream.buffer;
    std::memcpy(first.data(), "ERROR", 5);
    rewrite_record(t.stream, 1, first);
}

// Reads the window rows one by one and codes them. outcome stays as the caller set it when all
// rows are written, and becomes 1 on an interruption or 2 on a row error.
void save_rows(RasterTransfer& t, int32_t& outcome) {
    // The own formats run from the bottom row up, PCX and TIFF from the top down, and
    // command_variant_flag turns either round. restore derives its reversed flag by the same rule,
    // so the two must change together.
    const bool bottom_first = (t.file_type == kRasterOwnPacked || t.file_type == kRasterOwn) !=
                              (command_reader.command_variant_flag != 0);
    const int32_t first = bottom_first ? t.bottom_row : t.top_row;
    const int32_t direction = bottom_first ? -1 : 1;
    const int32_t total = t.area_height;
    const int32_t step = total / 10;
    if (rotation_off()) hooks.SFINTA(PanelStatus::raster_save_starts);
    // A view of the buffer, not a copy: it shows what RWLINE(1) last put into row_a, so one span
    // serves the whole loop.
    const std::span<const int32_t> row(raster_rows.row_a.data(), static_cast<std::size_t>(t.area_width));
    for (int32_t done = 0; done < total; ++done) {
        const int32_t r = first + direction * done;
        if (r % 5 == 0) {
            KEYCHK(key_check::nothing);
            if (control_block.status != 0) {
                outcome = 1;
                return;
            }
        }
        // 480 rows give a step of 48 and progress at rows 1, 49, 97 and so on. Under 20 rows there
        // is none, because step is 0 or a remainder by 1 is never 1. step is tested first to avoid
        // a division by zero.
        if (step >= 1 && done % step == 1 &&
            progress_interrupted(static_cast<float>(done) / static_cast<float>(total))) {
            outcome = 1;
            return;
        }
        raster_rows.current_row = r;
        RWLINE(1);
        if (t.file_type == kRasterTiff) {
            write_tiff_piece(t.stream, t.tiff_out, row, true, t.coded);
        } else if (t.file_type == kRasterPcx) {
            write_pcx_piece(t.stream, row, t.coded);
        } else {
            // The packed code has no place for the values 254 and 255; a pixel of such a colour
            // comes back as a row error and ends the save.
            t.row_error = write_own_row(t.stream, t.plain_rows, row, t.coded);
            if (t.row_error != 0) {
                outcome = 2;
                return;
            }
        }
        observe_row(done + 1);
    }
}

void save(int code, int32_t start) {
    RasterTransfer& t = raster_transfer;
    t.file_type = save_type(code);
    t.restore_code = t.file_type;
    WINFUN(WindowService::palette_test);
    TXTWDW(1);
    // Must be set before the header is made: the header carries it, and read_file_row later reads
    // the rows by it.
    t.plain_rows = t.file_type == kRasterOwn ? 1 : 0;
    // The file is written from its start: nothing of an earlier file of the name is left
    // behind its end (the file manager opens it empty; an earlier file keeps the name until
    // the new one is complete).
    (void)truncate_direct(raster_unit(), 0);
    start_stream(t.stream, raster_unit());
    RasterHeader header = header_of_colour_set_up(t.x_min, t.x_max, t.top_row, t.bottom_row, t.plain_rows);
    header.palette_size = t.palette_size;
    header.main_entries = t.main_entries;
    read_back_palette(t.palette);
    if (t.file_type == kRasterTiff) {
        DATCHK();
        const auto stamp = tiff_date_time(keyboard_block.date_text.view(), keyboard_block.time_text.view());
        begin_tiff(t.stream, t.tiff_out, t.area_width, t.area_height, header,
                   std::string_view(stamp.data(), stamp.size()));
        write_tiff_colour_map(t.stream, t.tiff_out, t.palette);
    } else if (t.file_type == kRasterPcx) {
        write_pcx_header(t.stream, t.x_min, t.top_row, t.x_max, t.bottom_row, t.area_width);
    } else {
        write_own_header(t.stream, header, t.palette);
    }
    int32_t outcome = 0;  // 0 complete, 1 interrupted, 2 row error
    save_rows(t, outcome);
    // The name, for the report below: discarding closes the unit.
    const std::string name = unit_path(raster_unit());
    if (outcome == 0) {
        // The formats end differently: TIFF still needs its strip arrays filled in, PCX has its
        // palette behind the rows, and the own format, whose palette went out with the header,
        // only closes the stream.
        if (t.file_type == kRasterTiff) {
            finish_tiff(t.stream, t.tiff_out);
        } else if (t.file_type == kRasterPcx) {
            write_pcx_palette(t.stream, t.palette);
        } else {
            end_stream(t.stream);
        }
    } else if (unit_keeps_old_file(raster_unit())) {
        // A save that did not end replaces nothing: the old file stays as it was.
        discard_unit(raster_unit());
    } else {
        mark_incomplete(t);
    }
    // Tested before the row error, since a failed write spoils the file whatever the rows gave. It
    // also catches failures in the closing steps above.
    if (t.stream.failed != 0) {
        // Nothing half-written carries the name: a file the save replaces is back as it
        // was, one it made is gone.
        discard_unit(raster_unit());
        WRITS(kMessageReadOrFileError);
        control_block.status = kStatusFailed;
        return;
    }
    if (outcome == 2) {
        show_line(kCannotPack);
        // The picture is not in the file (a new one holds the "ERROR" mark): the run says so.
        report_file_refused(name, "a colour above 253 cannot be packed");
        control_block.status = kStatusFailed;
        return;
    }
    show_elapsed(start);
    // An interrupted save still reports its time but ends as failed.
    if (outcome == 1) control_block.status = kStatusFailed;
}

// ---- Restoring ------------------------------------------------------------------------

int32_t recognise(const std::array<std::uint8_t, kRecordBytes>& b) {
    // Packed and plain own files share this signature and both give kRasterOwn; the header's plain
    // field tells them apart later. PCX is accepted up to version 5 with 8 bits per pixel, TIFF
    // only with the big-endian mark "MM". The result 0 means none of these.
    if (std::memcmp(b.data(), "GTN9", 4) == 0) return kRasterOwn;
    if (b[0] == 10 && b[1] <= 5 && b[3] == 8) return kRasterPcx;
    if (b[0] == 'M' && b[1] == 'M' && b[3] == 42) return kRasterTiff;
    return 0;
}

void fail_restore() {
    show_line(kReadError);
    control_block.status = kStatusFailed;
}

// A file refused before its picture is announced: the reason, where one is known, and then
// the read-error line.
void refuse_restore(RasterRefusal why) {
    // The sign of a message number separates two reasons: kMessageRasterCutShort stands for a file
    // cut short and, negated, for one too large. A reason without a message gets only the
    // read-error line.
    switch (why) {
        case RasterRefusal::cut_short: WRITS(kMessageRasterCutShort); break;
        case RasterRefusal::too_large: WRITS(-kMessageRasterCutShort); break;
        case RasterRefusal::bad_palette: WRITS(kMessageRasterPaletteBad); break;
        case RasterRefusal::size_does_not_fit: WRITS(-kMessageRasterPaletteBad); break;
        default: break;
    }
    fail_restore();
}

// Header (op 11) and, for the own format and TIFF, the palette; for the own format and PCX
// also the rows behind them, so that a file that cannot be right is refused before its
// picture is announced.
RasterRefusal read_file_head(RasterTransfer& t) {
    switch (t.file_type) {
        case kRasterOwn: {
            const RasterRefusal why = read_own_head(t.stream, t.header, t.palette);
            if (why != RasterRefusal::none) return why;
            break;
        }
        case kRasterPcx: {
            const RasterRefusal why = read_pcx_header(t.stream, t.pcx);
            if (why != RasterRefusal::none) return why;
            // Looks for the palette at the end of the file. If none is found, palette_loaded is 0
            // and restore takes the palette from the stream after the last row.
            t.palette_loaded = read_pcx_end_palette(raster_unit(), t.palette) ? 1 : 0;
            const RasterRefusal rows = pcx_rows_refusal(raster_unit(), t.pcx, t.palette_loaded != 0);
            if (rows != RasterRefusal::none) return rows;
            t.x0 = t.pcx.x0;
            t.x1 = t.pcx.x1;
            t.y0 = t.pcx.y0;
            t.y1 = t.pcx.y1;
            // Returns early because PCX fills no own header. palette_size and main_entries keep
            // the defaults from SAVRES.
            return RasterRefusal::none;
        }
        default: {
            const int32_t result = read_tiff_directory(t.stream, t.tiff_in, t.header);
            // A foreign file gets this log line and then leaves as unreadable two lines further
            // down; a damaged one passes on the reason kept in the reader.
            if (result == kTiffForeign) write_log_line("### not readable by GITTRON");
            if (result == kTiffDamaged) return t.tiff_in.refusal;
            if (result != kTiffReadable) return RasterRefusal::unreadable;
            if (!read_tiff_colour_map(t.stream, t.tiff_in, t.palette)) return RasterRefusal::cut_short;
            break;
        }
    }
    t.x0 = t.header.x0;
    t.x1 = t.header.x1;
    t.y0 = t.header.y0;
    t.y1 = t.header.y1;
    t.palette_size = t.header.palette_size;
    t.main_entries = t.header.main_entries;
    return RasterRefusal::none;
}

// Reads the next file row into row buffer B: kRowRead, kRowPastWidth or kRowUnreadable.
int32_t read_file_row(RasterTransfer& t, int32_t window_row) {
    PixelRow& b = raster_rows.row_b;
    switch (t.file_type) {
        case kRasterOwn: return read_own_row(t.stream, t.header.plain, t.file_width, t.coded, t.placement, b);
        case kRasterPcx: return read_pcx_row(t.stream, t.pcx, t.placement, b);
        default: {
            int32_t overlong = 0;
            // The result is passed on as it is: 0 and -1 from read_tiff_row equal kRowRead and
            // kRowUnreadable. An overlong row is only logged and still counts as read.
            const int32_t result = read_tiff_row(t.stream, t.tiff_in, t.file_width, t.placement, b, overlong);
            if (overlong != 0) {
                char line[96];
                std::snprintf(line, sizeof line, "### wrong no. of pxls: LY,NPOS,JXND = %d %d %d",
                              static_cast<int>(window_row), static_cast<int>(overlong), static_cast<int>(t.file_width));
                write_log_line(line);
            }
            return result;
        }
    }
}

// Shrink factor, drop threshold and placement mode of a file of w x h pixels.
void choose_placement(RasterTransfer& t) {
    Placement& p = t.placement;
    p = Placement{};
    const float fw = static_cast<float>(t.file_width) / static_cast<float>(t.area_width);
    const float fh = static_cast<float>(t.file_height) / static_cast<float>(t.area_height);
    // The larger quotient serves both directions, so the picture keeps its proportions when it is
    // shrunk.
    p.factor = std::max(fw, fh);
    // Pixels and rows are dropped when their number mod factor exceeds the threshold. For a whole
    // factor the remainder 1 has to exceed it, hence the value just below 1: with factor 2, pixel
    // 1 leaves 1 and is dropped, pixel 2 leaves 0 and is kept.
    p.threshold = std::fabs(std::trunc(p.factor) - p.factor) < 0.00001f ? 0.99999f : 1.0f;
    p.x_offset = t.x_offset;
    p.width = t.area_width;
    // Without enhancement a file larger than the area is shrunk. With it the file keeps its size,
    // and one wider than the area is cut to the tile. Height plays no part in that choice, as
    // restore itself leaves out rows beyond the tile.
    if (panel_state.enhancement_factor == 0) {
        p.mode = p.factor > 1.0f ? 1 : 0;
    } else {
        p.mode = fw > 1.0f ? -1 : 0;
    }
}

void report_picture(const RasterTransfer& t, const char* type_text) {
    char line[96];
    // Without the panel the text goes out as a line, followed by a wait. With the panel it goes to
    // the message line, and only while rotation is off.
    if (panel_state.panel_active == 0) {
        WROUT(-1);
        std::snprintf(line, sizeof line, " A%6d x%6d %s file is loaded!)", static_cast<int>(t.file_width),
                      static_cast<int>(t.file_height), type_text);
        show_line(line);
        WAITSL(1.0f);
    } else if (rotation_off()) {
        std::snprintf(line, sizeof line, " %s:%6d x%6d", type_text, static_cast<int>(t.file_width),
                      static_cast<int>(t.file_height));
        set_message_line(line);
        hooks.SFINTA(PanelStatus::show_message_line);
    }
}

// Prepares row buffer B for drawing at window row `row`: positions after the last placed
// pixel take the transparent index, the shift moves the pixels, and in overlay mode the
// transparent pixels take the window's pixels.
void finish_row(RasterTransfer& t, int32_t sx, int32_t row) {
    PixelRow& b = raster_rows.row_b;
    const int32_t w = t.area_width;
    // last is negative when the file row ends left of the tile: 500 pixels with an offset of 800
    // end at -300. Starting from 0 then makes the whole row transparent.
    for (int32_t k = std::max(t.placement.last, 0) + 1; k <= w; ++k) b[k] = t.transparent_index;
    const int32_t n = std::min(t.file_width, kRasterRowPixels);
    // The shift works in place, so it runs from the right for a positive sx and from the left for
    // a negative one; otherwise pixels already overwritten would be moved again. With sx = 3,
    // pixel 10 takes pixel 7 and pixels 1 to 3 become 0.
    if (sx > 0) {
        for (int32_t k = n; k >= 1; --k) b[k] = k - sx >= 1 ? b[k - sx] : 0;
    } else if (sx < 0) {
        for (int32_t k = 1; k <= n; ++k) b[k] = k - sx <= w ? b[k - sx] : 0;
    }
    if (t.restore_code != 0) {
        // The row number must be set first: RWLINE(1) reads that window row into row_a, from which
        // the transparent pixels are filled.
        raster_rows.current_row = row;
        RWLINE(1);
        const int32_t m = std::min(t.file_width, w);
        for (int32_t k = 1; k <= m; ++k) {
            if (b[k] == t.transparent_index) b[k] = raster_rows.row_a[k];
        }
    }
}

void restore(int code, int32_t start) {
    RasterTransfer& t = raster_transfer;
    // What is left above the last digit switches the overlay in finish_row: code 12 gives 1, code
    // 2 gives 0.
    t.restore_code = std::abs(code) / 10;
    // The limits keep the float within the range of int32_t, where the cast is defined, and leave
    // room for the sums with row numbers.
    const int32_t sx = static_cast<int32_t>(std::clamp(shift_slots.x[1], -1.0e6f, 1.0e6f));
    const int32_t sy = static_cast<int32_t>(std::clamp(shift_slots.y[1], -1.0e6f, 1.0e6f));
    start_input_stream(t.stream, raster_unit());
    std::array<std::uint8_t, kRecordBytes> first{};
    // Record 1 is read directly, for the mark of mark_incomplete and for the signature. A failed
    // read is reported like an incomplete file.
    if (read_direct(raster_unit(), 1, first) != Io::ok || std::memcmp(first.data(), "ERROR", 5) == 0) {
        show_line(kIncompleteFile);
        control_block.status = kStatusFailed;
        return;
    }
    t.file_type = recognise(first);
    if (t.file_type == 0) {
        fail_restore();
        return;
    }
    const char* type_text = t.file_type == kRasterOwn ? ".gvr" : t.file_type == kRasterPcx ? ".pcx" : "TIFF";
    const bool reversed = (t.file_type == kRasterOwn) != (command_reader.command_variant_flag != 0);
    DeviceEntry& screen = device_table.entry[device_table.screen_device];
    // Taken before the header is applied, so that the comparison after the rows shows whether the
    // file changed the colour set-up.
    const int32_t remembered = screen.colour_code;
    // Comes before the header is applied and the palette loaded, so a refused file gets to neither
    // step.
    if (const RasterRefusal why = read_file_head(t); why != RasterRefusal::none) {
        refuse_restore(why);
        return;
    }
    if (t.file_type != kRasterPcx) apply_raster_header(t.header);
    t.file_width = t.x1 - t.x0 + 1;
    t.file_height = t.y1 - t.y0 + 1;
    choose_placement(t);
    report_picture(t, type_text);
    TXTWDW(1);
    if (t.file_type != kRasterPcx || t.palette_loaded != 0) load_palette(t.palette, t.palette_size);

    const int32_t first_row = t.top_row;
    // r runs as if the picture began at the top of the area and may go past its bottom; where a
    // row is drawn is worked out in target.
    const int32_t last_row = t.top_row + t.file_height - 1;
    const int32_t h = t.file_height;
    const int32_t step = h / 20;
    if (rotation_off()) hooks.SFINTA(PanelStatus::raster_restore_starts);
    int32_t row_drops = 0;
    bool interrupted = false;
    for (int32_t r = first_row; r <= last_row; ++r) {
        if (r % 5 == 0) {
            KEYCHK(key_check::nothing);
            if (control_block.status != 0) {
                interrupted = true;
                break;
            }
        }
        if (step >= 1 && (r - first_row) % step == step - 1 &&
            progress_interrupted(static_cast<float>(r - first_row) / static_cast<float>(h))) {
            interrupted = true;
            break;
        }
        // Read before deciding whether to draw: the next row begins where this one ends, so
        // dropped rows and rows of other tiles must be read too.
        const int32_t read = read_file_row(t, r);
        if (read == kRowPastWidth) {
            // Stops the rows as an interruption does: no message, the end steps still run.
            control_block.status = kStatusFailed;
            interrupted = true;
            break;
        }
        if (read != kRowRead) {
            fail_restore();
            return;
        }
        int32_t target = (reversed ? first_row + last_row - r : r) + sy;
        if (t.placement.mode == 1) {
            if (std::fmod(static_cast<float>(r), t.placement.factor) > t.placement.threshold) {
                ++row_drops;
                continue;
            }
            // Closes the gaps left by dropped rows. With top row 0, 1000 file rows, an area of 500
            // and factor 2, the reversed case puts r = 0 at 999 - 500 = 499, the bottom row; r = 1
            // is dropped and r = 2 lands at 997 - 500 + 1 = 498. In the other direction r = 2
            // lands at 2 - 1 = 1.
            target = reversed ? target + (t.area_height - h) + row_drops : target - row_drops;
        }
        const int32_t row = target - t.y_offset;
        // Leaves out rows that the shift or the tile offset puts outside the area.
        if (row >= t.top_row && row <= t.bottom_row) {
            finish_row(t, sx, row);
            raster_rows.drawing_row = row;
            raster_rows.first_index_b = 1;
            raster_rows.last_index_b = std::min(t.file_width, t.area_width);
            RWLINE(2);
        }
        observe_row(r - first_row + 1);
    }
    // The stream reaches the palette only after the last row, so this step is left out after an
    // interruption.
    if (!interrupted && t.file_type == kRasterPcx && t.palette_loaded == 0) {
        if (!read_pcx_palette(t.stream, t.palette)) {
            fail_restore();
            return;
        }
        load_palette(t.palette, kPaletteEntries);
    }
    TXTWDW(0);
    // Both numbers in one: 12 steps and 15 main colours give 12015.
    const int32_t code_now = parameters.colour_steps * 1000 + parameters.main_colour_count;
    if (code_now != remembered) {
        screen.colour_code = code_now;
        // A negative code keeps its sign and only changes its amount.
        device_table.screen_colour_code = device_table.screen_colour_code < 0 ? -code_now : code_now;
        // The panel's colours come from the palette ramps, whose layout has changed.
        if (panel_state.panel_active != 0) hooks.SURFIN(PanelRebuild::whole_panel);
        message_block.message_ints[1] = parameters.colour_steps;
        message_block.message_ints[2] = parameters.main_colour_count;
        WRITS(kMessageNewColourPalette);
    }
    // Kept over the time report, so that an interruption still reaches the caller.
    const int32_t status = control_block.status;
    show_elapsed(start);
    control_block.status = status;
}

}  // namespace

void read_back_palette(FilePalette& palette) {
    for (int i = 0; i < kPaletteEntries; ++i) {
        // The index goes into the shared pen words before the call, and the colour is taken from
        // the same words after it, one entry at a time.
        pen.entry_index = i;
        GRAFTM(GraphicsService::read_back);
        palette.rgb[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(pen.entry_r);
        palette.rgb[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(pen.entry_g);
        palette.rgb[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(pen.entry_b);
    }
}

// Sets the first entries of the palette, at most kPaletteEntries, and leaves the others alone. The
// closing call comes once, after all of them have been set.
void load_palette(const FilePalette& palette, int32_t entries) {
    for (int i = 0; i < std::min(entries, kPaletteEntries); ++i) {
        pen.entry_index = i;
        pen.entry_r = palette.rgb[static_cast<std::size_t>(3 * i)];
        pen.entry_g = palette.rgb[static_cast<std::size_t>(3 * i + 1)];
        pen.entry_b = palette.rgb[static_cast<std::size_t>(3 * i + 2)];
        // Entry 0 is the background, and its brightness is the mean of the three components: 30,
        // 60 and 90 give 60.
        if (i == 0) parameters.background_brightness = (pen.entry_r + pen.entry_g + pen.entry_b) / 3;
        GRAFTM(GraphicsService::palette_entry);
    }
    GRAFTM(GraphicsService::load_palette);
}

void SAVRES(int code, int mode) {
    RasterTransfer& t = raster_transfer;
    t.transparent_index = 0;
    // Both directions rely on these defaults: save copies them into the file header, and a PCX
    // restore has no other source for them.
    t.main_entries = kMainColourTable;
    t.palette_size = kPaletteEntries;
    t.palette_loaded = 0;
    start_stream(t.stream, raster_unit());
    TIMCHK(0);
    const int32_t start = control_block.clock;
    take_area(t);
    WINFUN(WindowService::busy_cursor);
    control_block.status = kStatusOk;
    if (t.area_width < 1 || t.area_height < 1) {
        WRITS(kMessageNotPossible);  // no drawing area
        if (mode == 2) discard_unit(raster_unit());  // nothing saved replaces nothing
        control_block.status = kStatusFailed;
    } else if (mode == 2) {
        save(code, start);
    } else if (mode == 1) {
        restore(code, start);
    }
    // Taken before the closing calls and put back after them, so that the caller sees the result
    // of the transfer itself.
    const int32_t status = control_block.status;
    if (rotation_off()) hooks.SFINTA(PanelStatus::long_work_ends);
    WINFUN(WindowService::normal_cursor);
    close_unit(raster_unit());
    control_block.status = status;
}

void SLPCX(int k) { raster_transfer.option_word = k; }

}  // namespace gittron
