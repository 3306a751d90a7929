#include "common/panel_state.hpp"
#include "devices/raster/merge.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/blocks.hpp"
#include "common/control_block.hpp"
#include "devices/raster/own_format.hpp"
#include "devices/raster/pcx.hpp"
#include "devices/raster/transfer.hpp"
#include "platform/runtime_units.hpp"
#include "shell/graphics_window.hpp"
#include "shell/hooks.hpp"
#include "shell/keyboard.hpp"
#include "shell/log_echo.hpp"
#include "shell/messages.hpp"
#include "shell/text_lines.hpp"
#include "shell/write_failures.hpp"
#include "shell/unbuilt_services.hpp"

namespace gittron {

GITTRON_BLOCK(MergeState, merge_state);

namespace {

// Names in messages are cut at 50 characters.
std::string shown(std::string_view name) { return std::string(name.substr(0, 50)); }

void missing_file(std::string_view name) { show_line(" Missing file " + shown(name) + " !"); }

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    const auto pa = std::filesystem::weakly_canonical(a, ec1);
    const auto pb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && pa == pb;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

int tile_unit(int i) { return kFirstTileUnit + i; }

// Opens tile (i, j) in slot i + 1 and reads its header and palette into the merge's copies;
// false (with its message) when the tile is missing, incomplete, of another type, or does
// not match the first tile.
bool FOPEN(std::string_view prefix, int i, int j) {
    MergeState& m = merge_state;
    TileSlot& slot = m.tiles[i + 1];
    const std::string name = tile_name(prefix, i, j);
    const int unit = tile_unit(i);
    slot.type = kTileMissing;
    if (open_unit(unit, name, OpenMode::read_only, Access::direct) != Io::ok) {
        missing_file(name);
        return false;
    }
    std::array<std::uint8_t, kRecordBytes> first{};
    if (read_direct(unit, 1, first) != Io::ok || std::memcmp(first.data(), "ERROR", 5) == 0) {
        slot.type = kTileIncomplete;
    } else if (std::memcmp(first.data(), "GTN9", 4) == 0) {
        slot.type = 1;
    } else if (first[0] == 'M' && first[1] == 'M' && first[3] == 42) {
        slot.type = 3;
    } else {
        slot.type = 0;
    }
    if (slot.type == kTileIncomplete) {
        show_line(" File  " + shown(name) + " is incomplete !!");
        return false;
    }
    if (slot.type == 0) {
        show_line(" File  " + shown(name) + " is no TIFF file !!");
        return false;
    }
    start_input_stream(slot.stream, unit);
    bool ok = false;
    if (slot.type == 1) {
        ok = read_own_header(slot.stream, slot.header) && read_own_palette(slot.stream, slot.header.palette_size, m.palette);
    } else {
        ok = read_tiff_directory(slot.stream, slot.tiff, slot.header) == kTiffReadable &&
             read_tiff_colour_map(slot.stream, slot.tiff, m.palette);
    }
    const int32_t w = slot.header.x1 - slot.header.x0 + 1;
    const int32_t h = slot.header.y1 - slot.header.y0 + 1;
    if (ok && m.tile_width == 0) {
        // The first tile sets the size; the target's numbers must fit 16 bits.
        ok = h <= kMaxTileRows && m.factor * w <= 65536 && m.factor * h <= 65536;
        m.tile_width = w;
        m.tile_height = h;
        m.header = slot.header;
    }
    ok = ok && w == m.tile_width && h == m.tile_height;
    if (ok && slot.type == 1) {
        ok = index_own_rows(slot.stream, slot.header, w, h,
                            std::span<uint32_t>(slot.row_offsets.data(), static_cast<std::size_t>(h)));
    }
    if (!ok) show_line(kReadError);
    return ok;
}

void close_files() {
    for (int i = 0; i < kMaxTileColumns; ++i) close_unit(tile_unit(i));
    close_unit(kTargetUnit);
}

// Row r (from the top) of the tile in slot i + 1 into the merge row: kRowRead,
// kRowPastWidth (an own-format row whose pixel of its own runs past the width) or
// kRowUnreadable.
int32_t read_tile_row(int i, int32_t r) {
    MergeState& m = merge_state;
    TileSlot& slot = m.tiles[i + 1];
    if (slot.type == 1) {
        // Own-format rows are stored bottom row first.
        const uint32_t at = slot.row_offsets[m.tile_height - r + 1];
        return read_own_row_at(slot.stream, at, slot.header.plain, m.tile_width, m.coded, m.placement, m.row);
    }
    int32_t overlong = 0;
    const int32_t result = read_tiff_row(slot.stream, slot.tiff, m.tile_width, m.placement, m.row, overlong);
    if (overlong != 0) {
        char line[80];
        std::snprintf(line, sizeof line, "### wrong number of pixels: NPOS,NXND = %d %d", static_cast<int>(overlong),
                      static_cast<int>(m.tile_width));
        write_log_line(line);
    }
    return result;
}

// Opens the target and writes its header and, for TIFF, its colour map. A file of that name
// keeps its old content until the target is complete.
bool open_target(const std::string& target) {
    MergeState& m = merge_state;
    if (open_unit(kTargetUnit, target, OpenMode::replace, Access::direct, Keep::old_until_complete) != Io::ok) {
        return false;
    }
    start_stream(m.target, kTargetUnit);
    const int32_t width = m.factor * m.tile_width, height = m.factor * m.tile_height;
    if (m.target_type == 2) {
        write_pcx_header(m.target, 0, 0, width - 1, height - 1, width);
        return true;
    }
    RasterHeader own = m.header;
    own.x0 = 0;
    own.x1 = width - 1;
    own.y0 = 0;
    own.y1 = height - 1;
    DATCHK();
    const auto stamp = tiff_date_time(keyboard_block.date_text.view(), keyboard_block.time_text.view());
    begin_tiff(m.target, m.tiff_out, width, height, own, std::string_view(stamp.data(), stamp.size()));
    write_tiff_colour_map(m.target, m.tiff_out, m.palette);
    return true;
}

// Merges the tiles into the target; true when the target is complete.
bool SAVREX(std::string_view prefix, const std::string& target) {
    MergeState& m = merge_state;
    const int n = m.factor;
    if (!FOPEN(prefix, 0, 0)) return false;
    close_unit(tile_unit(0));
    if (!open_target(target)) {
        const int why = unit_open_error();
        missing_file(target);
        report_unwritable_file(target, why);
        return false;
    }
    hooks.SFINTA(PanelStatus::raster_save_starts);
    const int32_t h = m.tile_height;
    const int32_t total = h * n;
    const int32_t step = total / 20;
    const std::span<const int32_t> piece(m.row.data(), static_cast<std::size_t>(m.tile_width));
    // The top tile row first (j counts upwards), each tile's rows top row first.
    for (int count = 0; count < n; ++count) {
        const int j = n - 1 - count;
        for (int i = 0; i < n; ++i) {
            if (!FOPEN(prefix, i, j)) return false;
        }
        for (int32_t r = 0; r < h; ++r) {
            if (r % 5 == 0) {
                KEYCHK(key_check::nothing);
                if (control_block.status != 0) return false;
            }
            const int32_t d = r + h * count;
            if (step >= 1 && d % step == step - 1) {
                panel_state.progress_fraction = static_cast<float>(d) / static_cast<float>(total);
                hooks.SFINTA(PanelStatus::progress);
                WINFUN(WindowService::poll_escape);
                if (control_block.status != 0) return false;
            }
            for (int i = 0; i < n; ++i) {
                const int32_t read = read_tile_row(i, r + 1);
                if (read == kRowPastWidth) {
                    // Stops the merge as an interruption does, without a message; the target
                    // is not written, which the run reports.
                    control_block.status = kStatusFailed;
                    report_file_refused(target, "a row of a tile runs past the tile's width");
                    return false;
                }
                if (read != kRowRead) {
                    show_line(kReadError);
                    return false;
                }
                if (m.target_type == 2) {
                    write_pcx_piece(m.target, piece, m.coded);
                } else {
                    write_tiff_piece(m.target, m.tiff_out, piece, i == n - 1, m.coded);
                }
            }
        }
    }
    if (m.target_type == 2) {
        write_pcx_palette(m.target, m.palette);
    } else {
        finish_tiff(m.target, m.tiff_out);
    }
    if (m.target.failed != 0) {
        WRITS(kMessageReadOrFileError);
        return false;
    }
    return true;
}

}  // namespace

std::string tile_name(std::string_view prefix, int i, int j) {
    return trimmed(prefix) + "gtn99_" + std::to_string(i) + std::to_string(j) + ".tif";
}

void MERGER(std::string_view prefix, std::string_view target_name, int32_t pcx_flag, int32_t factor) {
    reinitialise(merge_state);
    MergeState& m = merge_state;
    m.target_type = pcx_flag != 0 ? 2 : 3;
    const int64_t magnitude = factor < 0 ? -static_cast<int64_t>(factor) : factor;
    m.factor = static_cast<int32_t>(std::clamp<int64_t>(magnitude, 2, kMaxTileColumns));
    control_block.status = kStatusOk;
    const std::string target = trimmed(target_name);
    for (int j = 0; j < m.factor; ++j) {
        for (int i = 0; i < m.factor; ++i) {
            const std::string name = tile_name(prefix, i, j);
            if (!file_exists(name)) {
                missing_file(name);
                report_file_refused(target, "a tile is missing");
                control_block.status = kStatusFailed;
                return;
            }
            // The target must not be one of the tiles, which it would overwrite.
            if (same_file(name, target)) {
                WRITS(kMessageInappropriateFile);
                report_file_refused(target, "it is one of the tiles");
                control_block.status = kStatusFailed;
                return;
            }
        }
    }
    const int32_t counted = files_not_written();
    const bool complete = SAVREX(prefix, target);
    const int32_t status = control_block.status;
    // An incomplete target replaces nothing: a file of its name is back as it was.
    if (!complete) discard_unit(kTargetUnit);
    // Tiles that cannot be read leave the target unwritten (a failed open or write of the
    // target is counted where it failed; a merge stopped by Esc writes nothing on purpose).
    if (!complete && status == kStatusOk && files_not_written() == counted) {
        report_file_refused(target, "the tiles cannot be merged");
    }
    close_files();
    if (!complete) control_block.status = status != 0 ? status : kStatusFailed;
    hooks.SFINTA(PanelStatus::long_work_ends);
}

}  // namespace gittron
