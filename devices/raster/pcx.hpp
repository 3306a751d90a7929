// PCX raster files: a 128-byte header (16-bit numbers low byte first), the rows, each
// run-length coded by itself, then the byte 12 and a 256-colour palette.
#pragma once

#include <cstdint>
#include <span>

#include "devices/raster/header.hpp"
#include "devices/raster/records.hpp"
#include "devices/raster/row_codes.hpp"

namespace gittron {

inline constexpr int kPcxHeaderBytes = 128;

struct PcxReader {
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int32_t bytes_per_row = 0;  // pixels coded per row (other programs pad rows to even)
};

// Reads the header and tells why it is refused: more than one plane (unreadable), rows
// wider than a row buffer (too large), no rows or fewer bytes per row than the width (a size
// that does not fit), a file shorter than the header (cut short).
RasterRefusal read_pcx_header(RecordStream& s, PcxReader& r);
// Checks the rows of a header against the file before any is drawn, decoding them once on a
// stream of their own: the file must hold them all, and the palette behind them (in the
// last 769 bytes when end_palette is true, else within 100000 bytes behind the rows).
RasterRefusal pcx_rows_refusal(int unit, const PcxReader& r, bool end_palette);
// Reads the next row: 0 ok, -1 a record is missing.
int32_t read_pcx_row(RecordStream& s, const PcxReader& r, Placement& p, PixelRow& b);
// The palette behind the rows: the bytes up to the marker 12 are skipped (at most 100000).
bool read_pcx_palette(RecordStream& s, FilePalette& palette);
// The palette in the last 769 bytes of the file (marker 12 first), read before the rows.
bool read_pcx_end_palette(int unit, FilePalette& palette);

void write_pcx_header(RecordStream& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bytes_per_row);
void write_pcx_piece(RecordStream& s, std::span<const int32_t> pixels, CodedRow& coded);
// The marker 12 and the palette right behind the last row; the file ends there.
void write_pcx_palette(RecordStream& s, const FilePalette& palette);

}  // namespace gittron
